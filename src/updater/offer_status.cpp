#include "updater/offer_status.h"

#include "modules/inventory.h"
#include "modules/module_file.h"
#include "updater/update_server.h"

namespace phonarix::updater {

std::string_view statusName(OfferStatus status) {
    switch (status) {
    case OfferStatus::Newer:
        return "newer";
    case OfferStatus::Same:
        return "same";
    case OfferStatus::Older:
        return "older";
    case OfferStatus::Absent:
        return "absent";
    case OfferStatus::Unreadable:
        return "unreadable";
    case OfferStatus::Unknown:
        break;
    }
    return "unknown";
}

OfferComparison compareOffer(const modules::UpdateEntry& offered, const std::filesystem::path& folder) {
    OfferComparison comparison;
    // A name with a folder part would look outside the folder, and the download skips it anyway.
    if (!isBareModuleName(offered.name)) {
        return comparison;
    }
    const modules::InventoryRow local = modules::inspectModule(folder / offered.name);
    switch (local.status) {
    case modules::InventoryStatus::NotFound:
    case modules::InventoryStatus::Vanished:
        comparison.status = OfferStatus::Absent;
        return comparison;
    case modules::InventoryStatus::BadFile:
        comparison.status = OfferStatus::Unreadable;
        return comparison;
    case modules::InventoryStatus::Valid:
        break;
    }
    comparison.localVersion = local.versionBytes;
    const auto version = modules::parseVersion(offered.version);
    if (!version) {
        return comparison;
    }
    if (*version > local.versionBytes) {
        comparison.status = OfferStatus::Newer;
    } else if (*version < local.versionBytes) {
        comparison.status = OfferStatus::Older;
    } else {
        comparison.status = OfferStatus::Same;
    }
    return comparison;
}

std::vector<OfferComparison> compareOffers(std::span<const modules::UpdateEntry> offered,
                                           const std::filesystem::path& folder, const std::atomic<bool>& cancel) {
    std::vector<OfferComparison> comparisons;
    comparisons.reserve(offered.size());
    for (const modules::UpdateEntry& entry : offered) {
        if (cancel.load()) {
            break;
        }
        comparisons.push_back(compareOffer(entry, folder));
    }
    return comparisons;
}

} // namespace phonarix::updater
