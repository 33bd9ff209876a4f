// pxm remote: the update server's list (the one "Обновить список" shows), printed as JSON rows like pxm table --list.

#include "json_rows.h"
#include "modules/update_list.h"
#include "updater/update_list_fetch.h"
#include "updater/update_server.h"
#include "verbs.h"

namespace phonarix::pxm {

int remote(Args args) {
    const ParsedArgs parsed = parseArgs(args, {}, {"--server"});
    if (!parsed.positionals.empty()) {
        throw UsageError("takes no FILE");
    }
    const std::string server(parsed.value("--server").value_or(updater::updateServer()));
    const std::string url = updater::updateListUrl(server);
    const std::atomic<bool> goOn{false};
    const updater::UpdateListResult list = updater::fetchUpdateList(server, goOn);
    if (list.outcome != updater::TransferOutcome::Finished) {
        throw InputError(url, updater::describe(list.outcome));
    }
    if (!list.text) {
        throw InputError(url, "not an update list (it does not decode)");
    }
    writeStdout(jsonRows(*list.text, modules::kUpdateListColumns));
    return 0;
}

} // namespace phonarix::pxm
