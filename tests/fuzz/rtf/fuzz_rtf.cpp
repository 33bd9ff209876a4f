// libFuzzer target: the RTF reader through the plain-text sink, plus the metafile bitmap extraction that the
// viewer runs on picture data.

#include "rtf/metafile.h"
#include "rtf/plain_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string text = phonarix::rtf::rtfToPlainText(bytes);
    if (size > 0 && (data[0] & 1) != 0) {
        phonarix::rtf::bmpFromDib(phonarix::rtf::dibFromWmf(bytes.substr(1)));
        phonarix::rtf::bmpFromDib(phonarix::rtf::dibFromEmf(bytes.substr(1)));
    }
    return text.size() > size * 8 + 64 ? 1 : 0;
}
