#pragma once

// Byte tokenizer for Rich Text Format.
//
// Splits RTF bytes into group braces, control words (up to 32 letters, optional signed number clamped to int32,
// one following space swallowed), control symbols, `\'hh` hex bytes, `\binN` raw data and runs of plain text.
// Raw CR and LF are dropped (RTF ignores them); a backslash before CR or LF is the `\par` control word.
//
// Failure modes: none. Every byte sequence tokenizes; an over-long control word is returned with an empty name so
// that readers ignore it, a bad hex digit counts as 0 and is consumed, `\binN` takes at most the bytes that remain.
// The tokenizer holds a view of the input; the caller keeps the bytes alive. One instance per thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace phonarix::rtf {

enum class TokenKind : std::uint8_t {
    GroupStart,    // {
    GroupEnd,      // }
    ControlWord,   // \word or \wordN: `text` holds the letters
    ControlSymbol, // \x for a non-letter x: `text` holds x
    HexByte,       // \'hh: `byte` holds the value
    Text,          // a run of plain bytes: `text`
    Binary,        // the data after \binN: `text`
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    std::int32_t number = 0;
    bool hasNumber = false;
    std::uint8_t byte = 0;
};

class Tokenizer {
public:
    static constexpr std::size_t kMaxWordLength = 32;

    explicit Tokenizer(std::string_view bytes) : m_bytes(bytes) {}

    Token next();

    // Takes the next raw byte as it stands (a double-byte trail byte may be '\\', '{' or '}'); false at the end.
    bool takeRawByte(std::uint8_t& byte);

    std::size_t position() const { return m_pos; }

private:
    Token controlWord();
    Token hexByte();

    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

} // namespace phonarix::rtf
