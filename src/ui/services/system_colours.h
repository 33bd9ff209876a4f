#pragma once

#include <QColor>

// The desktop's colours for the roles the program's looks name, read from the application palette each time
// so a palette change is followed by the next look that is built.
namespace phonarix::ui {

QColor buttonFaceColour();  // face of push buttons; what shows outside rounded outlines
QColor shadowColour();      // dark side of a bevel
QColor highlightColour();   // light side of a bevel
QColor captionTextColour(); // text of an active caption bar
QColor desktopColour();     // the desktop background
QColor windowTextColour();  // ordinary text in a window

} // namespace phonarix::ui
