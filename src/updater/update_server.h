#pragma once

// Where the updater looks: the update server's address and the URLs under it.
//
// The address is "scheme://host[:port]" without a trailing slash. It is fixed at build time (the CMake cache
// variable PHONARIX_UPDATE_SERVER) and overridden at run time by the environment variable of the same name when
// that is set and not empty (mirrors, tests). Names go into URLs character for character, without encoding.

#include <string>
#include <string_view>

namespace phonarix::updater {

inline constexpr std::string_view kUpdatePath = "/phonarix/upd/";
inline constexpr std::string_view kUpdateListName = "updates.pxm";

std::string updateServer();
std::string updateListUrl(std::string_view server);
std::string moduleUrl(std::string_view server, std::string_view name);

// A name that may be fetched and written into files/: ASCII letters, digits, ".", "_" and "-", not starting with
// ".", ending in ".pxm", at most 255 bytes.
bool isBareModuleName(std::string_view name);

} // namespace phonarix::updater
