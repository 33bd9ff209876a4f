#include "modules/file_read.h"

#include <sys/stat.h>

#include <string>
#include <system_error>

namespace phonarix::modules {

FileReader::FileReader(std::FILE* file) : m_file(file) {
    struct stat info {};
    if (m_file && ::fstat(::fileno(m_file.get()), &info) == 0) {
        m_size = static_cast<std::uint64_t>(info.st_size);
    }
}

std::size_t FileReader::read(std::span<std::uint8_t> into) {
    if (!m_file) {
        return 0;
    }
    std::size_t used = 0;
    while (used < into.size()) {
        const std::size_t got = std::fread(into.data() + used, 1, into.size() - used, m_file.get());
        used += got;
        if (got == 0) {
            break;
        }
    }
    return used;
}

bool FileReader::failed() const {
    return m_file && std::ferror(m_file.get()) != 0;
}

OpenedFile openRegularFile(const std::filesystem::path& path) {
    OpenedFile result;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        result.status = ReadStatus::Missing;
        return result;
    }
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) {
        result.status = std::filesystem::exists(path, error) ? ReadStatus::Unreadable : ReadStatus::Vanished;
        return result;
    }
    result.reader = FileReader(file);
    result.status = ReadStatus::Ok;
    return result;
}

FileBytes readRegularFile(const std::filesystem::path& path) {
    OpenedFile opened = openRegularFile(path);
    FileBytes result;
    result.status = opened.status;
    if (opened.status != ReadStatus::Ok) {
        return result;
    }
    // The size is only a hint: the file may change while it is read.
    std::vector<std::uint8_t>& bytes = result.bytes;
    bytes.resize(static_cast<std::size_t>(opened.reader.size()) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        const std::size_t got = opened.reader.read(std::span(bytes).subspan(used));
        used += got;
        if (used < bytes.size()) {
            break;
        }
    }
    if (opened.reader.failed()) {
        result.status = ReadStatus::Unreadable;
        result.bytes.clear();
        return result;
    }
    bytes.resize(used);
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
