#include "rtf/reader.h"

#include "rtf/codepages.h"
#include "rtf/control_words.h"
#include "rtf/tokenizer.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace phonarix::rtf {

void Sink::lineBreak(const CharFormat& format) {
    text("\n", format);
}

void Sink::tab(const CharFormat& format) {
    text("\t", format);
}

void Sink::listText(std::string_view utf8, const CharFormat& format) {
    text(utf8, format);
}

void Sink::cellEnd(const ParaFormat& format) {
    paragraphEnd(format);
}

bool looksLikeRtf(std::string_view bytes) {
    std::size_t pos = bytes.find_first_not_of(" \t\r\n");
    return pos != std::string_view::npos && bytes.substr(pos, 5) == "{\\rtf";
}

namespace {

constexpr int kDefaultCodePage = 1251;
constexpr std::int32_t kMaxTableLevel = 16;

// Where the text of a group goes.
enum class Destination : std::uint8_t {
    Body,             // visible text
    ListText,         // visible list number or bullet
    Skip,             // nothing of the group is read
    FontTable,        // font entries
    ColorTable,       // colour entries
    Picture,          // picture properties and data
    FieldInstruction, // the instruction of a field
};

// Character properties as the group state holds them: the style flags as the sink will see them, and
// the font and colours still as table indices (resolved when text is flushed).
struct CharProps {
    CharFormat style; // fontName and colours stay unset here
    bool hidden = false;
    std::int32_t font = -1; // -1: the document's default font
    std::int32_t foreground = 0;
    std::int32_t background = 0;
    std::int32_t highlight = 0;
};

struct ParaProps {
    ParaFormat format;
    bool inTable = false;
    std::int32_t nesting = 0; // \itapN
};

struct GroupState {
    Destination destination = Destination::Body;
    CharProps chars;
    ParaProps para;
    std::int32_t unicodeSkip = 1; // \ucN
};

struct Font {
    std::string_view name; // interned: text waiting for the sink may still hold it after the font is redefined
    std::int32_t charset = -1;
    std::int32_t codePage = 0; // \cpgN
};

struct Field {
    std::size_t depth = 0; // group depth of the \field group
    std::string instruction;
    bool linkOpen = false;
    std::size_t resultDepth = 0;
};

struct PictureState {
    std::size_t depth = 0;
    PictureKind kind = PictureKind::Other;
    std::string data;
    bool binary = false;
    bool broken = false;
    int pendingNibble = -1;
    std::int32_t picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
};

struct OpenTable {
    bool rowOpen = false;
    std::size_t cellsEnded = 0; // cells of the open row closed so far
};

int hexNibble(unsigned char c) {
    static const auto kTable = [] {
        std::array<signed char, 256> table{};
        table.fill(-1);
        for (int i = 0; i < 10; ++i) {
            table['0' + i] = static_cast<signed char>(i);
        }
        for (int i = 0; i < 6; ++i) {
            table['a' + i] = static_cast<signed char>(10 + i);
            table['A' + i] = static_cast<signed char>(10 + i);
        }
        return table;
    }();
    return kTable[c];
}

// Pulls the target out of a HYPERLINK field instruction: the first argument that is not a switch, or
// "#bookmark" from \l. Empty when the instruction is not a hyperlink.
std::string hyperlinkTarget(std::string_view instruction) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < instruction.size()) {
        char c = instruction[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        std::string arg;
        if (c == '"') {
            ++i;
            while (i < instruction.size() && instruction[i] != '"') {
                if (instruction[i] == '\\' && i + 1 < instruction.size() && instruction[i + 1] == '\\') {
                    ++i;
                }
                arg.push_back(instruction[i++]);
            }
            ++i;
            args.push_back("\"" + arg);
        } else {
            while (i < instruction.size() && instruction[i] != ' ' && instruction[i] != '"') {
                arg.push_back(instruction[i++]);
            }
            args.push_back(arg);
        }
    }
    if (args.empty()) {
        return {};
    }
    std::string command = args[0];
    std::transform(command.begin(), command.end(), command.begin(),
                   [](char ch) { return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch); });
    if (command != "HYPERLINK") {
        return {};
    }
    auto unquote = [](const std::string& s) { return s.starts_with('"') ? s.substr(1) : s; };
    std::string url;
    std::string bookmark;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg.size() == 2 && arg[0] == '\\') {
            bool takesValue = arg[1] == 'l' || arg[1] == 'o' || arg[1] == 't';
            if (takesValue && k + 1 < args.size()) {
                if (arg[1] == 'l') {
                    bookmark = unquote(args[k + 1]);
                }
                ++k;
            }
            continue;
        }
        if (url.empty()) {
            url = unquote(arg);
        }
    }
    if (!bookmark.empty()) {
        url += "#" + bookmark;
    }
    return url;
}

