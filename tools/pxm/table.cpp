// pxm table: a payload read as table text, printed as one JSON array of rows (arrays of cells), UTF-8.
// Like the program's tables it keeps the first N cells of a row (--columns, default 4) and the first
// 100,000 rows.

#include "modules/table_text.h"
#include "text/cp1251.h"
#include "verbs.h"

#include <charconv>

namespace phonarix::pxm {

namespace {

// The widest table the program shows.
constexpr std::size_t kDefaultColumns = 4;

void appendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

int table(Args args) {
    const ParsedArgs parsed = parseArgs(args, {"--list"}, {"--columns"});
    if (parsed.positionals.size() != 1) {
        throw UsageError("needs one FILE");
    }
    std::size_t columns = kDefaultColumns;
    if (const auto value = parsed.value("--columns")) {
        const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), columns);
        if (error != std::errc() || end != value->data() + value->size()) {
            throw UsageError("--columns needs a number");
        }
    }
    const std::string_view file = parsed.positionals[0];
    const Bytes payload = parsed.has("--list") ? listPayload(file) : modulePayload(file);

    modules::TableText rows(columns);
    rows.load(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    std::string json = "[";
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        json += row == 0 ? "\n  [" : ",\n  [";
        for (std::size_t column = 0; column < rows.cellCount(row); ++column) {
            if (column > 0) {
                json += ", ";
            }
            appendJsonString(json, text::cp1251ToUtf8(*rows.cell(column, row)));
        }
        json += ']';
    }
    json += rows.rowCount() == 0 ? "]\n" : "\n]\n";
    writeStdout(json);
    return 0;
}

} // namespace phonarix::pxm
