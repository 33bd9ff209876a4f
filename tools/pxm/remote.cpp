// pxm remote: the update server's list (the one "Обновить список" shows), printed as JSON rows like pxm table --list.

#include "json_rows.h"
#include "modules/update_list.h"
#include "remote_list.h"
#include "verbs.h"

namespace phonarix::pxm {

int remote(Args args) {
    const ParsedArgs parsed = parseArgs(args, {}, {"--server"});
    if (!parsed.positionals.empty()) {
        throw UsageError("takes no FILE");
    }
    writeStdout(jsonRows(fetchRemoteList(parsed), modules::kUpdateListColumns));
    return 0;
}

} // namespace phonarix::pxm