class Reader {
public:
    Reader(std::string_view bytes, Sink& sink) : m_tokens(bytes), m_sink(sink) { m_states.reserve(64); }

    void run();

private:
    GroupState& state() { return m_states.back(); }

    void groupStart();
    void groupEnd();
    void controlWord(const Token& token);
    void controlSymbol(char symbol);
    void textRun(std::string_view bytes);
    void hexByte(std::uint8_t byte);
    void binary(std::string_view bytes);
    void unicodeChar(std::int32_t value);

    bool readsText() const;
    int currentCodePage();
    const Font* currentFont();
    CharFormat resolvedFormat();
    Color color(std::int32_t index) const;

    void appendBytes(std::string_view bytes);
    void dropHighSurrogate();
    void appendUtf8Text(std::string_view utf8);
    void flushBytes();
    void flushText();

    std::int32_t tableLevel() const;
    void syncTables(std::int32_t level);
    void openRow();
    void closeTopTable();
    void beginContent(std::int32_t level);
    void paragraphEnd();
    void cellEnd();
    void rowEnd(std::int32_t level);
    void special(std::string_view utf8);
    void tab();
    void lineBreak();

    void fontEntry(std::int32_t number);
    void finishFontName();
    void colorEntryEnd();
    void pictureStart();
    void pictureEnd();
    void pictureHex(std::string_view bytes);
    void fieldResultStart();
    void finish();

    Tokenizer m_tokens;
    Sink& m_sink;
    std::vector<GroupState> m_states;
    std::size_t m_overflow = 0; // groups opened past kMaxDepth
    bool m_starred = false;     // the previous token was \*
    std::int32_t m_skipChars = 0;
    char16_t m_highSurrogate = 0;

    int m_documentCodePage = kDefaultCodePage;
    std::int32_t m_defaultFont = 0; // \deffN; font 0 where the document does not say
    std::unordered_map<std::int32_t, Font> m_fonts;
    // Every font name read; a node container, so views into it outlive redefinitions and later insertions.
    std::unordered_set<std::string> m_fontNames;
    Font* m_fontEntry = nullptr;
    std::string m_fontEntryName; // the name of m_fontEntry as read so far
    bool m_fontEntryNameDone = false;
    std::vector<Color> m_colors;
    Color m_colorEntry;

    std::string m_bytes;             // undecoded text bytes, all in the current code page
    std::size_t m_bytesBoundary = 0; // m_bytes up to here is whole double-byte characters
    std::string m_text;              // decoded text waiting for the sink
    CharFormat m_textFormat;
    Destination m_textDestination = Destination::Body;
    std::int32_t m_textLevel = 0; // table level of the pending text
    bool m_paragraphHasContent = false;

    std::vector<Field> m_fields;
    PictureState m_picture;
    std::vector<OpenTable> m_tables;
    RowFormat m_row;
    bool m_borderTarget = false; // the last border keyword named a cell or row border
};

