#include "ui/fonts.h"

#include <QFontMetrics>

#include <map>
#include <tuple>

namespace phonarix::ui {

namespace {

int cellHeight(const QFont& font) {
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

using FontKey = std::tuple<QString, int, bool, bool>;

std::map<FontKey, QFont>& fontCache() {
    static std::map<FontKey, QFont> cache;
    return cache;
}

QFont makeFont(const QString& family, int nominalSize, bool bold, bool italic) {
    QFont font(family);
    font.setBold(bold);
    font.setItalic(italic);
    const int wanted = cellHeightFor(nominalSize);
    // Qt sizes fonts in whole pixels and rounds ascent and descent apart, so a family may skip the wanted
    // height; then the largest size below it is kinder to fixed layouts than one pixel too tall.
    QFont best = font;
    best.setPixelSize(1);
    for (int pixels = 1; pixels <= wanted * 2; ++pixels) {
        font.setPixelSize(pixels);
        const int height = cellHeight(font);
        if (height <= wanted && height >= cellHeight(best)) {
            best = font;
        }
        if (height >= wanted + 2) {
            break;
        }
    }
    return best;
}

} // namespace

void installFontSubstitutions() {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Georgia"), QStringLiteral("DejaVu Serif"));
    fontCache().clear();
}

QFont uiFont(const QString& family, int nominalSize, bool bold, bool italic) {
    const FontKey key{family, nominalSize, bold, italic};
    auto& cache = fontCache();
    const auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    return cache.emplace(key, makeFont(family, nominalSize, bold, italic)).first->second;
}

} // namespace phonarix::ui
