#pragma once

// Module file header: the fixed 20 bytes in front of every document in files/.
//
//   offset  size  field
//   0       16    signature: "Phonarix module" followed by 0x01
//   16      1     kind byte (names for 0..3 below)
//   17      3     version bytes, shown as "A.B.C"
//   20      ...   LZMA alone stream (see lzma_decoder.h)
//
// Only the first 16 bytes decide whether a file is a module; the kind and version bytes are
// informational. Everything here is pure and thread-safe.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace phonarix::modules {

inline constexpr std::size_t kHeaderSize = 20;
inline constexpr std::size_t kSignatureSize = 16;
inline constexpr std::array<std::uint8_t, kSignatureSize> kSignature = {'P', 'h', 'o', 'n', 'a', 'r', 'i', 'x',
                                                                        ' ', 'm', 'o', 'd', 'u', 'l', 'e', 0x01};

struct SignatureCheck {
    bool passed = false;                   // first 16 bytes are the signature
    std::uint8_t kind = 0;                 // byte 16 (0 when the file is shorter)
    std::array<std::uint8_t, 3> version{}; // bytes 17..19 (0 where the file is shorter)
    bool complete = false;                 // the file holds all 20 header bytes
};

// Reads the 20 header bytes of `file`. A file shorter than 16 bytes fails; bytes beyond the
// end of a shorter file read as 0.
SignatureCheck checkSignature(std::span<const std::uint8_t> file);

// UTF-8 kind names for kind bytes 0..3; nothing for other values.
std::optional<std::string_view> kindName(std::uint8_t kind);

// The name shown for a kind: its kind name, or the number for kinds without one.
std::string kindText(std::uint8_t kind);

// "1.0.12": the three version bytes in decimal, first byte first.
std::string versionText(const std::array<std::uint8_t, 3>& version);

// The version bytes of a text versionText() could have written: three decimal numbers from 0 to 255 joined by dots
// (leading zeros allowed). Anything else (fewer or more numbers, spaces, signs, letters) is nothing. Versions
// compare as numbers with the array's own ordering: 1.0.10 is above 1.0.9.
std::optional<std::array<std::uint8_t, 3>> parseVersion(std::string_view text);

// Builds the 20-byte header for a module of the given kind and version.
std::array<std::uint8_t, kHeaderSize> makeHeader(std::uint8_t kind, const std::array<std::uint8_t, 3>& version);

// A whole module file: the header followed by `stream` (an LZMA alone stream, see lzma_decoder.h).
std::vector<std::uint8_t> makeModuleFile(std::uint8_t kind, const std::array<std::uint8_t, 3>& version,
                                         std::span<const std::uint8_t> stream);

} // namespace phonarix::modules