void Reader::run() {
    m_states.emplace_back(); // outside every group: nothing is read there
    m_states.back().destination = Destination::Skip;
    for (Token token = m_tokens.next(); token.kind != TokenKind::End; token = m_tokens.next()) {
        if (token.kind != TokenKind::Text && token.kind != TokenKind::HexByte) {
            flushBytes();
        }
        bool starred = m_starred;
        m_starred = false;
        switch (token.kind) {
        case TokenKind::GroupStart:
            groupStart();
            break;
        case TokenKind::GroupEnd:
            if (m_overflow == 0 && m_states.size() == 2) {
                finish();
                return;
            }
            groupEnd();
            break;
        case TokenKind::ControlWord:
            if (starred && m_overflow == 0 && !isStarredDestinationWeRead(token.text)) {
                state().destination = Destination::Skip;
                break;
            }
            controlWord(token);
            break;
        case TokenKind::ControlSymbol:
            controlSymbol(token.text[0]);
            break;
        case TokenKind::HexByte:
            hexByte(token.byte);
            break;
        case TokenKind::Text:
            textRun(token.text);
            break;
        case TokenKind::Binary:
            binary(token.text);
            break;
        case TokenKind::End:
            break;
        }
    }
    flushBytes();
    finish();
}

void Reader::groupStart() {
    if (m_states.size() >= kMaxDepth) {
        ++m_overflow;
        return;
    }
    if (m_states.size() == 1) {
        m_states.emplace_back(); // the document group
    } else {
        m_states.push_back(m_states.back());
    }
    m_skipChars = 0;
}

void Reader::groupEnd() {
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_states.size() <= 1) {
        return; // a stray '}' outside every group
    }
    if (state().destination == Destination::Picture && m_states.size() == m_picture.depth) {
        pictureEnd();
    }
    if (state().destination == Destination::FontTable) {
        finishFontName();
        m_fontEntry = nullptr;
    }
    m_states.pop_back();
    m_skipChars = 0;
    while (!m_fields.empty()) {
        Field& field = m_fields.back();
        if (field.linkOpen && m_states.size() < field.resultDepth) {
            flushText();
            m_sink.linkEnd();
            field.linkOpen = false;
        }
        if (m_states.size() >= field.depth) {
            break;
        }
        m_fields.pop_back();
    }
}

bool Reader::readsText() const {
    Destination d = m_states.back().destination;
    return d == Destination::Body || d == Destination::ListText || d == Destination::FieldInstruction;
}

const Font* Reader::currentFont() {
    std::int32_t number = state().chars.font >= 0 ? state().chars.font : m_defaultFont;
    auto it = m_fonts.find(number);
    return it == m_fonts.end() ? nullptr : &it->second;
}

int Reader::currentCodePage() {
    const Font* font = currentFont();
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
    if (byCharset == kCodePageSymbol && font->name.find("Wingdings") != std::string_view::npos) {
        return kCodePageWingdings;
    }
    return byCharset != 0 ? byCharset : m_documentCodePage;
}

Color Reader::color(std::int32_t index) const {
    if (index <= 0 || static_cast<std::size_t>(index) >= m_colors.size()) {
        return index == 0 && !m_colors.empty() ? m_colors[0] : Color{};
    }
    return m_colors[static_cast<std::size_t>(index)];
}

CharFormat Reader::resolvedFormat() {
    const CharProps& c = state().chars;
    CharFormat f = c.style;
    if (const Font* font = currentFont()) {
        f.fontName = font->name;
    }
    f.foreground = color(c.foreground);
    f.background = color(c.highlight > 0 ? c.highlight : c.background);
    return f;
}

void Reader::appendBytes(std::string_view bytes) {
    if (m_skipChars > 0) {
        auto skipped = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(m_skipChars));
        m_skipChars -= static_cast<std::int32_t>(skipped);
        bytes.remove_prefix(skipped);
    }
    if (!bytes.empty()) {
        dropHighSurrogate();
        m_bytes.append(bytes);
    }
}

void Reader::dropHighSurrogate() {
    if (m_highSurrogate != 0) {
        m_highSurrogate = 0;
        appendUtf8Text("\uFFFD");
    }
}

