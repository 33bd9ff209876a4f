#pragma once

// One row of the local module inventory: what a module file in files/ is.
//
//   status     name        kind                      version
//   Valid      base name   kind name (or its number)  "A.B.C"
//   NotFound   base name   "Not found"                ""     (missing path or a folder)
//   BadFile    base name   "Bad file"                 ""     (signature fails, shorter than 20 bytes, unreadable)
//   Vanished   base name   "Not found"                ""     (gone between the existence check and the open;
//                                                             the updater shows "File stream Error" and skips it)
//
// Texts are UTF-8. Reads the 20 header bytes only; runs on the caller's thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace phonarix::modules {

inline constexpr std::string_view kNotFoundText = "Not found";
inline constexpr std::string_view kBadFileText = "Bad file";

enum class InventoryStatus { Valid, NotFound, BadFile, Vanished };

struct InventoryRow {
    InventoryStatus status = InventoryStatus::NotFound;
    std::string name;
    std::string kind;
    std::string version;
    std::array<std::uint8_t, 3> versionBytes{}; // what `version` shows, when Valid

    // "name#kind#version", the table text of the row.
    std::string text() const;
};

InventoryRow inspectModule(const std::filesystem::path& file);

// inspectModule(file).text()
std::string inventoryRow(const std::filesystem::path& file);

} // namespace phonarix::modules
