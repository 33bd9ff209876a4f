#pragma once

// The update server's list as pxm remote and pxm outdated read it: --server URL, else the program's own server.

#include "cli.h"

#include <string>

namespace phonarix::pxm {

// The decoded Windows-1251 table text; InputError when the transfer fails or the body does not decode.
std::string fetchRemoteList(const ParsedArgs& parsed);

} // namespace phonarix::pxm