void Reader::flushBytes() {
    if (m_bytes.empty()) {
        return;
    }
    if (state().destination == Destination::FontTable) {
        m_bytes.clear();
        m_bytesBoundary = 0;
        return;
    }
    std::string decoded;
    appendDecoded(decoded, m_bytes, currentCodePage());
    m_bytes.clear();
    m_bytesBoundary = 0;
    appendUtf8Text(decoded);
}

void Reader::appendUtf8Text(std::string_view utf8) {
    const GroupState& s = state();
    if (s.destination == Destination::FieldInstruction) {
        if (!m_fields.empty()) {
            m_fields.back().instruction.append(utf8);
        }
        return;
    }
    if (s.chars.hidden || utf8.empty()) {
        return;
    }
    CharFormat format = resolvedFormat();
    std::int32_t level = tableLevel();
    if (!m_text.empty() && (format != m_textFormat || s.destination != m_textDestination || level != m_textLevel)) {
        flushText();
    }
    m_textFormat = format;
    m_textDestination = s.destination;
    m_textLevel = level;
    m_text.append(utf8);
}

void Reader::flushText() {
    if (m_text.empty()) {
        return;
    }
    beginContent(m_textLevel);
    if (m_textDestination == Destination::ListText) {
        m_sink.listText(m_text, m_textFormat);
    } else {
        m_sink.text(m_text, m_textFormat);
    }
    m_text.clear();
}

std::int32_t Reader::tableLevel() const {
    const ParaProps& p = m_states.back().para;
    std::int32_t level = p.inTable ? std::max(1, p.nesting) : p.nesting;
    return std::clamp(level, 0, kMaxTableLevel);
}

void Reader::closeTopTable() {
    if (m_tables.back().rowOpen) {
        m_sink.rowEnd(m_row);
    }
    m_tables.pop_back();
    m_sink.tableEnd();
}

void Reader::syncTables(std::int32_t level) {
    auto wanted = static_cast<std::size_t>(level);
    while (m_tables.size() > wanted) {
        closeTopTable();
    }
    while (m_tables.size() < wanted) {
        openRow();
        m_sink.tableBegin();
        m_tables.emplace_back();
    }
    openRow();
}

void Reader::openRow() {
    if (!m_tables.empty() && !m_tables.back().rowOpen) {
        m_sink.rowBegin(m_row);
        m_tables.back() = OpenTable{true, 0};
    }
}

void Reader::beginContent(std::int32_t level) {
    syncTables(level);
    m_paragraphHasContent = true;
}

void Reader::paragraphEnd() {
    flushText();
    beginContent(tableLevel());
    ParaFormat format = state().para.format;
    format.tableLevel = tableLevel();
    m_sink.paragraphEnd(format);
    m_paragraphHasContent = false;
}

void Reader::cellEnd() {
    flushText();
    std::int32_t level = std::max(1, tableLevel());
    syncTables(level);
    ParaFormat format = state().para.format;
    format.tableLevel = level;
    OpenTable& table = m_tables.back();
    if (table.cellsEnded + 1 < kMaxCellsPerRow) {
        ++table.cellsEnded;
        m_sink.cellEnd(format);
    } else {
        m_sink.paragraphEnd(format); // the row's last cell takes the rest of the row, a paragraph per cell
    }
    m_paragraphHasContent = false;
}

void Reader::rowEnd(std::int32_t level) {
    flushText();
    auto index = static_cast<std::size_t>(level);
    if (m_tables.size() < index || !m_tables[index - 1].rowOpen) {
        return; // \row with no cell before it
    }
    while (m_tables.size() > index) {
        closeTopTable();
    }
    m_sink.rowEnd(m_row);
    m_tables.back().rowOpen = false;
    m_paragraphHasContent = false;
}

void Reader::special(std::string_view utf8) {
    dropHighSurrogate();
    if (readsText()) {
        appendUtf8Text(utf8);
    }
}

