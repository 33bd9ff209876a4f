#pragma once

#include <QString>

// Where the program's own assets sit among the compiled-in resources.
namespace phonarix::resources {

// The skin's and the icon's pixels, drawn at scale 1 or 2: read them with skinImage() and iconImage()
// (raw_images.h).
inline QString skinPixelsPath(int scale = 1) {
    return scale == 2 ? QStringLiteral(":/skin@2x.pixels") : QStringLiteral(":/skin.pixels");
}
inline QString iconPixelsPath(int scale = 1) {
    return scale == 2 ? QStringLiteral(":/icon@2x.pixels") : QStringLiteral(":/icon.pixels");
}
inline QString cursorPath() {
    return QStringLiteral(":/cursor.ani");
}
// A built-in text by its file name in resources/texts, e.g. textPath("str2.txt").
inline QString textPath(const QString& fileName) {
    return QStringLiteral(":/texts/") + fileName;
}

} // namespace phonarix::resources
