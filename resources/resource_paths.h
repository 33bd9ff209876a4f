#pragma once

#include <QString>

// Where the program's own assets sit among the compiled-in resources.
namespace phonarix::resources {

// The skin's pixels: read them with skinImage() (skin_image.h).
inline QString skinPixelsPath() {
    return QStringLiteral(":/skin.ppm");
}
inline QString iconPath() {
    return QStringLiteral(":/icon.png");
}
inline QString cursorPath() {
    return QStringLiteral(":/cursor.ani");
}
// A built-in text by its file name in resources/texts, e.g. textPath("str2.txt").
inline QString textPath(const QString& fileName) {
    return QStringLiteral(":/texts/") + fileName;
}

} // namespace phonarix::resources
