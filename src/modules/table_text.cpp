#include "modules/table_text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace phonarix::modules {

namespace {

// Calls `emit(begin, end)` for each cell of text[begin, end).
template <typename Emit> void forEachCell(std::string_view text, std::size_t begin, std::size_t end, Emit emit) {
    const char* base = text.data();
    std::size_t cellBegin = begin;
    for (;;) {
        const void* hash = std::memchr(base + cellBegin, kCellSeparator, end - cellBegin);
        if (hash == nullptr) {
            emit(cellBegin, end);
            return;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hash) - base);
        emit(cellBegin, at);
        cellBegin = at + 1;
    }
}

std::size_t cutAtNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text.size() : nul;
}

int leadingInteger(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = std::min<long long>(value * 10 + (text[pos] - '0'), INT_MAX);
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != '\0') {
        const std::size_t cr = text.find('\r', pos);
        const std::size_t lineEnd = cr == std::string_view::npos ? text.size() : cr;
        const std::string_view line = text.substr(pos, lineEnd - pos);
        lines.push_back(line.substr(0, cutAtNul(line)));
        if (cr == std::string_view::npos) {
            break;
        }
        pos = cr + 1;
        if (pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
    }
    return lines;
}

std::vector<std::string_view> splitCells(std::string_view row) {
    std::vector<std::string_view> cells;
    forEachCell(row, 0, row.size(),
                [&](std::size_t begin, std::size_t end) { cells.push_back(row.substr(begin, end - begin)); });
    return cells;
}

void TableText::clear() {
    m_bytes.clear();
    m_cells.clear();
    m_rowStarts.assign(1, 0);
}

void TableText::load(std::string_view bytes) {
    clear();
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("table text larger than 4 GiB");
    }
    m_bytes.assign(bytes);
    const std::vector<std::string_view> lines = splitLines(m_bytes);
    m_rowStarts.reserve(lines.size() + 1);
    for (const std::string_view line : lines) {
        const auto begin = static_cast<std::size_t>(line.data() - m_bytes.data());
        indexRow(begin, begin + line.size());
    }
}

void TableText::addRow(std::string_view line) {
    line = line.substr(0, cutAtNul(line));
    if (m_bytes.size() + line.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("table text larger than 4 GiB");
    }
    const std::size_t begin = m_bytes.size();
    m_bytes.append(line);
    indexRow(begin, m_bytes.size());
}

void TableText::indexRow(std::size_t begin, std::size_t end) {
    forEachCell(m_bytes, begin, end, [&](std::size_t cellBegin, std::size_t cellEnd) {
        m_cells.push_back({static_cast<std::uint32_t>(cellBegin), static_cast<std::uint32_t>(cellEnd)});
    });
    m_rowStarts.push_back(static_cast<std::uint32_t>(m_cells.size()));
}

std::size_t TableText::rowCount() const {
    return m_rowStarts.size() - 1;
}

std::size_t TableText::cellCount(std::size_t row) const {
    if (row >= rowCount()) {
        return 0;
    }
    return m_rowStarts[row + 1] - m_rowStarts[row];
}

std::optional<std::string_view> TableText::cell(std::size_t column, std::size_t row) const {
    if (column >= cellCount(row)) {
        return std::nullopt;
    }
    const Cell& c = m_cells[m_rowStarts[row] + column];
    return std::string_view(m_bytes).substr(c.begin, c.end - c.begin);
}

std::vector<ColumnSpec> parseColumnSpec(std::string_view spec) {
    spec = spec.substr(0, cutAtNul(spec));
    std::vector<ColumnSpec> columns;
    std::size_t pos = 0;
    while (pos < spec.size()) {
        const std::size_t lf = spec.find('\n', pos);
        std::string_view line = spec.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        pos = lf == std::string_view::npos ? spec.size() : lf + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ColumnSpec column;
        const std::size_t eq = line.find('=');
        column.caption = std::string(line.substr(0, eq));
        if (eq != std::string_view::npos && eq + 1 < line.size()) {
            column.width = std::max(kMinColumnWidth, leadingInteger(line.substr(eq + 1)));
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

} // namespace phonarix::modules