void Reader::tab() {
    if (state().destination == Destination::ListText) {
        appendUtf8Text("\t");
    } else if (state().destination == Destination::Body && !state().chars.hidden) {
        flushText();
        beginContent(tableLevel());
        m_sink.tab(resolvedFormat());
    }
}

void Reader::lineBreak() {
    if (state().destination == Destination::Body && !state().chars.hidden) {
        flushText();
        beginContent(tableLevel());
        m_sink.lineBreak(resolvedFormat());
    }
}

void Reader::textRun(std::string_view bytes) {
    switch (state().destination) {
    case Destination::Skip:
        return;
    case Destination::Picture:
        pictureHex(bytes);
        return;
    case Destination::ColorTable:
        for (char c : bytes) {
            if (c == ';') {
                colorEntryEnd();
            }
        }
        return;
    case Destination::FontTable:
        if (m_fontEntry != nullptr && !m_fontEntryNameDone) {
            std::size_t semicolon = bytes.find(';');
            m_fontEntryName.append(bytes.substr(0, semicolon));
            if (semicolon != std::string_view::npos) {
                finishFontName();
            }
        }
        return;
    default:
        break;
    }
    // Control characters other than TAB are not text in RTF.
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20) {
            continue;
        }
        appendBytes(bytes.substr(start, i - start));
        start = i + 1;
        if (c == '\t') {
            flushBytes();
            tab();
        }
    }
    appendBytes(bytes.substr(start));

    // A double-byte character whose trail byte is '\\', '{' or '}' ends the run early: take the trail raw.
    int codePage = currentCodePage();
    if (isDoubleByteCodePage(codePage) && !m_bytes.empty()) {
        std::size_t i = m_bytesBoundary;
        while (i < m_bytes.size()) {
            i += isLeadByte(codePage, static_cast<std::uint8_t>(m_bytes[i])) ? 2 : 1;
        }
        std::uint8_t trail = 0;
        if (i > m_bytes.size() && m_tokens.takeRawByte(trail)) {
            m_bytes.push_back(static_cast<char>(trail));
        }
        m_bytesBoundary = m_bytes.size();
    }
}

void Reader::hexByte(std::uint8_t byte) {
    switch (state().destination) {
    case Destination::Body:
        if (byte == 0x0D || byte == 0x0A) {
            if (m_skipChars > 0) {
                --m_skipChars;
                return;
            }
            flushBytes();
            paragraphEnd();
            return;
        }
        [[fallthrough]];
    case Destination::ListText:
    case Destination::FieldInstruction: {
        char c = static_cast<char>(byte);
        appendBytes(std::string_view(&c, 1));
        return;
    }
    case Destination::FontTable:
        if (m_fontEntry != nullptr && !m_fontEntryNameDone) {
            m_fontEntryName.push_back(static_cast<char>(byte));
        }
        return;
    default:
        return;
    }
}

void Reader::binary(std::string_view bytes) {
    if (state().destination == Destination::Picture) {
        m_picture.data.assign(bytes);
        m_picture.binary = true;
    }
}

void Reader::unicodeChar(std::int32_t value) {
    m_skipChars = std::max(0, state().unicodeSkip);
    if (value < 0) {
        value += 65536;
    }
    auto unit = static_cast<char32_t>(std::clamp(value, 0, 65535));
    std::string utf8;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (m_highSurrogate != 0) {
            appendUtf8(utf8, 0xFFFD);
        }
        m_highSurrogate = static_cast<char16_t>(unit);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (m_highSurrogate != 0) {
            appendUtf8(utf8, 0x10000 + ((static_cast<char32_t>(m_highSurrogate) - 0xD800) << 10) + (unit - 0xDC00));
            m_highSurrogate = 0;
        } else {
            appendUtf8(utf8, 0xFFFD);
        }
    } else {
        if (m_highSurrogate != 0) {
            appendUtf8(utf8, 0xFFFD);
            m_highSurrogate = 0;
        }
        appendUtf8(utf8, unit);
    }
    if (readsText() && !utf8.empty()) {
        appendUtf8Text(utf8);
    }
}

