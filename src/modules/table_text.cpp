#include "modules/table_text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace phonarix::modules {

namespace {

// Calls `emit(begin, end)` for each cell of text[begin, end) while it returns true.
template <typename Emit> void forEachCell(std::string_view text, std::size_t begin, std::size_t end, Emit emit) {
    const char* base = text.data();
    std::size_t cellBegin = begin;
    for (;;) {
        const void* hash = cellBegin == end ? nullptr : std::memchr(base + cellBegin, kCellSeparator, end - cellBegin);
        if (hash == nullptr) {
            emit(cellBegin, end);
            return;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hash) - base);
        if (!emit(cellBegin, at)) {
            return;
        }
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
    forEachLine(text, [&](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

std::vector<std::string_view> splitCells(std::string_view row) {
    std::vector<std::string_view> cells;
    forEachCell(row, 0, row.size(), [&](std::size_t begin, std::size_t end) {
        cells.push_back(row.substr(begin, end - begin));
        return true;
    });
    return cells;
}

TableText::TableText(std::size_t columns, std::size_t maxRows) : m_columns(columns), m_maxRows(maxRows) {}

void TableText::clear() {
    m_bytes.clear();
    m_cells.clear();
    m_rowStarts.assign(1, 0);
}

void TableText::load(std::string_view bytes) {
    TableText next(m_columns, m_maxRows);
    forEachLine(bytes, [&](std::string_view line) {
        next.appendRow(line);
        return !next.full();
    });
    *this = std::move(next);
}

void TableText::addRow(std::string_view line) {
    if (full()) {
        return;
    }
    const std::size_t bytes = m_bytes.size();
    const std::size_t cells = m_cells.size();
    const std::size_t rowStarts = m_rowStarts.size();
    try {
        appendRow(line.substr(0, cutAtNul(line)));
    } catch (...) {
        m_bytes.resize(bytes);
        m_cells.resize(cells);
        m_rowStarts.resize(rowStarts);
        throw;
    }
}

// Stores the first m_columns cells of `line` and only the bytes they span.
void TableText::appendRow(std::string_view line) {
    const std::size_t base = m_bytes.size();
    std::size_t keptEnd = 0;
    std::size_t kept = 0;
    forEachCell(line, 0, line.size(), [&](std::size_t begin, std::size_t end) {
        if (kept == m_columns) {
            return false;
        }
        if (base + end > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("table text larger than 4 GiB");
        }
        m_cells.push_back({static_cast<std::uint32_t>(base + begin), static_cast<std::uint32_t>(base + end)});
        keptEnd = end;
        ++kept;
        return true;
    });
    m_bytes.append(line.substr(0, keptEnd));
    m_rowStarts.push_back(static_cast<std::uint32_t>(m_cells.size()));
}

bool TableText::full() const {
    return rowCount() >= m_maxRows;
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
