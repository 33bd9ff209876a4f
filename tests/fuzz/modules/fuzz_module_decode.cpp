// Module header check and LZMA alone decoding on arbitrary bytes: the whole input as a bare stream
// (the update list's layout) and, past the 20 header bytes, as a module's payload.

#include "modules/lzma_decoder.h"
#include "modules/module_file.h"

#include <cstdlib>

namespace {

// Keeps single runs fast; the real cap is tested in the unit tests.
constexpr std::uint64_t kFuzzCap = 16u << 20;

void decodeAndCheck(std::span<const std::uint8_t> stream) {
    using namespace phonarix::modules;
    const DecodeResult result = decodeLzmaAlone(stream, nullptr, kFuzzCap);
    if (!result.ok() && !result.payload.empty()) {
        std::abort(); // a failure never carries partial output
    }
    if (result.ok() && stream.size() >= kLzmaHeaderSize) {
        std::uint64_t stored = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            stored |= std::uint64_t{stream[5 + i]} << (8 * i);
        }
        if (stored != kUnknownSize && result.payload.size() > stored) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace phonarix::modules;
    const std::span<const std::uint8_t> input(data, size);
    const SignatureCheck check = checkSignature(input);
    if (check.passed != (size >= kSignatureSize && std::equal(kSignature.begin(), kSignature.end(), data))) {
        std::abort();
    }
    decodeAndCheck(input);
    if (size >= kHeaderSize) {
        decodeAndCheck(input.subspan(kHeaderSize));
    }
    if (size <= 4096) {
        const DecodeResult roundTrip = decodeLzmaAlone(encodeLzmaAlone(input, 0));
        if (!roundTrip.ok() || !std::equal(roundTrip.payload.begin(), roundTrip.payload.end(), data, data + size)) {
            std::abort();
        }
    }
    return 0;
}
