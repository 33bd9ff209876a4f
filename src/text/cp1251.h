#pragma once

// Windows-1251, the program's text encoding for module payloads and tables, to and from Unicode. Decoding
// goes through the one table in code_pages.cpp, so byte 0x98, which has no character, is U+FFFD here too.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace phonarix::text {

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

// Strict: fails on the first character with no byte, or on bytes that are not UTF-8.
EncodeResult utf8ToCp1251(std::string_view utf8);
// Lossy: every character with no byte, and every byte that is not UTF-8, becomes '?'.
std::string utf8ToCp1251Lossy(std::string_view utf8);

} // namespace phonarix::text
