#include "raw_images.h"

#include "resource_paths.h"

#include <QResource>

namespace phonarix::resources {

namespace {

constexpr int kMaxSide = 16384;

// Takes `text` at `pos` and moves past it; false if something else is there.
bool take(QByteArrayView bytes, qsizetype& pos, QByteArrayView text) {
    if (!bytes.sliced(pos).startsWith(text)) {
        return false;
    }
    pos += text.size();
    return true;
}

// Reads a decimal number ended by `end` at `pos`, moving past both; -1 on anything else.
int readNumber(QByteArrayView bytes, qsizetype& pos, char end) {
    qint64 value = 0;
    const qsizetype start = pos;
    while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && value <= kMaxSide) {
        value = value * 10 + (bytes[pos++] - '0');
    }
    if (pos == start || pos >= bytes.size() || bytes[pos] != end || value > kMaxSide) {
        return -1;
    }
    ++pos;
    return static_cast<int>(value);
}

QImage imageInResource(const QString& path, int scale) {
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
        return {};
    }
    QImage image = imageInPixelFile(QByteArrayView(reinterpret_cast<const char*>(resource.data()), resource.size()));
    if (scale != 1) {
        image.setDevicePixelRatio(scale);
    }
    return image;
}

} // namespace

QImage imageInPixelFile(QByteArrayView bytes) {
    qsizetype pos = 0;
    int width = -1;
    int height = -1;
    const bool header = take(bytes, pos, "P7\nWIDTH ") && (width = readNumber(bytes, pos, '\n')) > 0 &&
                        take(bytes, pos, "HEIGHT ") && (height = readNumber(bytes, pos, '\n')) > 0 &&
                        take(bytes, pos, "DEPTH 4\nMAXVAL 255\nTUPLTYPE QT_");
    if (!header) {
        return {};
    }
    QImage::Format format = QImage::Format_Invalid;
    if (take(bytes, pos, "RGB32\nENDHDR\n")) {
        format = QImage::Format_RGB32;
    } else if (take(bytes, pos, "ARGB32\nENDHDR\n")) {
        format = QImage::Format_ARGB32;
    } else {
        return {};
    }
    const qsizetype rowBytes = qsizetype(width) * 4;
    if (bytes.size() - pos < rowBytes * height) {
        return {};
    }
    return QImage(reinterpret_cast<const uchar*>(bytes.data() + pos), width, height, rowBytes, format);
}

QImage skinImage(int scale) {
    return scale == 1 || scale == 2 ? imageInResource(skinPixelsPath(scale), scale) : QImage();
}

QImage iconImage(int scale) {
    return scale == 1 || scale == 2 ? imageInResource(iconPixelsPath(scale), scale) : QImage();
}

} // namespace phonarix::resources
