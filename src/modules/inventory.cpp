#include "modules/inventory.h"

#include "modules/file_read.h"
#include "modules/module_file.h"
#include "modules/table_text.h"

namespace phonarix::modules {

std::string InventoryRow::text() const {
    return name + kCellSeparator + kind + kCellSeparator + version;
}

InventoryRow inspectModule(const std::filesystem::path& file) {
    InventoryRow row;
    row.name = pathToUtf8(file.filename());
    const FileBytes read = readRegularFile(file);
    switch (read.status) {
    case ReadStatus::Missing:
        row.status = InventoryStatus::NotFound;
        row.kind = kNotFoundText;
        return row;
    case ReadStatus::Vanished:
        row.status = InventoryStatus::Vanished;
        row.kind = kNotFoundText;
        return row;
    case ReadStatus::Unreadable:
        row.status = InventoryStatus::BadFile;
        row.kind = kBadFileText;
        return row;
    case ReadStatus::Ok:
        break;
    }
    const SignatureCheck header = checkSignature(read.bytes);
    if (!header.passed || !header.complete) {
        row.status = InventoryStatus::BadFile;
        row.kind = kBadFileText;
        return row;
    }
    row.status = InventoryStatus::Valid;
    row.kind = kindText(header.kind);
    row.version = versionText(header.version);
    return row;
}

std::string inventoryRow(const std::filesystem::path& file) {
    return inspectModule(file).text();
}

} // namespace phonarix::modules
