#include "ui/services/fonts.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using phonarix::ui::uiFont;

// Whether any pixel size of the family gives this cell height. Qt sizes fonts in whole pixels and rounds ascent
// and descent separately, so every family skips a few heights (Liberation Sans has no 24, Comic Neue no 16 or 20).
bool familyHasCell(const QFont& like, int cell) {
    for (int pixels = 1; pixels < 80; ++pixels) {
        QFont font = like;
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (metrics.ascent() + metrics.descent() == cell) {
            return true;
        }
    }
    return false;
}

// Exactly N + 6 where the family has that height, otherwise one pixel short (never taller).
TEST(UiFont, CellHeightIsNominalSizePlusSix) {
    int exact = 0;
    for (const char* family : {"MS Sans Serif", "Arial", "Comic Sans MS", "Georgia"}) {
        for (const int size : {8, 10, 14, 18, 20}) {
            for (const bool bold : {false, true}) {
                const QFont font = uiFont(QString::fromLatin1(family), size, bold, bold);
                const QFontMetrics metrics(font);
                const int cell = metrics.ascent() + metrics.descent();
                const bool reachable = familyHasCell(font, size + 6);
                exact += reachable ? 1 : 0;
                EXPECT_EQ(cell, reachable ? size + 6 : size + 5)
                    << family << " " << size << (bold ? " bold italic" : "") << ": pixel size " << font.pixelSize();
                EXPECT_EQ(font.bold(), bold);
                EXPECT_EQ(font.italic(), bold);
            }
        }
    }
    EXPECT_GE(exact, 30) << "most sizes must be exact";
}

TEST(UiFont, WindowsFamiliesResolveToTheirStandIns) {
    EXPECT_EQ(QFontInfo(uiFont(QStringLiteral("MS Sans Serif"), 8)).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(uiFont(QStringLiteral("Arial"), 14)).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(uiFont(QStringLiteral("Comic Sans MS"), 14)).family(), QStringLiteral("Comic Neue"));
    EXPECT_EQ(QFontInfo(uiFont(QStringLiteral("Georgia"), 10)).family(), QStringLiteral("DejaVu Serif"));
}

} // namespace
