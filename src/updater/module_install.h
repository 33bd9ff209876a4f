#pragma once

// Installing a downloaded module without ever writing the module in place.
//
// The body goes into a staging file ".<name>.<random>.part" in the target folder, created exclusively (a name
// that does not end in ".pxm", so neither the loaders nor the inventory ever read it). install() syncs it, checks
// the module signature, decodes the whole payload as a trial (within the payload cap), renames it over
// <folder>/<name> in one step (a symbolic link there is replaced, never followed) and syncs the folder. Until
// then, and whenever a step fails, the old module stays exactly as it was; the staging file is removed by the
// destructor unless it was installed.
//
// Threads: one thread at a time; made for the download's worker.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace phonarix::updater {

enum class InstallOutcome { Installed, WriteFailed, NotAModule, BadPayload, TooLarge, RenameFailed, Cancelled };

std::string_view describe(InstallOutcome outcome);

class ModuleStaging {
public:
    // Creates the staging file for `name` (a bare module name) in `folder`; see ok().
    ModuleStaging(std::filesystem::path folder, std::string name);
    ~ModuleStaging();
    ModuleStaging(const ModuleStaging&) = delete;
    ModuleStaging& operator=(const ModuleStaging&) = delete;

    // The staging file exists and is open for writing.
    bool ok() const { return m_fd >= 0; }
    const std::filesystem::path& stagingPath() const { return m_staging; }
    std::filesystem::path targetPath() const { return m_folder / m_name; }

    // Appends bytes; false when they could not all be written.
    bool write(std::span<const std::uint8_t> bytes);
    // Verifies the staged file and moves it into place; see the header comment.
    InstallOutcome install(const std::atomic<bool>* cancel = nullptr);

private:
    bool closeFile();

    std::filesystem::path m_folder;
    std::string m_name;
    std::filesystem::path m_staging;
    int m_fd = -1;
    bool m_failed = false;
    bool m_installed = false;
};

} // namespace phonarix::updater
