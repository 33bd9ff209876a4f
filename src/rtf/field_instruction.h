#pragma once

// The instruction of an RTF field ({\*\fldinst ...}), as far as the reader acts on it: HYPERLINK fields become
// links. Pure; safe to call from any thread.

#include <string>
#include <string_view>

namespace phonarix::rtf {

// The target of a HYPERLINK field instruction (the command in any case): its first argument that is not a
// switch, with "#bookmark" appended from \l. Arguments may be quoted; "\\" inside quotes is one backslash.
// The values of \o and \t are not targets. Empty when the instruction is not a hyperlink.
std::string hyperlinkTarget(std::string_view instruction);

} // namespace phonarix::rtf
