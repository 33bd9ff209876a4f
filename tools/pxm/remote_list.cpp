#include "remote_list.h"

#include "updater/update_list_fetch.h"
#include "updater/update_server.h"

namespace phonarix::pxm {

std::string fetchRemoteList(const ParsedArgs& parsed) {
    const std::string server(parsed.value("--server").value_or(updater::updateServer()));
    const std::string url = updater::updateListUrl(server);
    const std::atomic<bool> goOn{false};
    updater::UpdateListResult list = updater::fetchUpdateList(server, goOn);
    if (list.outcome != updater::TransferOutcome::Finished) {
        throw InputError(url, updater::describe(list.outcome));
    }
    if (!list.text) {
        throw InputError(url, "not an update list (it does not decode)");
    }
    return std::move(*list.text);
}

} // namespace phonarix::pxm
