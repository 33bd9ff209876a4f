#pragma once

// Code-page text decoded to UTF-8 without any library: the one decoder of the program, for module payloads,
// tables and RTF documents alike.
//
// Known tables: Windows-1250, 1251, 1252, 1253, 1254, 1257, DOS 866 and KOI8-R (20866). The Symbol and
// Wingdings fonts (RTF \fcharset2) map their list bullets to real bullets and every other high byte to the
// private-use block U+F0xx, as Windows does. Shift-JIS (932) decodes ASCII, half-width katakana and the
// Cyrillic rows; every other double-byte pair of 932, 936, 949 and 950 becomes one '?'. An unknown code page
// decodes as Windows-1252. Bytes a table leaves undefined (such as 0x98 in Windows-1251) become U+FFFD, so a
// broken byte shows as the same visible mark wherever the text appears.
//
// All functions are pure and safe to call from any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace phonarix::text {

// Pseudo code pages for the fonts of RTF \fcharset2 (the Windows value CP_SYMBOL for Symbol).
inline constexpr int kCodePageSymbol = 42;
inline constexpr int kCodePageWingdings = -42;

// True for the double-byte code pages 932, 936, 949, 950.
bool isDoubleByteCodePage(int codePage);
// True when `byte` opens a two-byte character in `codePage` (always false for single-byte pages).
bool isLeadByte(int codePage, std::uint8_t byte);

// Decodes `bytes` in `codePage` and appends UTF-8 to `out`. A trailing lone lead byte becomes '?'.
void appendDecoded(std::string& out, std::string_view bytes, int codePage);

// The character of one byte in a single-byte code page (not for double-byte pages).
char32_t singleByteToUnicode(int codePage, std::uint8_t byte);

} // namespace phonarix::text
