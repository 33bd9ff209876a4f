#pragma once

// Whole-file reads for the loader, the inventory and pxm.
//
// A file is read only when a regular file exists at the path at the moment of the check; a folder
// or a missing path is Missing. If the open then fails because the path is gone, the file vanished
// in between (the caller shows its own message for that); any other open or read failure is
// Unreadable. Paths are UTF-8 text, relative to the working directory unless absolute.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace phonarix::modules {

enum class ReadStatus { Ok, Missing, Vanished, Unreadable };

struct FileBytes {
    ReadStatus status = ReadStatus::Missing;
    std::vector<std::uint8_t> bytes; // the whole file when status is Ok
};

FileBytes readRegularFile(const std::filesystem::path& path);

// A path from UTF-8 text, on every platform.
std::filesystem::path pathFromUtf8(std::string_view utf8);

// A path's UTF-8 text, on every platform.
std::string pathToUtf8(const std::filesystem::path& path);

} // namespace phonarix::modules
