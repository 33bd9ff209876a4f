#pragma once

#include <QImage>
#include <QRegion>

namespace phonarix::app {

// A skin pixel is cut out of the window when it holds every bit of the key colour #FF00FF:
// red and blue both 255, whatever the green.
bool isKeyPixel(QRgb pixel);

// The window outline: per row, each maximal run of kept pixels becomes a one-pixel-high rectangle.
QRegion shapeFromSkin(const QImage& skin);

} // namespace phonarix::app
