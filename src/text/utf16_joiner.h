#pragma once

// UTF-16 code units that arrive one at a time (RTF \uN) to UTF-8: a surrogate pair becomes one code point, a
// surrogate without its partner becomes U+FFFD.

#include <string>

namespace phonarix::text {

class Utf16Joiner {
public:
    // Appends to `out` what `unit` completes; a high surrogate waits for its partner.
    void add(char16_t unit, std::string& out);
    // Something other than a code unit came: a high surrogate still waiting appends U+FFFD.
    void interrupt(std::string& out);

private:
    char16_t m_highSurrogate = 0;
};

} // namespace phonarix::text
