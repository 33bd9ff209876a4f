#include "rtf/reader_tables.h"

namespace phonarix::rtf {

bool TableTracker::rowDefinitionWord(Word word, std::int32_t n) {
    switch (word) {
    case Word::trowd:
        m_row = RowFormat{};
        m_borderTarget = false;
        return true;
    case Word::trleft:
        m_row.left = n;
        return true;
    case Word::cellx:
        if (m_row.cellRight.size() < kMaxCellsPerRow) {
            m_row.cellRight.push_back(n);
        }
        return true;
    case Word::cellOrRowBorder:
        m_borderTarget = true;
        return true;
    case Word::otherBorder:
        m_borderTarget = false;
        return true;
    case Word::borderStyle:
        if (m_borderTarget) {
            m_row.borders = true;
        }
        return true;
    default:
        return false;
    }
}

void TableTracker::closeTopTable() {
    if (m_tables.back().rowOpen) {
        m_sink.rowEnd(m_row);
    }
    m_tables.pop_back();
    m_sink.tableEnd();
}

void TableTracker::closeAll() {
    while (!m_tables.empty()) {
        closeTopTable();
    }
}

void TableTracker::enter(std::int32_t level) {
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

void TableTracker::openRow() {
    if (!m_tables.empty() && !m_tables.back().rowOpen) {
        m_sink.rowBegin(m_row);
        m_tables.back() = OpenTable{true, 0};
    }
}

void TableTracker::cellEnd(const ParaFormat& format) {
    enter(format.tableLevel);
    OpenTable& table = m_tables.back();
    if (table.cellsEnded + 1 < kMaxCellsPerRow) {
        ++table.cellsEnded;
        m_sink.cellEnd(format);
    } else {
        m_sink.paragraphEnd(format); // the row's last cell takes the rest of the row, a paragraph per cell
    }
}

bool TableTracker::rowEnd(std::int32_t level) {
    auto index = static_cast<std::size_t>(level);
    if (m_tables.size() < index || !m_tables[index - 1].rowOpen) {
        return false; // \row with no cell before it
    }
    while (m_tables.size() > index) {
        closeTopTable();
    }
    m_sink.rowEnd(m_row);
    m_tables.back().rowOpen = false;
    return true;
}

} // namespace phonarix::rtf
