#include "rtf/field_instruction.h"

#include <algorithm>
#include <vector>

namespace phonarix::rtf {

std::string hyperlinkTarget(std::string_view instruction) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < instruction.size()) {
        char c = instruction[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        std::string arg;
        if (c == '"') {
            ++i;
            while (i < instruction.size() && instruction[i] != '"') {
                if (instruction[i] == '\\' && i + 1 < instruction.size() && instruction[i + 1] == '\\') {
                    ++i;
                }
                arg.push_back(instruction[i++]);
            }
            ++i;
            args.push_back("\"" + arg);
        } else {
            while (i < instruction.size() && instruction[i] != ' ' && instruction[i] != '"') {
                arg.push_back(instruction[i++]);
            }
            args.push_back(arg);
        }
    }
    if (args.empty()) {
        return {};
    }
    std::string command = args[0];
    std::transform(command.begin(), command.end(), command.begin(),
                   [](char ch) { return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch); });
    if (command != "HYPERLINK") {
        return {};
    }
    auto unquote = [](const std::string& s) { return s.starts_with('"') ? s.substr(1) : s; };
    std::string url;
    std::string bookmark;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg.size() == 2 && arg[0] == '\\') {
            bool takesValue = arg[1] == 'l' || arg[1] == 'o' || arg[1] == 't';
            if (takesValue && k + 1 < args.size()) {
                if (arg[1] == 'l') {
                    bookmark = unquote(args[k + 1]);
                }
                ++k;
            }
            continue;
        }
        if (url.empty()) {
            url = unquote(arg);
        }
    }
    if (!bookmark.empty()) {
        url += "#" + bookmark;
    }
    return url;
}

} // namespace phonarix::rtf
