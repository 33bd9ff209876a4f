// Table text, column specifications, version texts and the Windows-1251 conversions on arbitrary bytes.

#include "modules/module_file.h"
#include "modules/table_text.h"
#include "text/cp1251.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace phonarix::modules;
    using namespace phonarix::text;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TableText table(text.size() + 1, text.size() + 1); // room for every cell and row
    table.load(text);
    const std::vector<std::string_view> lines = splitLines(text);
    if (table.rowCount() != lines.size()) {
        std::abort();
    }
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        // The cells joined by "#" give the line back.
        std::string joined;
        for (std::size_t column = 0; column < table.cellCount(row); ++column) {
            joined += (column > 0 ? "#" : "");
            joined += *table.cell(column, row);
        }
        if (joined != lines[row] || table.cell(table.cellCount(row), row).has_value()) {
            std::abort();
        }
    }
    table.addRow(text);

    for (const ColumnSpec& column : parseColumnSpec(text)) {
        if (column.width < kMinColumnWidth) {
            std::abort();
        }
    }

    // A version that parses is one versionText() writes back as the same numbers.
    if (const auto version = parseVersion(text); version && parseVersion(versionText(*version)) != version) {
        std::abort();
    }

    const std::string utf8 = cp1251ToUtf8(text);
    const EncodeResult back = utf8ToCp1251(utf8);
    if (text.find('\x98') == std::string_view::npos && (back.failure || back.bytes != text)) {
        std::abort();
    }
    utf8ToCp1251(text); // arbitrary bytes as UTF-8
    return 0;
}
