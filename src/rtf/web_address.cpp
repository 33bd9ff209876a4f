#include "rtf/web_address.h"

#include <array>

namespace phonarix::rtf {
namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool isWordChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_' || c == '.' ||
           c == '/' || c == '@' || c == '-';
}

bool endsAddress(char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u >= 0x7F || c == '"' || c == '<' || c == '>' || c == '{' || c == '}' || c == '|' ||
           c == '\\' || c == '^' || c == '`';
}

constexpr std::array<std::string_view, 5> kPrefixes{"http://", "https://", "ftp://", "www.", "mailto:"};

} // namespace

std::vector<WebAddress> findWebAddresses(std::string_view utf8) {
    std::vector<WebAddress> found;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char c = lower(utf8[i]);
        bool candidate = (c == 'h' || c == 'f' || c == 'w' || c == 'm') && (i == 0 || !isWordChar(utf8[i - 1]));
        std::size_t prefixLength = 0;
        if (candidate) {
            for (std::string_view prefix : kPrefixes) {
                if (startsWithNoCase(utf8.substr(i), prefix)) {
                    prefixLength = prefix.size();
                    break;
                }
            }
        }
        if (prefixLength == 0) {
            ++i;
            continue;
        }
        std::size_t end = i + prefixLength;
        while (end < utf8.size() && !endsAddress(utf8[end])) {
            ++end;
        }
        std::string_view address = utf8.substr(i, end - i);
        while (address.size() > prefixLength) {
            char last = address.back();
            bool openParen = address.find('(') != std::string_view::npos;
            if (last == '.' || last == ',' || last == ';' || last == ':' || last == '!' || last == '?' ||
                last == '\'' || (last == ')' && !openParen)) {
                address.remove_suffix(1);
            } else {
                break;
            }
        }
        if (address.size() > prefixLength) {
            std::string href(address);
            if (startsWithNoCase(address, "www.")) {
                href.insert(0, "http://");
            }
            found.push_back(WebAddress{i, address.size(), std::move(href)});
        }
        i = i + (address.size() > prefixLength ? address.size() : prefixLength);
    }
    return found;
}

} // namespace phonarix::rtf
