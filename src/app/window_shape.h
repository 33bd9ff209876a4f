#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

namespace phonarix::app {

// A skin pixel is cut out of the window when it holds every bit of the key colour #FF00FF:
// red and blue both 255, whatever the green.
bool isKeyPixel(QRgb pixel);

// The window outline: per row, each maximal run of kept pixels becomes a one-pixel-high rectangle.
QRegion shapeFromSkin(const QImage& skin);

// The same outline on a grid of `size` pixels laid over the skin (a screen's own pixels for a window shown at a
// device pixel ratio the skin was not drawn for): each pixel is kept or cut as the skin pixel under its centre.
QRegion shapeFromSkin(const QImage& skin, QSize size);

} // namespace phonarix::app
