#pragma once

#include <QString>

// Where the program's own assets sit among the compiled-in resources.
namespace phonarix::resources {

// The skin's and the icon's pixels: read them with skinImage() and iconImage() (raw_images.h).
inline QString skinPixelsPath() {
    return QStringLiteral(":/skin.pixels");
}
inline QString iconPixelsPath() {
    return QStringLiteral(":/icon.pixels");
}
inline QString cursorPath() {
    return QStringLiteral(":/cursor.ani");
}
// A built-in text by its file name in resources/texts, e.g. textPath("str2.txt").
inline QString textPath(const QString& fileName) {
    return QStringLiteral(":/texts/") + fileName;
}

} // namespace phonarix::resources
