#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

namespace phonarix::app {

// The skin and the window outline for a screen's device pixel ratio.
//
// At 1 (or below) they are the 1x skin and its outline in window pixels, as ever. Above 1 the picture is the skin
// drawn at 2x, as it is at 2 and scaled smoothly to the window's size in the screen's pixels at any other ratio (so
// 1.5 shows no seams and no doubled pixels); where the outline can be set in the screen's own pixels
// (`screenOutline`), it comes from the 2x skin too, finer than whole window pixels could give it.
struct ScreenSkin {
    QImage picture;  // device pixel ratio set; the backing store's format, so a paint is a plain copy
    QRegion outline; // in the screen's pixels when inScreenPixels, else in window pixels (a widget mask)
    bool inScreenPixels = false;
};

ScreenSkin screenSkin(qreal ratio, bool screenOutline);

// A window's size in a screen's pixels at `ratio`, rounded the way Qt sizes the native window.
QSize screenPixels(QSize windowSize, qreal ratio);

} // namespace phonarix::app
