// pxm unpack: a module's payload bytes as stored, to OUTPUT or stdout.

#include "verbs.h"

namespace phonarix::pxm {

int unpack(Args args) {
    const ParsedArgs parsed = parseArgs(args, {}, {});
    if (parsed.positionals.empty() || parsed.positionals.size() > 2) {
        throw UsageError("needs FILE and at most one OUTPUT");
    }
    const Bytes payload = modulePayload(parsed.positionals[0]);
    if (parsed.positionals.size() == 2) {
        writeFileAtomically(parsed.positionals[1], payload);
    } else {
        writeStdout(payload);
    }
    return 0;
}

} // namespace phonarix::pxm
