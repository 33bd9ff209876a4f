#include "rtf/reader_fonts.h"

#include "rtf/font_charsets.h"
#include "text/code_pages.h"

#include <algorithm>

namespace phonarix::rtf {

void FontTable::tableGroupEnd() {
    finishEntryName();
    m_entry = nullptr;
}

void FontTable::controlWord(Word word, std::int32_t n) {
    switch (word) {
    case Word::f:
        entryStart(n);
        break;
    case Word::fcharset:
        if (m_entry != nullptr) {
            m_entry->charset = n;
        }
        break;
    case Word::cpg:
        if (m_entry != nullptr) {
            m_entry->codePage = n;
        }
        break;
    default:
        break;
    }
}

void FontTable::text(std::string_view bytes) {
    if (m_entry != nullptr && !m_entryNameDone) {
        std::size_t semicolon = bytes.find(';');
        m_entryName.append(bytes.substr(0, semicolon));
        if (semicolon != std::string_view::npos) {
            finishEntryName();
        }
    }
}

void FontTable::hexByte(std::uint8_t byte) {
    if (m_entry != nullptr && !m_entryNameDone) {
        m_entryName.push_back(static_cast<char>(byte));
    }
}

void FontTable::entryStart(std::int32_t number) {
    finishEntryName();
    m_entry = &m_fonts[number];
    *m_entry = Font{};
    m_entryName.clear();
    m_entryNameDone = false;
}

void FontTable::finishEntryName() {
    if (m_entry == nullptr || m_entryNameDone) {
        return;
    }
    m_entryNameDone = true;
    std::string& name = m_entryName;
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        int codePage = codePageForCharset(m_entry->charset);
        std::string decoded;
        text::appendDecoded(decoded, name, codePage > 0 ? codePage : m_documentCodePage);
        name = decoded;
    }
    m_entry->name = *m_names.insert(name).first;
}

const Font* FontTable::find(std::int32_t number) const {
    auto it = m_fonts.find(number >= 0 ? number : m_defaultFont);
    return it == m_fonts.end() ? nullptr : &it->second;
}

int FontTable::codePage(std::int32_t number) const {
    const Font* font = find(number);
    if (font == nullptr) {
        return m_documentCodePage;
    }
    if (int byName = codePageForFontName(font->name)) {
        return byName;
    }
    if (font->codePage > 0) {
        return font->codePage;
    }
    int byCharset = codePageForCharset(font->charset);
    if (byCharset == text::kCodePageSymbol && font->name.find("Wingdings") != std::string_view::npos) {
        return text::kCodePageWingdings;
    }
    return byCharset != 0 ? byCharset : m_documentCodePage;
}

void ColorTable::tableStart() {
    m_colors.clear();
    m_entry = Color{};
}

void ColorTable::controlWord(Word word, std::int32_t n) {
    auto component = static_cast<std::uint8_t>(std::clamp(n, 0, 255));
    switch (word) {
    case Word::red:
        m_entry.red = component;
        m_entry.isSet = true;
        break;
    case Word::green:
        m_entry.green = component;
        m_entry.isSet = true;
        break;
    case Word::blue:
        m_entry.blue = component;
        m_entry.isSet = true;
        break;
    default:
        break;
    }
}

void ColorTable::text(std::string_view bytes) {
    for (char c : bytes) {
        if (c == ';') {
            m_colors.push_back(m_entry);
            m_entry = Color{};
        }
    }
}

Color ColorTable::color(std::int32_t index) const {
    if (index <= 0 || static_cast<std::size_t>(index) >= m_colors.size()) {
        return index == 0 && !m_colors.empty() ? m_colors[0] : Color{};
    }
    return m_colors[static_cast<std::size_t>(index)];
}

} // namespace phonarix::rtf