void Reader::controlSymbol(char symbol) {
    switch (symbol) {
    case '*':
        m_starred = true;
        return;
    case '\\':
    case '{':
    case '}': {
        if (state().destination == Destination::FontTable || state().destination == Destination::Picture) {
            return;
        }
        if (readsText()) {
            appendBytes(std::string_view(&symbol, 1));
        }
        return;
    }
    case '~':
        special("\u00A0");
        return;
    case '_':
        special("\u2011");
        return;
    default:
        return; // \- optional hyphen, \: index subentry, \| formula
    }
}

void Reader::fontEntry(std::int32_t number) {
    finishFontName();
    m_fontEntry = &m_fonts[number];
    *m_fontEntry = Font{};
    m_fontEntryName.clear();
    m_fontEntryNameDone = false;
}

void Reader::finishFontName() {
    if (m_fontEntry == nullptr || m_fontEntryNameDone) {
        return;
    }
    m_fontEntryNameDone = true;
    std::string& name = m_fontEntryName;
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        int codePage = codePageForCharset(m_fontEntry->charset);
        std::string decoded;
        appendDecoded(decoded, name, codePage > 0 ? codePage : m_documentCodePage);
        name = decoded;
    }
    m_fontEntry->name = *m_fontNames.insert(name).first;
}

void Reader::colorEntryEnd() {
    m_colors.push_back(m_colorEntry);
    m_colorEntry = Color{};
}

void Reader::pictureStart() {
    m_picture = PictureState{};
    m_picture.depth = m_states.size();
    state().destination = Destination::Picture;
}

void Reader::pictureHex(std::string_view bytes) {
    if (m_picture.binary || m_picture.broken) {
        return;
    }
    for (char c : bytes) {
        int nibble = hexNibble(static_cast<unsigned char>(c));
        if (nibble < 0) {
            if (c != ' ' && c != '\t') {
                m_picture.broken = true;
                return;
            }
            continue;
        }
        if (m_picture.pendingNibble < 0) {
            m_picture.pendingNibble = nibble;
        } else {
            m_picture.data.push_back(static_cast<char>(m_picture.pendingNibble * 16 + nibble));
            m_picture.pendingNibble = -1;
        }
    }
}

void Reader::pictureEnd() {
    PictureState& p = m_picture;
    if (p.broken || p.data.empty() || state().chars.hidden) {
        return;
    }
    Picture picture;
    picture.kind = p.kind;
    picture.data = p.data;
    picture.pictureWidth = p.picw;
    picture.pictureHeight = p.pich;
    bool metafile = p.kind == PictureKind::Wmf || p.kind == PictureKind::Emf;
    auto displaySize = [&](std::int32_t goal, std::int32_t native, std::int32_t scale) -> std::int32_t {
        std::int64_t twips = 0;
        if (goal > 0) {
            twips = goal;
        } else if (native > 0) {
            twips = metafile ? static_cast<std::int64_t>(native) * 1440 / 2540 : static_cast<std::int64_t>(native) * 15;
        }
        if (scale > 0) {
            twips = twips * scale / 100;
        }
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(twips, 0, 1440 * 100));
    };
    picture.widthTwips = displaySize(p.goalw, p.picw, p.scalex);
    picture.heightTwips = displaySize(p.goalh, p.pich, p.scaley);
    flushText();
    beginContent(tableLevel());
    m_sink.picture(picture);
}

void Reader::fieldResultStart() {
    if (m_fields.empty()) {
        return;
    }
    Field& field = m_fields.back();
    if (field.linkOpen) {
        return;
    }
    std::string url = hyperlinkTarget(field.instruction);
    if (url.empty()) {
        return;
    }
    flushText();
    m_sink.linkBegin(url);
    field.linkOpen = true;
    field.resultDepth = m_states.size();
}

