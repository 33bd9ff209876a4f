#include "cli.h"

#include "modules/file_read.h"
#include "modules/lzma_decoder.h"
#include "modules/module_loader.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>

namespace phonarix::pxm {

namespace fs = std::filesystem;
using modules::pathFromUtf8;

InputError::InputError(std::string_view file, std::string_view problem)
    : std::runtime_error(std::string(file) + ": " + std::string(problem)) {}

bool ParsedArgs::has(std::string_view flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::optional<std::string_view> ParsedArgs::value(std::string_view option) const {
    for (const auto& [name, value] : options) {
        if (name == option) {
            return value;
        }
    }
    return std::nullopt;
}

ParsedArgs parseArgs(Args args, std::initializer_list<std::string_view> flags,
                     std::initializer_list<std::string_view> options) {
    ParsedArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg.size() < 2 || arg.substr(0, 2) != "--") {
            parsed.positionals.push_back(arg);
        } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
            parsed.flags.push_back(arg);
        } else if (std::find(options.begin(), options.end(), arg) != options.end()) {
            if (i + 1 == args.size()) {
                throw UsageError(std::string(arg) + " needs a value");
            }
            parsed.options.emplace_back(arg, args[++i]);
        } else {
            throw UsageError("unknown option " + std::string(arg));
        }
    }
    return parsed;
}

Bytes readInput(std::string_view path) {
    if (path == "-") {
        std::cin.unsetf(std::ios::skipws);
        Bytes bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        if (std::cin.bad()) {
            throw InputError("-", "cannot read standard input");
        }
        return bytes;
    }
    modules::FileBytes read = modules::readRegularFile(pathFromUtf8(path));
    switch (read.status) {
    case modules::ReadStatus::Ok:
        return std::move(read.bytes);
    case modules::ReadStatus::Missing:
    case modules::ReadStatus::Vanished:
        throw InputError(path, "no such file");
    case modules::ReadStatus::Unreadable:
        break;
    }
    throw InputError(path, "cannot read the file");
}

void writeFileAtomically(std::string_view path, std::span<const std::uint8_t> bytes) {
    const fs::path target = pathFromUtf8(path);
    std::random_device random;
    std::string temporaryName = target.filename().string();
    temporaryName.insert(0, 1, '.');
    temporaryName.append(".tmp").append(std::to_string(random()));
    const fs::path temporary = target.parent_path() / temporaryName;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw InputError(path, "cannot write the file");
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        throw InputError(path, "cannot write the file");
    }
}

void writeStdout(std::span<const std::uint8_t> bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        throw InputError("-", "cannot write standard output");
    }
}

void writeStdout(std::string_view text) {
    writeStdout(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

namespace {

Bytes decoded(std::string_view path, modules::DecodeResult result) {
    if (!result.ok()) {
        throw InputError(path, modules::decodeErrorText(*result.error));
    }
    return std::move(result.payload);
}

} // namespace

Bytes modulePayload(std::string_view path) {
    modules::OpenedModule opened = modules::openModule(path);
    if (opened.outcome == modules::OpenOutcome::Vanished) {
        throw InputError(path, modules::kMissingFileText);
    }
    if (auto text = modules::failureText(opened.outcome)) {
        throw InputError(path, *text);
    }
    return decoded(path, modules::decodeModule(opened));
}

Bytes listPayload(std::string_view path) {
    modules::OpenedFile opened = modules::openRegularFile(pathFromUtf8(path));
    switch (opened.status) {
    case modules::ReadStatus::Ok:
        return decoded(path, modules::decodeLzmaAlone(
                                 [&opened](std::span<std::uint8_t> into) { return opened.reader.read(into); }));
    case modules::ReadStatus::Missing:
    case modules::ReadStatus::Vanished:
        throw InputError(path, modules::kMissingFileText);
    case modules::ReadStatus::Unreadable:
        break;
    }
    throw InputError(path, "cannot read the file");
}

} // namespace phonarix::pxm
