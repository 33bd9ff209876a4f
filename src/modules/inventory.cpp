#include "modules/inventory.h"

#include "modules/file_read.h"
#include "modules/module_file.h"
#include "modules/table_text.h"

#include <array>

namespace phonarix::modules {

std::string InventoryRow::text() const {
    return name + kCellSeparator + kind + kCellSeparator + version;
}

InventoryRow inspectModule(const std::filesystem::path& file) {
    InventoryRow row;
    row.name = pathToUtf8(file.filename());
    OpenedFile opened = openRegularFile(file);
    switch (opened.status) {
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
    std::array<std::uint8_t, kHeaderSize> bytes{};
    const std::size_t got = opened.reader.read(bytes);
    const SignatureCheck header = checkSignature(std::span(bytes).first(got));
    if (!header.passed || !header.complete || opened.reader.failed()) {
        row.status = InventoryStatus::BadFile;
        row.kind = kBadFileText;
        return row;
    }
    row.status = InventoryStatus::Valid;
    row.kind = kindText(header.kind);
    row.version = versionText(header.version);
    row.versionBytes = header.version;
    return row;
}

std::string inventoryRow(const std::filesystem::path& file) {
    return inspectModule(file).text();
}

} // namespace phonarix::modules
