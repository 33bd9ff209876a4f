#pragma once

// The code page an RTF font stands for, from its \fcharsetN or from a Windows font-name suffix.

#include <string_view>

namespace phonarix::rtf {

// The code page an RTF \fcharsetN stands for; 0 when it means "the document's code page".
int codePageForCharset(int charset);

// The code page a Windows font-name suffix stands for (" Cyr", " CE", " Greek", " Tur", " Baltic"); 0 if none.
int codePageForFontName(std::string_view name);

} // namespace phonarix::rtf
