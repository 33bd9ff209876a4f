#include "modules/module_file.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace phonarix::modules {

namespace {
constexpr std::size_t kMaxFileSize = std::size_t{1} << 40;
}

SignatureCheck checkSignature(std::span<const std::uint8_t> file) {
    std::array<std::uint8_t, kHeaderSize> header{};
    std::copy_n(file.begin(), std::min(file.size(), kHeaderSize), header.begin());

    SignatureCheck check;
    check.passed = file.size() >= kSignatureSize && std::equal(kSignature.begin(), kSignature.end(), header.begin());
    check.kind = header[16];
    check.version = {header[17], header[18], header[19]};
    check.complete = file.size() >= kHeaderSize;
    return check;
}

std::optional<std::string_view> kindName(std::uint8_t kind) {
    switch (kind) {
    case 0:
        return "Модуль данных";
    case 1:
        return "Список CDA";
    case 2:
        return "FAQ (Вопросы и ответы)";
    case 3:
        return "Полезные ссылки";
    default:
        return std::nullopt;
    }
}

std::string kindText(std::uint8_t kind) {
    if (auto name = kindName(kind)) {
        return std::string(*name);
    }
    return std::to_string(kind);
}

std::string versionText(const std::array<std::uint8_t, 3>& version) {
    return std::to_string(version[0]) + '.' + std::to_string(version[1]) + '.' + std::to_string(version[2]);
}

std::optional<std::array<std::uint8_t, 3>> parseVersion(std::string_view text) {
    std::array<std::uint8_t, 3> version{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t part = 0; part < version.size(); ++part) {
        if (part > 0) {
            if (at == end || *at != '.') {
                return std::nullopt;
            }
            ++at;
        }
        unsigned number = 0;
        const auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc() || number > 255) {
            return std::nullopt;
        }
        version[part] = static_cast<std::uint8_t>(number);
        at = next;
    }
    if (at != end) {
        return std::nullopt;
    }
    return version;
}

std::array<std::uint8_t, kHeaderSize> makeHeader(std::uint8_t kind, const std::array<std::uint8_t, 3>& version) {
    std::array<std::uint8_t, kHeaderSize> header{};
    std::copy(kSignature.begin(), kSignature.end(), header.begin());
    header[16] = kind;
    std::copy(version.begin(), version.end(), header.begin() + 17);
    return header;
}

std::vector<std::uint8_t> makeModuleFile(std::uint8_t kind, const std::array<std::uint8_t, 3>& version,
                                         std::span<const std::uint8_t> stream) {
    const auto header = makeHeader(kind, version);
    if (stream.size() > kMaxFileSize) {
        throw std::length_error("module file too large");
    }
    std::vector<std::uint8_t> file(stream.size() + kHeaderSize);
    std::copy(header.begin(), header.end(), file.data());
    std::copy(stream.begin(), stream.end(), file.data() + kHeaderSize);
    return file;
}

} // namespace phonarix::modules
