#pragma once

// Inside the RTF reader: the state each group carries, and the control words that only change it
// (character and paragraph formatting). Not for use outside src/rtf.

#include "rtf/control_words.h"
#include "rtf/reader.h"

#include <cstdint>

namespace phonarix::rtf {

inline constexpr std::int32_t kMaxTableLevel = 16;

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

    // 0 outside tables, else the nesting level of the table the paragraph is in.
    std::int32_t tableLevel() const;
};

struct GroupState {
    Destination destination = Destination::Body;
    CharProps chars;
    ParaProps para;
    std::int32_t unicodeSkip = 1; // \ucN
};

// Apply a formatting word with its parameter `n` (`on`: no parameter, or one other than 0). False when
// `word` is not a word of that kind.
bool applyCharWord(CharProps& chars, Word word, std::int32_t n, bool on);
bool applyParaWord(ParaProps& para, Word word, std::int32_t n, bool on);

} // namespace phonarix::rtf
