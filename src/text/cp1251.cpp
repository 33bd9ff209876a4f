#include "text/cp1251.h"

#include "text/code_pages.h"
#include "text/utf8.h"

namespace phonarix::text {

namespace {

constexpr int kCp1251 = 1251;

} // namespace

char32_t cp1251ToUnicode(unsigned char byte) {
    return singleByteToUnicode(kCp1251, byte);
}

std::optional<unsigned char> unicodeToCp1251(char32_t character) {
    if (character < 0x80) {
        return static_cast<unsigned char>(character);
    }
    if (character >= 0x0410 && character <= 0x044F) {
        return static_cast<unsigned char>(0xC0 + (character - 0x0410));
    }
    if (character == kReplacementCharacter) {
        return std::nullopt;
    }
    for (unsigned byte = 0x80; byte < 0xC0; ++byte) {
        if (cp1251ToUnicode(static_cast<unsigned char>(byte)) == character) {
            return static_cast<unsigned char>(byte);
        }
    }
    return std::nullopt;
}

std::string cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        appendUtf8(out, cp1251ToUnicode(static_cast<unsigned char>(byte)));
    }
    return out;
}

EncodeResult utf8ToCp1251(std::string_view utf8) {
    EncodeResult result;
    result.bytes.reserve(utf8.size());
    std::size_t line = 1;
    std::size_t column = 1;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> c = nextUtf8(utf8, pos);
        const std::optional<unsigned char> byte = c ? unicodeToCp1251(*c) : std::nullopt;
        if (!byte) {
            result.bytes.clear();
            result.failure = EncodeFailure{line, column, c};
            return result;
        }
        result.bytes += static_cast<char>(*byte);
        const bool crBeforeLf = *c == '\r' && pos < utf8.size() && utf8[pos] == '\n';
        if ((*c == '\n' || *c == '\r') && !crBeforeLf) {
            ++line;
            column = 1;
        } else if (!crBeforeLf) {
            ++column;
        }
    }
    return result;
}

std::string utf8ToCp1251Lossy(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> c = nextUtf8(utf8, pos);
        const std::optional<unsigned char> byte = c ? unicodeToCp1251(*c) : std::nullopt;
        bytes += byte ? static_cast<char>(*byte) : '?';
        if (!c) {
            ++pos;
        }
    }
    return bytes;
}

} // namespace phonarix::text
