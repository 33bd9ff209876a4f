#include "skin_image.h"

#include "resource_paths.h"

#include <QResource>

namespace phonarix::resources {

namespace {

constexpr int kMaxSide = 16384;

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

} // namespace

QImage imageInPpm(QByteArrayView bytes) {
    if (!bytes.startsWith("P6\n"))
        return {};
    qsizetype pos = 3;
    const int width = readNumber(bytes, pos, ' ');
    const int height = readNumber(bytes, pos, '\n');
    const int maxValue = readNumber(bytes, pos, '\n');
    if (width <= 0 || height <= 0 || maxValue != 255)
        return {};
    const qsizetype rowBytes = qsizetype(width) * 3;
    if (bytes.size() - pos < rowBytes * height)
        return {};
    return QImage(reinterpret_cast<const uchar*>(bytes.data() + pos), width, height, rowBytes, QImage::Format_RGB888);
}

QImage skinImage() {
    const QResource resource(skinPixelsPath());
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return imageInPpm(QByteArrayView(reinterpret_cast<const char*>(resource.data()), resource.size()));
}

} // namespace phonarix::resources
