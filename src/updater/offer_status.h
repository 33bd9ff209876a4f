#pragma once

// How each module the update server offers stands against the copy of the same name in the local module folder:
//
//   Newer       the local copy is a module of a lower version
//   Same        the local copy is a module of the offered version
//   Older       the local copy is a module of a higher version
//   Absent      no regular file by that name (missing, or a folder)
//   Unreadable  a file that is no module (bad signature, too short, unreadable)
//   Unknown     a local module, but the offered version is not A.B.C (parseVersion in modules/module_file.h); or
//               a name that is not a bare module name, which the program never fetches and so never looks up
//
// The local version is the local copy's when it is a module, and nothing otherwise.
//
// Versions compare as numbers. The offered version is free text in the list; one that does not parse is never
// taken for newer. Only the 20 header bytes of each local file are read.
//
// Threads: runs on the caller's thread; the window runs it on its refresh worker, never on the GUI thread.

#include "modules/update_list.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace phonarix::updater {

enum class OfferStatus { Newer, Same, Older, Absent, Unreadable, Unknown };

// "newer", "same", "older", "absent", "unreadable", "unknown".
std::string_view statusName(OfferStatus status);

struct OfferComparison {
    OfferStatus status = OfferStatus::Unknown;
    std::optional<std::array<std::uint8_t, 3>> localVersion;
};

OfferComparison compareOffer(const modules::UpdateEntry& offered, const std::filesystem::path& folder);

// One comparison per entry, in order; fewer once `cancel` is set.
std::vector<OfferComparison> compareOffers(std::span<const modules::UpdateEntry> offered,
                                           const std::filesystem::path& folder, const std::atomic<bool>& cancel);

} // namespace phonarix::updater
