#pragma once

#include <QRegion>

class QWidget;

namespace phonarix::app {

// Whether setNativeShape can work here: the X11 platform with the shape extension.
bool nativeShapeAvailable();

// Gives the top-level `window` the outline `devicePixels`, in the screen's own pixels. A widget mask is whole
// logical pixels, which Qt scales up at a device pixel ratio above 1 (a 2x screen would show the 1x corners'
// stairs, doubled); this sets the X window's shape directly, in whatever detail the region has. The shape
// stays with the native window until set again; false when there is none yet or nativeShapeAvailable() is not.
// The widget must have no mask of its own, or Qt puts that back over this one.
bool setNativeShape(QWidget& window, const QRegion& devicePixels);

} // namespace phonarix::app
