#pragma once

#include <cstdint>
#include <vector>

// Writer of animated cursor files (RIFF "ACON") and of the single-image .cur files they hold. Plain C++.
// Layout written: RIFF ACON { anih, rate, [seq ], LIST fram { icon... } }, every size field exact, chunks padded
// to even length. Each frame becomes a .cur holding the frame drawn at one or more sizes, each a 32-bit BGRA image
// with its AND mask (set where alpha is 0); a reader picks the size that suits its screen.
namespace phonarix::aniwriter {

struct CursorFrame {
    int width = 32;
    int height = 32;
    int hotspotX = 0;
    int hotspotY = 0;
    std::vector<std::uint32_t> argb; // width * height pixels, top row first, 0xAARRGGBB
};

// One .cur file with an image per entry of `sizes`, in that order.
std::vector<std::uint8_t> encodeCursorFile(const std::vector<CursorFrame>& sizes);

struct Animation {
    std::vector<std::vector<CursorFrame>> frames; // each frame at one or more sizes, the first one the anih's size
    std::vector<std::uint32_t> sequence;          // frame per step; empty: each frame once, in order
    std::vector<std::uint32_t> rates;             // jiffies (1/60 s) per step; empty: defaultRate for every step
    std::uint32_t defaultRate = 6;
};

std::vector<std::uint8_t> encodeAniFile(const Animation& animation);

} // namespace phonarix::aniwriter
