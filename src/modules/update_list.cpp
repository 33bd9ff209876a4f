#include "modules/update_list.h"

#include "modules/table_text.h"

#include <array>

namespace phonarix::modules {

std::optional<std::string> formatUpdateLine(const UpdateEntry& entry) {
    const std::array<std::string_view, kUpdateListColumns> cells{entry.name, entry.kind, entry.version, entry.size};
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // A separator would shift the cells after it; a break or NUL would end the row or the whole text.
        if (cells[i].find_first_of(std::string_view("#\r\n\0", 4)) != std::string_view::npos) {
            return std::nullopt;
        }
        if (i > 0) {
            line += kCellSeparator;
        }
        line += cells[i];
    }
    line += "\r\n";
    return line;
}

std::vector<UpdateEntry> parseUpdateList(std::string_view text) {
    TableText table(kUpdateListColumns);
    table.load(text);
    std::vector<UpdateEntry> entries(table.rowCount());
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const auto cell = [&](std::size_t column) { return std::string(table.cell(column, row).value_or("")); };
        entries[row] = {cell(0), cell(1), cell(2), cell(3)};
    }
    return entries;
}

} // namespace phonarix::modules
