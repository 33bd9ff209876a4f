#include "ui/services/fonts.h"

#include <QFontMetrics>

#include <algorithm>
#include <map>
#include <tuple>

namespace phonarix::ui {

namespace {

constexpr int kProbePixels = 200;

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
    // The cell grows about linearly with the pixel size: one large probe gives the slope, and only the few
    // sizes around the estimate are measured (each size loads a font engine, which start-up pays for).
    font.setPixelSize(kProbePixels);
    const double perPixel = std::max(1, cellHeight(font)) / double(kProbePixels);
    const int first = std::max(1, static_cast<int>(wanted / perPixel) - 3);
    // Qt sizes fonts in whole pixels and rounds ascent and descent apart, so a family may skip the wanted
    // height; then the largest size below it is kinder to fixed layouts than one pixel too tall.
    QFont best = font;
    best.setPixelSize(first);
    int bestHeight = -1;
    for (int pixels = first; pixels <= wanted * 2; ++pixels) {
        font.setPixelSize(pixels);
        const int height = cellHeight(font);
        if (height <= wanted && height >= bestHeight) {
            best = font;
            bestHeight = height;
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
