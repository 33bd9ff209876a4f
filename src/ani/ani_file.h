#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Reader for animated cursor files (RIFF form "ACON"). Plain C++, no Qt; any thread, no shared state.
//
// Format: "RIFF" <u32 size> "ACON", then little-endian chunks <4-byte id><u32 size><data, padded to even>:
//   anih  36-byte header: cbSize, frames, steps, cx, cy, bitCount, planes, default rate (jiffies), flags
//   rate  one u32 per step: display time in jiffies (1/60 s)
//   seq   one u32 per step: the frame shown at that step
//   LIST "fram" holding one "icon" chunk per frame, each a whole .ico/.cur file
//   LIST "INFO" and unknown chunks are skipped.
//
// Files in the wild get size fields wrong (a RIFF size of the whole file, LIST sizes a few bytes off, odd chunks
// without their pad byte), so the walk trusts the file's length over the RIFF size, ignores LIST sizes (a LIST
// header is stepped into and its sub-chunks walked in line), and where a size leads to something that is not a
// chunk header it looks a few bytes either side for a known chunk id.
//
// Failure (std::nullopt): no RIFF/ACON header, no anih chunk or a short one, no icon chunks, or a seq entry
// naming a frame that does not exist. A seq chunk is honoured whether or not anih's sequence flag is set.
namespace phonarix::ani {

struct AniCursor {
    struct Header {
        std::uint32_t frames = 0;
        std::uint32_t steps = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t bitCount = 0;
        std::uint32_t planes = 0;
        std::uint32_t defaultRate = 0; // jiffies
        std::uint32_t flags = 0;
    };
    static constexpr std::uint32_t kFlagIcon = 0x1;     // frames are .ico/.cur data
    static constexpr std::uint32_t kFlagSequence = 0x2; // a seq chunk is present

    Header header;
    std::vector<std::vector<std::uint8_t>> frames; // each icon chunk's bytes, in file order
    std::vector<std::uint32_t> sequence;           // per step: index into frames
    std::vector<std::uint32_t> rates;              // per step: jiffies (1/60 s); may be 0 if the file says so
};

// The most animation steps a cursor may have when the file gives no sequence of its own.
inline constexpr std::uint32_t kMaxSteps = 65536;

std::optional<AniCursor> readAniCursor(std::span<const std::uint8_t> bytes);

// One image chosen from an .ico/.cur file: the entry whose width is closest to `preferredSize` (larger wins a
// tie). `file` is a complete single-image .ico/.cur file (directory rewritten) unless the entry holds PNG data,
// in which case it is the PNG stream itself. The hotspot comes from a cursor's directory entry; icons give (0, 0).
struct IconImage {
    std::vector<std::uint8_t> file;
    bool png = false;
    int width = 0;
    int height = 0;
    int hotspotX = 0;
    int hotspotY = 0;
};

std::optional<IconImage> pickIconImage(std::span<const std::uint8_t> iconFile, int preferredSize);

} // namespace phonarix::ani
