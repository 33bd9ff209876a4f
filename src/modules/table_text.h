#pragma once

// Table text: rows of "#"-separated cells, as in table documents, the update list and inventory rows.
// Bytes are kept as they are (Windows-1251 in practice); nothing here converts code pages.
//
// Lines:
// - a line ends at CR; an LF directly after that CR belongs to the break; any other LF is text;
// - a NUL at the start of a line ends the text; a NUL inside a line cuts that line there;
// - every line is a row, empty ones included; a break at the very end starts no further row.
// Cells: a row with n "#" has n + 1 cells ("a#b#" is a, b and an empty cell; "" is one empty cell).
// No quoting: a cell cannot hold "#".
//
// Column specifications: lines of "caption=width" (CR LF separated, NUL-terminated; LF-only and a
// missing NUL are accepted too). The caption is the text before the first "="; the width is
// max(5, the integer at the start of the text after it: optional sign, decimal digits, 0 without
// digits); a line without "=", or with nothing after it, keeps width 80.
//
// Threads: no shared state; a TableText is an ordinary value.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace phonarix::modules {

inline constexpr char kCellSeparator = '#';

// More rows than any real table holds by far; past it a text is hostile, so the rest is dropped.
inline constexpr std::size_t kMaxTableRows = 100'000;

// Calls `line(std::string_view)` for each line of `text` by the rules above, while it returns true.
template <typename Line> void forEachLine(std::string_view text, Line line) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != '\0') {
        const std::size_t cr = text.find('\r', pos);
        const std::size_t lineEnd = cr == std::string_view::npos ? text.size() : cr;
        const std::string_view whole = text.substr(pos, lineEnd - pos);
        if (!line(whole.substr(0, std::min(whole.find('\0'), whole.size()))) || cr == std::string_view::npos) {
            return;
        }
        pos = cr + 1;
        if (pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
    }
}

std::vector<std::string_view> splitLines(std::string_view text);
std::vector<std::string_view> splitCells(std::string_view row);

// Rows and cells over one owned byte buffer (cells are offsets into it, so many rows stay cheap).
// Keeps the first `columns` cells of a row and the first `maxRows` rows; the rest is dropped without
// being stored, so memory follows what is kept, whatever the text. Holds at most 4 GiB of kept text;
// more throws std::length_error. load() and addRow() change nothing when they throw.
class TableText {
public:
    explicit TableText(std::size_t columns, std::size_t maxRows = kMaxTableRows);

    void clear();
    // Replaces all rows with the lines of `bytes`.
    void load(std::string_view bytes);
    // Appends `line` as one row (cut at a NUL; CR and LF are cell text here); dropped when the table is full.
    void addRow(std::string_view line);

    bool full() const;
    std::size_t rowCount() const;
    std::size_t cellCount(std::size_t row) const; // 0 for a row out of range
    std::optional<std::string_view> cell(std::size_t column, std::size_t row) const;

private:
    struct Cell {
        std::uint32_t begin;
        std::uint32_t end;
    };
    void appendRow(std::string_view line);

    std::size_t m_columns;
    std::size_t m_maxRows;
    std::string m_bytes;
    std::vector<Cell> m_cells;
    std::vector<std::uint32_t> m_rowStarts{0}; // index of each row's first cell, plus one past the last
};

struct ColumnSpec {
    std::string caption;
    int width = 80;
};

inline constexpr int kDefaultColumnWidth = 80;
inline constexpr int kMinColumnWidth = 5;

std::vector<ColumnSpec> parseColumnSpec(std::string_view spec);

} // namespace phonarix::modules
