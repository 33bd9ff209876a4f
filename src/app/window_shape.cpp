#include "app/window_shape.h"

namespace phonarix::app {

bool isKeyPixel(QRgb pixel) {
    return qRed(pixel) == 255 && qBlue(pixel) == 255;
}

QRegion shapeFromSkin(const QImage& skin) {
    const QImage image = skin.convertToFormat(QImage::Format_RGB32);
    QRegion shape;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && isKeyPixel(row[x]))
                ++x;
            const int start = x;
            while (x < image.width() && !isKeyPixel(row[x]))
                ++x;
            if (x > start)
                shape += QRect(start, y, x - start, 1);
        }
    }
    return shape;
}

} // namespace phonarix::app
