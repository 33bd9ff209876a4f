#include "rtf/tokenizer.h"

#include <limits>

namespace phonarix::rtf {
namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool endsText(char c) {
    return c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n';
}

} // namespace

Token Tokenizer::next() {
    while (m_pos < m_bytes.size()) {
        char c = m_bytes[m_pos];
        switch (c) {
        case '{':
            ++m_pos;
            return Token{TokenKind::GroupStart, {}, 0, false, 0};
        case '}':
            ++m_pos;
            return Token{TokenKind::GroupEnd, {}, 0, false, 0};
        case '\r':
        case '\n':
            ++m_pos;
            continue;
        case '\\': {
            ++m_pos;
            if (m_pos >= m_bytes.size()) {
                return Token{};
            }
            char s = m_bytes[m_pos];
            if (isLetter(s)) {
                return controlWord();
            }
            if (s == '\'') {
                ++m_pos;
                return hexByte();
            }
            ++m_pos;
            if (s == '\r' || s == '\n') {
                return Token{TokenKind::ControlWord, "par", 0, false, 0};
            }
            return Token{TokenKind::ControlSymbol, m_bytes.substr(m_pos - 1, 1), 0, false, 0};
        }
        default: {
            std::size_t start = m_pos;
            while (m_pos < m_bytes.size() && !endsText(m_bytes[m_pos])) {
                ++m_pos;
            }
            return Token{TokenKind::Text, m_bytes.substr(start, m_pos - start), 0, false, 0};
        }
        }
    }
    return Token{};
}

bool Tokenizer::takeRawByte(std::uint8_t& byte) {
    if (m_pos >= m_bytes.size()) {
        return false;
    }
    byte = static_cast<std::uint8_t>(m_bytes[m_pos++]);
    return true;
}

Token Tokenizer::controlWord() {
    std::size_t start = m_pos;
    while (m_pos < m_bytes.size() && isLetter(m_bytes[m_pos])) {
        ++m_pos;
    }
    Token token{TokenKind::ControlWord, m_bytes.substr(start, m_pos - start), 0, false, 0};
    if (token.text.size() > kMaxWordLength) {
        token.text = {};
    }
    bool negative = false;
    if (m_pos + 1 < m_bytes.size() && m_bytes[m_pos] == '-' && isDigit(m_bytes[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < m_bytes.size() && isDigit(m_bytes[m_pos])) {
        constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
        std::int64_t value = 0;
        while (m_pos < m_bytes.size() && isDigit(m_bytes[m_pos])) {
            if (value <= kLimit) {
                value = value * 10 + (m_bytes[m_pos] - '0');
            }
            ++m_pos;
        }
        if (value > kLimit) {
            value = kLimit;
        }
        token.number = static_cast<std::int32_t>(negative ? -value : value);
        token.hasNumber = true;
    }
    if (m_pos < m_bytes.size() && m_bytes[m_pos] == ' ') {
        ++m_pos;
    }
    if (token.text == "bin" && token.hasNumber && token.number > 0) {
        std::size_t length = static_cast<std::size_t>(token.number);
        if (length > m_bytes.size() - m_pos) {
            length = m_bytes.size() - m_pos;
        }
        token.kind = TokenKind::Binary;
        token.text = m_bytes.substr(m_pos, length);
        m_pos += length;
    }
    return token;
}

Token Tokenizer::hexByte() {
    int value = 0;
    for (int digit = 0; digit < 2 && m_pos < m_bytes.size(); ++digit) {
        char c = m_bytes[m_pos];
        if (c == '\\' || c == '{' || c == '}') {
            break;
        }
        ++m_pos;
        int v = hexValue(c);
        value = value * 16 + (v < 0 ? 0 : v);
    }
    return Token{TokenKind::HexByte, {}, 0, false, static_cast<std::uint8_t>(value)};
}

} // namespace phonarix::rtf
