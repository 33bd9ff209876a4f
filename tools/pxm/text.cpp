// pxm text: a module's document as UTF-8 plain text (RTF read as the viewer reads it; other payloads
// decoded from Windows-1251).

#include "rtf/plain_text.h"
#include "verbs.h"

namespace phonarix::pxm {

int text(Args args) {
    const ParsedArgs parsed = parseArgs(args, {}, {});
    if (parsed.positionals.size() != 1) {
        throw UsageError("needs one FILE");
    }
    const Bytes payload = modulePayload(parsed.positionals[0]);
    writeStdout(rtf::rtfToPlainText(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size())));
    return 0;
}

} // namespace phonarix::pxm
