#pragma once

// Inside the RTF reader: the tables open around the current paragraph, and the row definition in force
// (\trowd ... \cellx). Tells the sink where tables, rows and cells begin and end. Not for use outside src/rtf.

#include "rtf/control_words.h"
#include "rtf/reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace phonarix::rtf {

class TableTracker {
public:
    explicit TableTracker(Sink& sink) : m_sink(sink) {}

    // A row definition word (\trowd, \trleftN, \cellxN, borders); false for any other word.
    bool rowDefinitionWord(Word word, std::int32_t n);

    // Opens or closes tables until `level` are open, with a row open in the innermost.
    void enter(std::int32_t level);
    // Closes the cell of the paragraph with `format` (its tableLevel at least 1).
    void cellEnd(const ParaFormat& format);
    // Closes the open row of the table at `level` and every table inside it; false when that table has no
    // open row.
    bool rowEnd(std::int32_t level);
    void closeAll();

private:
    struct OpenTable {
        bool rowOpen = false;
        std::size_t cellsEnded = 0; // cells of the open row closed so far
    };

    void openRow();
    void closeTopTable();

    Sink& m_sink;
    std::vector<OpenTable> m_tables;
    RowFormat m_row;
    bool m_borderTarget = false; // the last border keyword named a cell or row border
};

} // namespace phonarix::rtf
