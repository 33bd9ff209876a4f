// pxm updates: the update list for the module files in DIR (what a publisher serves as updates.pxm):
// a bare LZMA stream of Windows-1251 lines "name#kind name#version#size in bytes", CR LF ended,
// one per valid module file, in name order.

#include "modules/file_read.h"
#include "modules/inventory.h"
#include "modules/lzma_decoder.h"
#include "modules/table_text.h"
#include "text/cp1251.h"
#include "verbs.h"

#include <algorithm>

namespace phonarix::pxm {

namespace fs = std::filesystem;

int updates(Args args) {
    const ParsedArgs parsed = parseArgs(args, {}, {});
    if (parsed.positionals.size() != 1) {
        throw UsageError("needs one DIR");
    }
    const std::string_view dir = parsed.positionals[0];
    std::error_code error;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(modules::pathFromUtf8(dir), error)) {
        if (entry.is_regular_file(error)) {
            files.push_back(entry.path());
        }
    }
    if (error) {
        throw InputError(dir, "cannot list the folder");
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().u8string() < b.filename().u8string(); });

    std::string list;
    for (const fs::path& file : files) {
        const modules::InventoryRow row = modules::inspectModule(file);
        if (row.status != modules::InventoryStatus::Valid) {
            continue;
        }
        // The list has no escaping: such a name would split its row or start another.
        if (row.name.find_first_of("#\r\n") != std::string::npos) {
            throw InputError(modules::pathToUtf8(file), "name holds \"#\", CR or LF, which the list cannot carry");
        }
        const std::uintmax_t size = fs::file_size(file, error);
        if (error) {
            throw InputError(modules::pathToUtf8(file), "cannot read the file");
        }
        const std::string line = row.name + modules::kCellSeparator + row.kind + modules::kCellSeparator + row.version +
                                 modules::kCellSeparator + std::to_string(size);
        const text::EncodeResult encoded = text::utf8ToCp1251(line);
        if (encoded.failure) {
            throw InputError(modules::pathToUtf8(file), "name has no Windows-1251 form");
        }
        list += encoded.bytes + "\r\n";
    }
    writeStdout(modules::encodeLzmaAlone(std::span(reinterpret_cast<const std::uint8_t*>(list.data()), list.size())));
    return 0;
}

} // namespace phonarix::pxm
