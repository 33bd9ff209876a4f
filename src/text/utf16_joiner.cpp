#include "text/utf16_joiner.h"

#include "text/utf8.h"

namespace phonarix::text {

void Utf16Joiner::add(char16_t unit, std::string& out) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (m_highSurrogate != 0) {
            appendUtf8(out, 0xFFFD);
        }
        m_highSurrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (m_highSurrogate != 0) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(m_highSurrogate) - 0xD800) << 10) + (unit - 0xDC00));
            m_highSurrogate = 0;
        } else {
            appendUtf8(out, 0xFFFD);
        }
    } else {
        interrupt(out);
        appendUtf8(out, unit);
    }
}

void Utf16Joiner::interrupt(std::string& out) {
    if (m_highSurrogate != 0) {
        m_highSurrogate = 0;
        appendUtf8(out, 0xFFFD);
    }
}

} // namespace phonarix::text
