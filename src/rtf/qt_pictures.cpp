#include "rtf/qt_pictures.h"

#include "rtf/metafile.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <string>

namespace phonarix::rtf {
namespace {

const QColor kPlaceholderFill(0xD4, 0xD4, 0xD4);
const QColor kPlaceholderEdge(0x80, 0x80, 0x80);

// Decodes an image when its header promises no more than `budget` pixels, and takes what it decoded from the
// budget. A null image when the data is no image Qt reads or is too large.
QImage decodeWithin(std::string_view data, const QByteArray& format, std::int64_t& budget) {
    QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QSize size = reader.size();
    if (size.isEmpty() || static_cast<std::int64_t>(size.width()) * size.height() > budget) {
        return {};
    }
    QImage image = reader.read();
    budget -= static_cast<std::int64_t>(image.width()) * image.height();
    return image;
}

} // namespace

QImage placeholder(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kPlaceholderFill);
    QPainter painter(&image);
    painter.setPen(kPlaceholderEdge);
    painter.drawRect(0, 0, width - 1, height - 1);
    return image;
}

QSize placeholderSize(double width, double height) {
    double scale = std::min(1.0, kPlaceholderSide / std::max(width, height));
    return {std::max(1, static_cast<int>(width * scale + 0.5)), std::max(1, static_cast<int>(height * scale + 0.5))};
}

QImage decodePicture(const Picture& picture, std::int64_t& budget) {
    std::string bmp;
    switch (picture.kind) {
    case PictureKind::Png:
    case PictureKind::Jpeg:
        return decodeWithin(picture.data, {}, budget);
    case PictureKind::Dib:
        bmp = bmpFromDib(picture.data);
        break;
    case PictureKind::Wmf:
        bmp = bmpFromDib(dibFromWmf(picture.data));
        break;
    case PictureKind::Emf:
        bmp = bmpFromDib(dibFromEmf(picture.data));
        break;
    case PictureKind::Other:
        return {};
    }
    if (bmp.empty()) {
        return {};
    }
    return decodeWithin(bmp, "BMP", budget);
}

} // namespace phonarix::rtf
