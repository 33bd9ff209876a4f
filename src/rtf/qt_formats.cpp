#include "rtf/qt_formats.h"

#include <QFont>
#include <QTextOption>

#include <algorithm>

namespace phonarix::rtf {

double pixels(std::int32_t twips) {
    return twips / kTwipsPerPixel;
}

QColor qColor(const Color& c) {
    return QColor(c.red, c.green, c.blue);
}

QTextCharFormat toCharFormat(const CharFormat& f) {
    QTextCharFormat q;
    if (f.bold) {
        q.setFontWeight(QFont::Bold);
    }
    if (f.italic) {
        q.setFontItalic(true);
    }
    if (f.underline) {
        q.setFontUnderline(true);
    }
    if (f.strike) {
        q.setFontStrikeOut(true);
    }
    if (f.allCaps) {
        q.setFontCapitalization(QFont::AllUppercase);
    } else if (f.smallCaps) {
        q.setFontCapitalization(QFont::SmallCaps);
    }
    if (f.verticalAlign == VerticalAlign::Superscript) {
        q.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (f.verticalAlign == VerticalAlign::Subscript) {
        q.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    }
    if (f.halfPoints > 0) {
        q.setFontPointSize(f.halfPoints / 2.0);
    }
    if (!f.fontName.empty()) {
        q.setFontFamilies({QString::fromUtf8(f.fontName.data(), static_cast<qsizetype>(f.fontName.size()))});
    }
    if (f.foreground.isSet) {
        q.setForeground(qColor(f.foreground));
    }
    if (f.background.isSet) {
        q.setBackground(qColor(f.background));
    }
    return q;
}

QTextBlockFormat toBlockFormat(const ParaFormat& p) {
    QTextBlockFormat q;
    switch (p.alignment) {
    case Alignment::Left:
        q.setAlignment(Qt::AlignLeft);
        break;
    case Alignment::Center:
        q.setAlignment(Qt::AlignHCenter);
        break;
    case Alignment::Right:
        q.setAlignment(Qt::AlignRight);
        break;
    case Alignment::Justify:
        q.setAlignment(Qt::AlignJustify);
        break;
    }
    q.setLeftMargin(std::max(0.0, pixels(p.leftIndent)));
    q.setRightMargin(std::max(0.0, pixels(p.rightIndent)));
    q.setTextIndent(pixels(p.firstLineIndent));
    q.setTopMargin(std::max(0.0, pixels(p.spaceBefore)));
    q.setBottomMargin(std::max(0.0, pixels(p.spaceAfter)));
    if (p.lineSpacing > 0 && p.lineSpacingMultiple) {
        q.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    } else if (p.lineSpacing > 0) {
        q.setLineHeight(pixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    } else if (p.lineSpacing < 0) {
        q.setLineHeight(pixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    if (p.firstLineIndent < 0) {
        // A hanging indent: the tab after a list number lands where the wrapped lines start. Qt measures tab
        // positions from the start of the first line, which already carries the (negative) first-line indent.
        q.setTabPositions({QTextOption::Tab(pixels(-p.firstLineIndent), QTextOption::LeftTab)});
    }
    return q;
}

} // namespace phonarix::rtf
