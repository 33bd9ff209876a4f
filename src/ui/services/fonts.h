#pragma once

#include <QFont>
#include <QString>

// Fonts the program names by their Windows family and a nominal size N. Every such font is made with a
// character-cell height (ascent + descent) of N + 6 pixels; this is the one place that rule lives.
// GUI thread only.
namespace phonarix::ui {

// Maps the Windows family names to the Debian stand-ins: MS Sans Serif and Arial -> Liberation Sans,
// Comic Sans MS -> Comic Neue, Georgia -> DejaVu Serif. Call once after QApplication exists, before uiFont().
void installFontSubstitutions();

// The font of the given family and nominal size whose cell height is nominalSize + 6 pixels (or the largest
// below it when the family has no size that hits it exactly). Results are cached.
QFont uiFont(const QString& family, int nominalSize, bool bold = false, bool italic = false);

// The cell height uiFont() aims at for a nominal size.
constexpr int cellHeightFor(int nominalSize) {
    return nominalSize + 6;
}

} // namespace phonarix::ui
