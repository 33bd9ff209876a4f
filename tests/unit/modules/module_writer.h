#pragma once

// Test fixtures built in code: module files, LZMA streams, and a scratch working directory.

#include "modules/lzma_decoder.h"
#include "modules/module_file.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace phonarix::modules::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline std::string textOf(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A module file: header + `stream` (an LZMA alone stream, or any bytes).
inline Bytes moduleWithStream(std::span<const std::uint8_t> stream, std::uint8_t kind = 0,
                              std::array<std::uint8_t, 3> version = {1, 0, 0}) {
    return makeModuleFile(kind, version, stream);
}

inline Bytes moduleWithPayload(std::string_view payload, std::uint8_t kind = 0,
                               std::array<std::uint8_t, 3> version = {1, 0, 0}) {
    return moduleWithStream(encodeLzmaAlone(bytesOf(payload)), kind, version);
}

inline void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes a fresh temporary folder the working directory for the fixture's lifetime.
class ScratchDir {
public:
    ScratchDir() {
        m_previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "phonarix-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        std::filesystem::current_path(m_path);
    }
    ~ScratchDir() {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

} // namespace phonarix::modules::testing
