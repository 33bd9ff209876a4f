#pragma once

// UTF-8 one code point at a time. Pure; safe to call from any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace phonarix::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends the UTF-8 form of a code point; surrogates and values past U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

// Reads one strict UTF-8 sequence at text[pos] and moves pos past it; nothing, with pos unmoved, for bytes that
// are not UTF-8 (overlong forms, surrogates, values past U+10FFFF, truncated sequences).
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& pos);

} // namespace phonarix::text
