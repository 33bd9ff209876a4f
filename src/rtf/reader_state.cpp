#include "rtf/reader_state.h"

#include <algorithm>

namespace phonarix::rtf {

std::int32_t ParaProps::tableLevel() const {
    std::int32_t level = inTable ? std::max(1, nesting) : nesting;
    return std::clamp(level, 0, kMaxTableLevel);
}

bool applyCharWord(CharProps& c, Word word, std::int32_t n, bool on) {
    switch (word) {
    case Word::plain:
        c = CharProps{};
        return true;
    case Word::b:
        c.style.bold = on;
        return true;
    case Word::i:
        c.style.italic = on;
        return true;
    case Word::ul:
        c.style.underline = on;
        return true;
    case Word::ulnone:
        c.style.underline = false;
        return true;
    case Word::strike:
        c.style.strike = on;
        return true;
    case Word::caps:
        c.style.allCaps = on;
        return true;
    case Word::scaps:
        c.style.smallCaps = on;
        return true;
    case Word::v:
        c.hidden = on;
        return true;
    case Word::super:
        c.style.verticalAlign = VerticalAlign::Superscript;
        return true;
    case Word::sub:
        c.style.verticalAlign = VerticalAlign::Subscript;
        return true;
    case Word::nosupersub:
        c.style.verticalAlign = VerticalAlign::Normal;
        return true;
    case Word::fs:
        c.style.halfPoints = std::clamp(n, 0, 3276);
        return true;
    case Word::f:
        c.font = n;
        return true;
    case Word::cf:
        c.foreground = n;
        return true;
    case Word::cb:
        c.background = n;
        return true;
    case Word::highlight:
        c.highlight = n;
        return true;
    default:
        return false;
    }
}

bool applyParaWord(ParaProps& p, Word word, std::int32_t n, bool on) {
    ParaFormat& pf = p.format;
    switch (word) {
    case Word::pard:
        p = ParaProps{};
        return true;
    case Word::ql:
        pf.alignment = Alignment::Left;
        return true;
    case Word::qc:
        pf.alignment = Alignment::Center;
        return true;
    case Word::qr:
        pf.alignment = Alignment::Right;
        return true;
    case Word::qj:
        pf.alignment = Alignment::Justify;
        return true;
    case Word::li:
        pf.leftIndent = n;
        return true;
    case Word::ri:
        pf.rightIndent = n;
        return true;
    case Word::fi:
        pf.firstLineIndent = n;
        return true;
    case Word::sb:
        pf.spaceBefore = n;
        return true;
    case Word::sa:
        pf.spaceAfter = n;
        return true;
    case Word::sl:
        pf.lineSpacing = n;
        return true;
    case Word::slmult:
        pf.lineSpacingMultiple = on;
        return true;
    case Word::intbl:
        p.inTable = on;
        return true;
    case Word::itap:
        p.nesting = std::clamp(n, 0, kMaxTableLevel);
        return true;
    default:
        return false;
    }
}

} // namespace phonarix::rtf
