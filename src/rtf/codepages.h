#pragma once

// Single-byte code pages of RTF text decoded to UTF-8 without any library.
//
// Known tables: Windows-1250, 1251, 1252, 1253, 1254, 1257, DOS 866 and KOI8-R (20866). The Symbol and
// Wingdings fonts (RTF \fcharset2) map their list bullets to real bullets and every other high byte to the
// private-use block U+F0xx, as Windows does. Shift-JIS (932) decodes ASCII, half-width katakana and the
// Cyrillic rows; every other double-byte pair of 932, 936, 949 and 950 becomes one '?'. An unknown code page
// decodes as Windows-1252. Bytes a table leaves undefined become U+FFFD.
//
// All functions are pure and safe to call from any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace phonarix::rtf {

// Pseudo code pages for the fonts of \fcharset2 (the Windows value CP_SYMBOL for Symbol).
inline constexpr int kCodePageSymbol = 42;
inline constexpr int kCodePageWingdings = -42;

// True for the double-byte code pages 932, 936, 949, 950.
bool isDoubleByteCodePage(int codePage);
// True when `byte` opens a two-byte character in `codePage` (always false for single-byte pages).
bool isLeadByte(int codePage, std::uint8_t byte);

// Appends the UTF-8 form of a code point; surrogates and values past U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes `bytes` in `codePage` and appends UTF-8 to `out`. A trailing lone lead byte becomes '?'.
void appendDecoded(std::string& out, std::string_view bytes, int codePage);

// Windows-1251 bytes to UTF-8: the program's text encoding for plain payloads.
std::string cp1251ToUtf8(std::string_view bytes);

// The code page an RTF \fcharsetN stands for; 0 when it means "the document's code page".
int codePageForCharset(int charset);

// The code page a Windows font-name suffix stands for (" Cyr", " CE", " Greek", " Tur", " Baltic"); 0 if none.
int codePageForFontName(std::string_view name);

} // namespace phonarix::rtf
