#include "modules/file_read.h"

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

namespace phonarix::modules {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

FileBytes readRegularFile(const std::filesystem::path& path) {
    FileBytes result;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        result.status = ReadStatus::Missing;
        return result;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "rb"));
    if (!file) {
        result.status = std::filesystem::exists(path, error) ? ReadStatus::Unreadable : ReadStatus::Vanished;
        return result;
    }
    // The size is only a hint: the file may change while it is read.
    const auto hint = std::filesystem::file_size(path, error);
    std::vector<std::uint8_t>& bytes = result.bytes;
    bytes.resize(error ? 0 : static_cast<std::size_t>(hint) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            bytes.resize(bytes.empty() ? 4096 : bytes.size() * 2);
        }
        const std::size_t got = std::fread(bytes.data() + used, 1, bytes.size() - used, file.get());
        used += got;
        if (got == 0) {
            break;
        }
    }
    if (std::ferror(file.get()) != 0) {
        result.status = ReadStatus::Unreadable;
        result.bytes.clear();
        return result;
    }
    bytes.resize(used);
    result.status = ReadStatus::Ok;
    return result;
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string pathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace phonarix::modules
