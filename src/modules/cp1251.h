#pragma once

// Windows-1251 <-> Unicode for the core and its tools (the GUI decodes through Qt).
// Byte 0x98 has no character; it decodes to U+FFFD.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace phonarix::modules {

char32_t cp1251ToUnicode(unsigned char byte);
std::optional<unsigned char> unicodeToCp1251(char32_t character);

std::string cp1251ToUtf8(std::string_view bytes);

// Where UTF-8 text cannot be encoded: 1-based line (lines end at LF, CR LF or CR) and column
// (in characters), and the character (nothing when the bytes are not valid UTF-8).
struct EncodeFailure {
    std::size_t line = 1;
    std::size_t column = 1;
    std::optional<char32_t> character;
};

struct EncodeResult {
    std::string bytes;
    std::optional<EncodeFailure> failure; // bytes is empty then
};

EncodeResult utf8ToCp1251(std::string_view utf8);

} // namespace phonarix::modules
