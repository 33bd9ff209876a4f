#pragma once

// The look every window shares: the window grey of panels, strips and boxes, the standard interface font, and the
// grey read-only box.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QSize>

class QWidget;

namespace phonarix::ui::look {

inline constexpr QColor kWindowGrey{0xC0, 0xC0, 0xC0};

// "MS Sans Serif" (through the font substitutions) at a nominal size; 8 is the interface's own.
QFont standardFont(int nominalSize = 8);

// Where a window of `size` goes to sit centred on the full screen (not the work area) of `owner`, or of the primary
// screen: left = screen width div 2 - width div 2, and the same for the top.
QPoint centredOnScreen(const QWidget* owner, QSize size);

// Grey base, black text: the boxes that show a text the user only reads.
void setGreyReadOnly(QWidget& box);

} // namespace phonarix::ui::look
