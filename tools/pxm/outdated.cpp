// pxm outdated: each module of the update server's list against the copy in DIR (updater/offer_status.h), as one
// JSON array of objects in list order:
//   {"name": "faq.pxm", "offered_version": "1.0.10", "local_version": "1.0.9", "status": "newer"}
// local_version is null when DIR holds no module by that name. Exit statuses as pxm remote.

#include "json_rows.h"
#include "modules/file_read.h"
#include "modules/module_file.h"
#include "remote_list.h"
#include "text/cp1251.h"
#include "updater/offer_status.h"
#include "verbs.h"

namespace phonarix::pxm {

int outdated(Args args) {
    const ParsedArgs parsed = parseArgs(args, {}, {"--server", "--files"});
    if (!parsed.positionals.empty()) {
        throw UsageError("takes no FILE");
    }
    const std::filesystem::path folder = modules::pathFromUtf8(parsed.value("--files").value_or("files"));
    const std::vector<modules::UpdateEntry> offered = modules::parseUpdateList(fetchRemoteList(parsed));
    const std::atomic<bool> goOn{false};
    const std::vector<updater::OfferComparison> comparisons = updater::compareOffers(offered, folder, goOn);

    std::string json = "[";
    for (std::size_t i = 0; i < offered.size(); ++i) {
        json += i == 0 ? "\n  {\"name\": " : ",\n  {\"name\": ";
        appendJsonString(json, text::cp1251ToUtf8(offered[i].name));
        json += ", \"offered_version\": ";
        appendJsonString(json, text::cp1251ToUtf8(offered[i].version));
        json += ", \"local_version\": ";
        if (const auto& local = comparisons[i].localVersion) {
            appendJsonString(json, modules::versionText(*local));
        } else {
            json += "null";
        }
        json += ", \"status\": ";
        appendJsonString(json, updater::statusName(comparisons[i].status));
        json += '}';
    }
    json += offered.empty() ? "]\n" : "\n]\n";
    writeStdout(json);
    return 0;
}

} // namespace phonarix::pxm
