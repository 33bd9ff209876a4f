#pragma once

#include <cstdint>
#include <vector>

// Writer of animated cursor files (RIFF "ACON") and of the single-image .cur files they hold. Plain C++.
// Layout written: RIFF ACON { anih, rate, [seq ], LIST fram { icon... } }, every size field exact, chunks padded
// to even length. Each frame becomes a .cur with one 32-bit BGRA image and its AND mask (set where alpha is 0).
namespace phonarix::aniwriter {

struct CursorFrame {
    int width = 32;
    int height = 32;
    int hotspotX = 0;
    int hotspotY = 0;
    std::vector<std::uint32_t> argb; // width * height pixels, top row first, 0xAARRGGBB
};

std::vector<std::uint8_t> encodeCursorFile(const CursorFrame& frame);

struct Animation {
    std::vector<CursorFrame> frames;
    std::vector<std::uint32_t> sequence; // frame per step; empty: each frame once, in order
    std::vector<std::uint32_t> rates;    // jiffies (1/60 s) per step; empty: defaultRate for every step
    std::uint32_t defaultRate = 6;
};

std::vector<std::uint8_t> encodeAniFile(const Animation& animation);

} // namespace phonarix::aniwriter
