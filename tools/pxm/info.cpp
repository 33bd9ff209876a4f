// pxm info: the local inventory's three cells for each FILE, TAB-separated, UTF-8.
// Files that are not valid modules still get their line; the exit status is then 1.

#include "modules/file_read.h"
#include "modules/inventory.h"
#include "verbs.h"

#include <iostream>

namespace phonarix::pxm {

int info(Args args) {
    const ParsedArgs parsed = parseArgs(args, {}, {});
    if (parsed.positionals.empty()) {
        throw UsageError("needs at least one FILE");
    }
    int status = 0;
    for (const std::string_view file : parsed.positionals) {
        const modules::InventoryRow row = modules::inspectModule(modules::pathFromUtf8(file));
        writeStdout(row.name + '\t' + row.kind + '\t' + row.version + '\n');
        if (row.status != modules::InventoryStatus::Valid) {
            std::cerr << "pxm: " << file << ": " << row.kind << '\n';
            status = 1;
        }
    }
    return status;
}

} // namespace phonarix::pxm
