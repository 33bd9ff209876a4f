#pragma once

// Update list: the module files an update server offers (served as updates.pxm).
//
// On the wire: a bare LZMA alone stream (lzma_decoder.h) with no module header, starting at byte 0. Inside:
// Windows-1251 table text (table_text.h), one offered module per line, CR LF ended:
//
//   name#kind#version#size
//
// name is the module's bare file name on the server and in files/ (such as faq.pxm); kind, version and size
// are free text for people, never interpreted. Reading follows the table-text rules: cells past the fourth are
// dropped, missing ones are empty, nothing is trimmed. The list has no escaping, so a cell holding "#", CR, LF
// or NUL cannot be written.
//
// Cells are bytes as they stand in the list; nothing here converts code pages. No shared state.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace phonarix::modules {

inline constexpr std::size_t kUpdateListColumns = 4;

struct UpdateEntry {
    std::string name;
    std::string kind;
    std::string version;
    std::string size;

    bool operator==(const UpdateEntry&) const = default;
};

// The entry's line, CR LF included; nothing when a cell holds a character the list cannot carry.
std::optional<std::string> formatUpdateLine(const UpdateEntry& entry);

// The entries of a list's decompressed text, in line order; at most kMaxTableRows, as for every table text.
std::vector<UpdateEntry> parseUpdateList(std::string_view text);

} // namespace phonarix::modules
