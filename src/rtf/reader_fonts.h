#pragma once

// Inside the RTF reader: the font table with the code pages it implies, and the colour table.
// Not for use outside src/rtf.

#include "rtf/control_words.h"
#include "rtf/reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace phonarix::rtf {

inline constexpr int kDefaultCodePage = 1251;

struct Font {
    std::string_view name; // interned: text waiting for the sink may still hold it after the font is redefined
    std::int32_t charset = -1;
    std::int32_t codePage = 0; // \cpgN
};

// Fonts of {\fonttbl ...}, the document's default font (\deffN) and code page (\ansicpgN).
class FontTable {
public:
    // \fonttbl opens the table; a group in it closes the entry read so far.
    void tableStart() { m_entry = nullptr; }
    void tableGroupEnd();
    // A control word, text or a \'hh byte inside the table.
    void controlWord(Word word, std::int32_t n);
    void text(std::string_view bytes);
    void hexByte(std::uint8_t byte);

    void setDefaultFont(std::int32_t number) { m_defaultFont = number; }
    // 0 or less: the default, Windows-1251.
    void setDocumentCodePage(std::int32_t codePage) { m_documentCodePage = codePage > 0 ? codePage : kDefaultCodePage; }

    // Font `number` (-1: the default font); nullptr when the table has none.
    const Font* find(std::int32_t number) const;
    // The code page of text in font `number` (-1: the default font).
    int codePage(std::int32_t number) const;

private:
    void entryStart(std::int32_t number);
    void finishEntryName();

    int m_documentCodePage = kDefaultCodePage;
    std::int32_t m_defaultFont = 0; // font 0 where the document does not say
    std::unordered_map<std::int32_t, Font> m_fonts;
    // Every font name read; a node container, so views into it outlive redefinitions and later insertions.
    std::unordered_set<std::string> m_names;
    Font* m_entry = nullptr;
    std::string m_entryName; // the name of m_entry as read so far
    bool m_entryNameDone = false;
};

// Colours of {\colortbl ...}: one entry per ';', the first usually empty (automatic).
class ColorTable {
public:
    void tableStart();
    void controlWord(Word word, std::int32_t n);
    void text(std::string_view bytes);

    // Entry `index`; automatic when the table has no such entry.
    Color color(std::int32_t index) const;

private:
    std::vector<Color> m_colors;
    Color m_entry;
};

} // namespace phonarix::rtf
