#include "modules/module_loader.h"

#include "modules/file_read.h"
#include "modules/lzma_decoder.h"

#include <algorithm>

namespace phonarix::modules {

std::span<const std::uint8_t> OpenedModule::payloadInput() const {
    const std::span<const std::uint8_t> all(file);
    return all.subspan(std::min(all.size(), kHeaderSize));
}

OpenedModule openModule(std::string_view path) {
    OpenedModule opened;
    FileBytes read = readRegularFile(pathFromUtf8(path));
    switch (read.status) {
    case ReadStatus::Missing:
        opened.outcome = OpenOutcome::Missing;
        return opened;
    case ReadStatus::Vanished:
        opened.outcome = OpenOutcome::Vanished;
        return opened;
    case ReadStatus::Unreadable:
        opened.outcome = OpenOutcome::NotOriginal;
        return opened;
    case ReadStatus::Ok:
        break;
    }
    opened.file = std::move(read.bytes);
    opened.header = checkSignature(opened.file);
    opened.outcome = opened.header.passed ? OpenOutcome::Ready : OpenOutcome::NotOriginal;
    return opened;
}

std::optional<std::string_view> failureText(OpenOutcome outcome) {
    switch (outcome) {
    case OpenOutcome::Missing:
        return kMissingFileText;
    case OpenOutcome::NotOriginal:
        return kNotOriginalText;
    case OpenOutcome::Ready:
    case OpenOutcome::Vanished:
        break;
    }
    return std::nullopt;
}

std::string expandPathPattern(std::string_view pattern, std::string_view name) {
    std::string path;
    path.reserve(pattern.size() + name.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == '1') {
                path += name;
                ++i;
                continue;
            }
            if (pattern[i + 1] == '%') {
                path += '%';
                ++i;
                continue;
            }
        }
        path += pattern[i];
    }
    return path;
}

ModuleLoader::ModuleLoader(std::string pathPattern, LoaderCallbacks callbacks)
    : m_pattern(std::move(pathPattern)), m_callbacks(std::move(callbacks)) {}

ModuleLoader::~ModuleLoader() {
    m_cancel.store(true);
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void ModuleLoader::load(std::string_view name) {
    m_currentPath = expandPathPattern(m_pattern, name);
    OpenedModule opened = openModule(m_currentPath);
    if (opened.outcome == OpenOutcome::Vanished) {
        if (m_callbacks.vanished) {
            m_callbacks.vanished(m_currentPath);
        }
        return;
    }
    if (auto text = failureText(opened.outcome)) {
        if (m_callbacks.failure) {
            m_callbacks.failure(*text);
        }
        return;
    }
    if (m_busy.load()) {
        return; // the running decode keeps its input; this request ends without an outcome
    }
    if (m_worker.joinable()) {
        m_worker.join(); // finished: busy is cleared as its last step
    }
    m_busy.store(true);
    try {
        m_worker = std::thread([this, input = std::move(opened)] {
            decode(input.payloadInput());
            m_busy.store(false);
        });
    } catch (...) {
        m_busy.store(false);
        throw;
    }
}

void ModuleLoader::decode(std::span<const std::uint8_t> input) {
    const DecodeResult decoded = decodeLzmaAlone(input, &m_cancel);
    if (decoded.ok() && !m_cancel.load() && m_callbacks.result) {
        m_callbacks.result(decoded.payload);
    }
}

bool ModuleLoader::busy() const {
    return m_busy.load();
}

const std::string& ModuleLoader::currentPath() const {
    return m_currentPath;
}

std::unique_ptr<ModuleLoader> makeFaqLoader(LoaderCallbacks callbacks) {
    return std::make_unique<ModuleLoader>(std::string(kFaqPath), std::move(callbacks));
}

std::unique_ptr<ModuleLoader> makeLinksLoader(LoaderCallbacks callbacks) {
    return std::make_unique<ModuleLoader>(std::string(kLinksPath), std::move(callbacks));
}

std::unique_ptr<ModuleLoader> makeCdaLoader(LoaderCallbacks callbacks) {
    return std::make_unique<ModuleLoader>(std::string(kCdaPath), std::move(callbacks));
}

std::unique_ptr<ModuleLoader> makeNamedLoader(LoaderCallbacks callbacks) {
    return std::make_unique<ModuleLoader>(std::string(kNamedPattern), std::move(callbacks));
}

} // namespace phonarix::modules
