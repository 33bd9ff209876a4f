#include "updater/module_install.h"

#include "modules/lzma_decoder.h"
#include "modules/module_loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace phonarix::updater {

namespace {

constexpr int kCreateAttempts = 8;

std::string randomTag() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::uint64_t value = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    std::string tag;
    for (int i = 0; i < 12; ++i, value >>= 4)
        tag += kHex[value & 0xF];
    return tag;
}

// A rename is durable once the folder's entry is on disk.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string_view describe(InstallOutcome outcome) {
    switch (outcome) {
    case InstallOutcome::Installed:
        return "installed";
    case InstallOutcome::WriteFailed:
        return "cannot write the file";
    case InstallOutcome::NotAModule:
        return "not a module file";
    case InstallOutcome::BadPayload:
        return "the module does not decode";
    case InstallOutcome::TooLarge:
        return "the module is too large";
    case InstallOutcome::RenameFailed:
        return "cannot replace the module";
    case InstallOutcome::Cancelled:
        return "cancelled";
    }
    return "unknown";
}

ModuleStaging::ModuleStaging(std::filesystem::path folder, std::string name)
    : m_folder(std::move(folder)), m_name(std::move(name)) {
    for (int attempt = 0; attempt < kCreateAttempts && m_fd < 0; ++attempt) {
        std::filesystem::path candidate = m_folder / ("." + m_name + "." + randomTag() + ".part");
        m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd >= 0)
            m_staging = std::move(candidate);
        else if (errno != EEXIST)
            break;
    }
}

ModuleStaging::~ModuleStaging() {
    closeFile();
    if (!m_staging.empty() && !m_installed)
        ::unlink(m_staging.c_str());
}

bool ModuleStaging::write(std::span<const std::uint8_t> bytes) {
    if (m_fd < 0 || m_failed)
        return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_failed = true;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool ModuleStaging::closeFile() {
    if (m_fd < 0)
        return false;
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    return synced && closed;
}

InstallOutcome ModuleStaging::install(const std::atomic<bool>* cancel) {
    if (m_fd < 0 || m_failed || !closeFile())
        return InstallOutcome::WriteFailed;

    modules::OpenedModule module = modules::openModule(m_staging.string());
    if (module.outcome != modules::OpenOutcome::Ready)
        return InstallOutcome::NotAModule;
    const modules::DecodeResult trial = modules::decodeModule(module, cancel);
    if (trial.cancelled)
        return InstallOutcome::Cancelled;
    if (trial.error == modules::DecodeError::TooLarge)
        return InstallOutcome::TooLarge;
    if (!trial.ok())
        return InstallOutcome::BadPayload;
    module = {};

    if (std::rename(m_staging.c_str(), targetPath().c_str()) != 0)
        return InstallOutcome::RenameFailed;
    m_installed = true;
    syncFolder(m_folder);
    return InstallOutcome::Installed;
}

} // namespace phonarix::updater
