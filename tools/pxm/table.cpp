// pxm table: a payload read as table text, printed as one JSON array of rows (arrays of cells), UTF-8.
// Like the program's tables it keeps the first N cells of a row (--columns, default 4) and the first
// 100,000 rows.

#include "json_rows.h"
#include "verbs.h"

#include <charconv>

namespace phonarix::pxm {

namespace {

// The widest table the program shows.
constexpr std::size_t kDefaultColumns = 4;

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

    const std::string json =
        jsonRows(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()), columns);
    writeStdout(json);
    return 0;
}

} // namespace phonarix::pxm
