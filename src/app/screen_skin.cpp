#include "app/screen_skin.h"

#include "app/main_window_layout.h"
#include "app/window_shape.h"
#include "raw_images.h"

namespace phonarix::app {

QSize screenPixels(QSize windowSize, qreal ratio) {
    return (QSizeF(windowSize) * ratio).toSize();
}

ScreenSkin screenSkin(qreal ratio, bool screenOutline) {
    if (ratio <= 1.0) {
        QImage picture = resources::skinImage();
        QRegion outline = shapeFromSkin(picture);
        return {std::move(picture), std::move(outline), false};
    }
    const QImage fine = resources::skinImage(2);
    const QSize size = screenPixels(layout::kWindowSize, ratio);
    QImage picture =
        fine.size() == size
            ? fine
            : fine.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    if (!screenOutline) {
        return {std::move(picture), shapeFromSkin(resources::skinImage()), false};
    }
    return {std::move(picture), shapeFromSkin(fine, size), true};
}

} // namespace phonarix::app
