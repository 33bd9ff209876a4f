#include "app/window_shape.h"

#include <vector>

namespace phonarix::app {

namespace {

// The skin pixel under the centre of pixel `i` of `size` laid over `skinSize`. A centre on the border of two skin
// pixels takes the one nearer the middle, so that both sides of a symmetric skin give a symmetric outline.
int skinIndex(int i, int size, int skinSize) {
    const qint64 position = (2 * qint64(i) + 1) * skinSize;
    const qint64 pixel = position / (2 * qint64(size));
    const bool onBorder = position % (2 * qint64(size)) == 0;
    return static_cast<int>(onBorder && 2 * i >= size ? pixel - 1 : pixel);
}

} // namespace

bool isKeyPixel(QRgb pixel) {
    return qRed(pixel) == 255 && qBlue(pixel) == 255;
}

QRegion shapeFromSkin(const QImage& skin) {
    return shapeFromSkin(skin, skin.size());
}

QRegion shapeFromSkin(const QImage& skin, QSize size) {
    const QImage image = skin.convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || size.isEmpty()) {
        return {};
    }
    const int width = size.width();
    // The skin column under each pixel's centre; at the skin's own size, the pixel's own column.
    std::vector<int> column(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        column[static_cast<std::size_t>(x)] = skinIndex(x, width, image.width());
    }
    // The runs come row by row, left to right, and never overlap: the order QRegion::setRects takes in one
    // go, where uniting them one by one would cost the start-up a few milliseconds.
    std::vector<QRect> runs;
    runs.reserve(static_cast<std::size_t>(size.height()) + 16);
    for (int y = 0; y < size.height(); ++y) {
        const int skinRow = skinIndex(y, size.height(), image.height());
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(skinRow));
        const auto cut = [&](int x) { return isKeyPixel(row[column[static_cast<std::size_t>(x)]]); };
        int x = 0;
        while (x < width) {
            while (x < width && cut(x)) {
                ++x;
            }
            const int start = x;
            while (x < width && !cut(x)) {
                ++x;
            }
            if (x > start) {
                runs.emplace_back(start, y, x - start, 1);
            }
        }
    }
    QRegion shape;
    shape.setRects(runs.data(), static_cast<int>(runs.size()));
    return shape;
}

} // namespace phonarix::app
