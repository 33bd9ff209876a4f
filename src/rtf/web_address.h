#pragma once

// Finds web addresses in running text the way a rich-edit control does: words that start with "http://",
// "https://", "ftp://", "www." or "mailto:" (any letter case), up to the next space, quote, angle bracket or
// non-ASCII character, without trailing punctuation. Pure functions, safe on any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace phonarix::rtf {

struct WebAddress {
    std::size_t begin = 0;  // byte offset in the UTF-8 text
    std::size_t length = 0; // in bytes
    std::string href;       // the address to link to ("www." gets "http://" in front)
};

std::vector<WebAddress> findWebAddresses(std::string_view utf8);

} // namespace phonarix::rtf
