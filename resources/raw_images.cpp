#include "raw_images.h"

#include "resource_paths.h"

#include <QResource>

namespace phonarix::resources {

namespace {

constexpr int kMaxSide = 16384;

// Takes `text` at `pos` and moves past it; false if something else is there.
bool take(QByteArrayView bytes, qsizetype& pos, QByteArrayView text) {
    if (!bytes.sliced(pos).startsWith(text))
        return false;
    pos += text.size();
    return true;
}

// Reads a decimal number ended by `end` at `pos`, moving past both; -1 on anything else.
int readNumber(QByteArrayView bytes, qsizetype& pos, char end) {
    qint64 value = 0;
    const qsizetype start = pos;
    while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && value <= kMaxSide)
        value = value * 10 + (bytes[pos++] - '0');
    if (pos == start || pos >= bytes.size() || bytes[pos] != end || value > kMaxSide)
        return -1;
    ++pos;
    return static_cast<int>(value);
}

QImage imageInResource(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return imageInNetpbm(QByteArrayView(reinterpret_cast<const char*>(resource.data()), resource.size()));
}

} // namespace

QImage imageInNetpbm(QByteArrayView bytes) {
    qsizetype pos = 0;
    int width = -1;
    int height = -1;
    int channels = 0;
    if (take(bytes, pos, "P6\n")) {
        width = readNumber(bytes, pos, ' ');
        height = readNumber(bytes, pos, '\n');
        channels = 3;
        if (readNumber(bytes, pos, '\n') != 255)
            return {};
    } else if (take(bytes, pos, "P7\n")) {
        const bool header = take(bytes, pos, "WIDTH ") && (width = readNumber(bytes, pos, '\n')) > 0 &&
                            take(bytes, pos, "HEIGHT ") && (height = readNumber(bytes, pos, '\n')) > 0 &&
                            take(bytes, pos, "DEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
        if (!header)
            return {};
        channels = 4;
    }
    if (width <= 0 || height <= 0)
        return {};
    const qsizetype rowBytes = qsizetype(width) * channels;
    if (bytes.size() - pos < rowBytes * height)
        return {};
    return QImage(reinterpret_cast<const uchar*>(bytes.data() + pos), width, height, rowBytes,
                  channels == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
}

QImage skinImage() {
    return imageInResource(skinPixelsPath());
}

QImage iconImage() {
    return imageInResource(iconPixelsPath());
}

} // namespace phonarix::resources