void Reader::finish() {
    flushBytes();
    flushText();
    for (auto it = m_fields.rbegin(); it != m_fields.rend(); ++it) {
        if (it->linkOpen) {
            m_sink.linkEnd();
        }
    }
    m_fields.clear();
    if (m_paragraphHasContent) {
        paragraphEnd();
    }
    while (!m_tables.empty()) {
        closeTopTable();
    }
}

void Reader::controlWord(const Token& token) {
    Word word = lookupWord(token.text);
    if (word == Word::Unknown) {
        return;
    }
    GroupState& s = state();
    std::int32_t n = token.number;
    bool on = !token.hasNumber || n != 0;

    // Destinations first: they decide how the rest of the group is read.
    if (s.destination == Destination::Skip) {
        return;
    }
    if (isSkippedDestination(word)) {
        s.destination = Destination::Skip;
        return;
    }
    if (s.destination == Destination::FontTable) {
        switch (word) {
        case Word::f:
            fontEntry(n);
            break;
        case Word::fcharset:
            if (m_fontEntry != nullptr) {
                m_fontEntry->charset = n;
            }
            break;
        case Word::cpg:
            if (m_fontEntry != nullptr) {
                m_fontEntry->codePage = n;
            }
            break;
        default:
            break;
        }
        return;
    }
    if (s.destination == Destination::ColorTable) {
        auto component = static_cast<std::uint8_t>(std::clamp(n, 0, 255));
        switch (word) {
        case Word::red:
            m_colorEntry.red = component;
            m_colorEntry.isSet = true;
            break;
        case Word::green:
            m_colorEntry.green = component;
            m_colorEntry.isSet = true;
            break;
        case Word::blue:
            m_colorEntry.blue = component;
            m_colorEntry.isSet = true;
            break;
        default:
            break;
        }
        return;
    }
    if (s.destination == Destination::Picture) {
        switch (word) {
        case Word::pngblip:
            m_picture.kind = PictureKind::Png;
            break;
        case Word::jpegblip:
            m_picture.kind = PictureKind::Jpeg;
            break;
        case Word::dibitmap:
            m_picture.kind = PictureKind::Dib;
            break;
        case Word::wmetafile:
            m_picture.kind = PictureKind::Wmf;
            break;
        case Word::emfblip:
            m_picture.kind = PictureKind::Emf;
            break;
        case Word::picw:
            m_picture.picw = n;
            break;
        case Word::pich:
            m_picture.pich = n;
            break;
        case Word::picwgoal:
            m_picture.goalw = n;
            break;
        case Word::pichgoal:
            m_picture.goalh = n;
            break;
        case Word::picscalex:
            m_picture.scalex = n;
            break;
        case Word::picscaley:
            m_picture.scaley = n;
            break;
        default:
            break;
        }
        return;
    }

    CharProps& c = s.chars;
    ParaProps& p = s.para;
    ParaFormat& pf = p.format;
    switch (word) {
    case Word::fonttbl:
        s.destination = Destination::FontTable;
        m_fontEntry = nullptr;
        break;
    case Word::colortbl:
        s.destination = Destination::ColorTable;
        m_colors.clear();
        m_colorEntry = Color{};
        break;
    case Word::pict:
        pictureStart();
        break;
    case Word::listtext:
    case Word::pntext:
        s.destination = Destination::ListText;
        break;
    case Word::field:
        m_fields.push_back(Field{m_states.size(), {}, false, 0});
        break;
    case Word::fldinst:
        s.destination = m_fields.empty() ? Destination::Skip : Destination::FieldInstruction;
        break;
    case Word::fldrslt:
        fieldResultStart();
        break;
    case Word::ansicpg:
        m_documentCodePage = n > 0 ? n : kDefaultCodePage;
        break;
    case Word::deff:
        m_defaultFont = n;
        break;
    case Word::uc:
        s.unicodeSkip = std::clamp(n, 0, 16);
        break;
    case Word::u:
        unicodeChar(n);
        break;

    case Word::par:
    case Word::sect:
    case Word::page:
        if (s.destination == Destination::Body) {
            paragraphEnd();
        }
        break;
    case Word::line:
        lineBreak();
        break;
    case Word::tab:
        tab();
        break;
    case Word::cell:
    case Word::nestcell:
        if (s.destination == Destination::Body) {
            cellEnd();
        }
        break;
    case Word::row:
        rowEnd(1);
        break;
    case Word::nestrow:
        rowEnd(std::max(2, tableLevel()));
        break;
    case Word::bullet:
        special("\u2022");
        break;
    case Word::emdash:
        special("\u2014");
        break;
    case Word::endash:
        special("\u2013");
        break;
    case Word::lquote:
        special("\u2018");
        break;
    case Word::rquote:
        special("\u2019");
        break;
    case Word::ldblquote:
        special("\u201C");
        break;
    case Word::rdblquote:
        special("\u201D");
        break;
    case Word::emspace:
        special("\u2003");
        break;
    case Word::enspace:
        special("\u2002");
        break;
    case Word::qmspace:
        special("\u2005");
        break;

    case Word::plain:
        c = CharProps{};
        break;
    case Word::b:
        c.style.bold = on;
        break;
    case Word::i:
        c.style.italic = on;
        break;
    case Word::ul:
        c.style.underline = on;
        break;
    case Word::ulnone:
        c.style.underline = false;
        break;
    case Word::strike:
        c.style.strike = on;
        break;
    case Word::caps:
        c.style.allCaps = on;
        break;
    case Word::scaps:
        c.style.smallCaps = on;
        break;
    case Word::v:
        c.hidden = on;
        break;
    case Word::super:
        c.style.verticalAlign = VerticalAlign::Superscript;
        break;
    case Word::sub:
        c.style.verticalAlign = VerticalAlign::Subscript;
        break;
    case Word::nosupersub:
        c.style.verticalAlign = VerticalAlign::Normal;
        break;
    case Word::fs:
        c.style.halfPoints = std::clamp(n, 0, 3276);
        break;
    case Word::f:
        c.font = n;
        break;
    case Word::cf:
        c.foreground = n;
        break;
    case Word::cb:
        c.background = n;
        break;
    case Word::highlight:
        c.highlight = n;
        break;

    case Word::pard:
        p = ParaProps{};
        break;
    case Word::ql:
        pf.alignment = Alignment::Left;
        break;
    case Word::qc:
        pf.alignment = Alignment::Center;
        break;
    case Word::qr:
        pf.alignment = Alignment::Right;
        break;
    case Word::qj:
        pf.alignment = Alignment::Justify;
        break;
    case Word::li:
        pf.leftIndent = n;
        break;
    case Word::ri:
        pf.rightIndent = n;
        break;
    case Word::fi:
        pf.firstLineIndent = n;
        break;
    case Word::sb:
        pf.spaceBefore = n;
        break;
    case Word::sa:
        pf.spaceAfter = n;
        break;
    case Word::sl:
        pf.lineSpacing = n;
        break;
    case Word::slmult:
        pf.lineSpacingMultiple = on;
        break;
    case Word::intbl:
        p.inTable = on;
        break;
    case Word::itap:
        p.nesting = std::clamp(n, 0, kMaxTableLevel);
        break;

    case Word::trowd:
        m_row = RowFormat{};
        m_borderTarget = false;
        break;
    case Word::trleft:
        m_row.left = n;
        break;
    case Word::cellx:
        if (m_row.cellRight.size() < kMaxCellsPerRow) {
            m_row.cellRight.push_back(n);
        }
        break;
    case Word::cellOrRowBorder:
        m_borderTarget = true;
        break;
    case Word::otherBorder:
        m_borderTarget = false;
        break;
    case Word::borderStyle:
        if (m_borderTarget) {
            m_row.borders = true;
        }
        break;
    default:
        break;
    }
}

} // namespace

bool readRtf(std::string_view bytes, Sink& sink) {
    if (!looksLikeRtf(bytes)) {
        return false;
    }
    Reader reader(bytes, sink);
    reader.run();
    return true;
}

} // namespace phonarix::rtf
