#include "rtf/font_charsets.h"

#include "text/code_pages.h"

#include <array>

namespace phonarix::rtf {

int codePageForCharset(int charset) {
    switch (charset) {
    case 2:
        return text::kCodePageSymbol;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 238:
        return 1250;
    case 255:
        return 866;
    default:
        return 0;
    }
}

int codePageForFontName(std::string_view name) {
    struct Suffix {
        std::string_view text;
        int codePage;
    };
    static constexpr std::array<Suffix, 5> kSuffixes{{
        {" Cyr", 1251},
        {" CE", 1250},
        {" Greek", 1253},
        {" Tur", 1254},
        {" Baltic", 1257},
    }};
    for (const auto& suffix : kSuffixes) {
        if (name.size() > suffix.text.size() && name.substr(name.size() - suffix.text.size()) == suffix.text) {
            return suffix.codePage;
        }
    }
    return 0;
}

} // namespace phonarix::rtf
