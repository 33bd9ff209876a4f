// Writes the program's animated cursor: make_cursor <output.ani>
#include "ani_writer.h"
#include "cursor_art.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cursor <output.ani>\n");
        return 2;
    }
    const auto bytes = phonarix::aniwriter::encodeAniFile(phonarix::aniwriter::phonarixArrow());
    // Written beside the target first, so a failed write never leaves a half file in its place.
    const std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "make_cursor: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "make_cursor: cannot replace %s\n", argv[1]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
