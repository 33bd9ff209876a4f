#pragma once

// Inside the RTF reader: one {\pict ...} group, its properties and its data (hex digits or \bin).
// Not for use outside src/rtf.

#include "rtf/control_words.h"
#include "rtf/reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace phonarix::rtf {

class PictureReader {
public:
    // \pict at group depth `depth`: forgets the previous picture.
    void start(std::size_t depth);
    std::size_t depth() const { return m_depth; }

    void controlWord(Word word, std::int32_t n);
    // Hex digits; anything but hex digits, spaces and tabs breaks the picture.
    void hex(std::string_view text);
    void binary(std::string_view bytes);

    // The picture read, its data valid until the next start(); nothing when its data is empty or broken.
    std::optional<Picture> picture() const;

private:
    std::size_t m_depth = 0;
    PictureKind m_kind = PictureKind::Other;
    std::string m_data;
    bool m_binary = false;
    bool m_broken = false;
    int m_pendingNibble = -1;
    std::int32_t m_picw = 0, m_pich = 0, m_goalw = 0, m_goalh = 0, m_scalex = 100, m_scaley = 100;
};

} // namespace phonarix::rtf
