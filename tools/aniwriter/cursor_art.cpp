#include "cursor_art.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace phonarix::aniwriter {

namespace {

constexpr int kSize = 32;
constexpr int kFrames = 8;
constexpr std::uint32_t kSweepRate = 4;  // jiffies per sweep frame
constexpr std::uint32_t kPauseRate = 45; // jiffies the plain arrow stays before the next sweep

struct Point {
    double x, y;
};

// The arrow's outline, tip at (1, 1).
constexpr std::array<Point, 7> kArrow{{{1, 1}, {1, 23}, {6.5, 18}, {10.5, 27}, {14, 25.5}, {10, 16.5}, {17, 16.5}}};

bool inside(double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = kArrow.size() - 1; i < kArrow.size(); j = i++) {
        const Point a = kArrow[i];
        const Point b = kArrow[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            in = !in;
        }
    }
    return in;
}

bool filled(int x, int y) {
    return x >= 0 && y >= 0 && x < kSize && y < kSize && inside(x + 0.5, y + 0.5);
}

std::uint32_t argb(int a, int r, int g, int b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// Frame 0 is the plain arrow; frames 1.. carry the light band further down (along x + 2y).
CursorFrame drawFrame(int frame) {
    CursorFrame out;
    out.width = kSize;
    out.height = kSize;
    out.hotspotX = 1;
    out.hotspotY = 1;
    out.argb.assign(kSize * kSize, 0);
    const double band = frame == 0 ? -100.0 : frame * 70.0 / (kFrames - 1) - 6.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            std::uint32_t& pixel = out.argb[static_cast<std::size_t>(y * kSize + x)];
            if (!filled(x, y)) {
                if (filled(x - 1, y - 1) || filled(x - 2, y - 2)) {
                    pixel = argb(70, 0, 0, 0); // soft drop shadow
                }
                continue;
            }
            const bool edge = !filled(x - 1, y) || !filled(x + 1, y) || !filled(x, y - 1) || !filled(x, y + 1);
            if (edge) {
                pixel = argb(255, 0xF4, 0xF6, 0xFA);
                continue;
            }
            // Deep teal at the tip to night blue at the tail, lit where the band passes.
            const double t = std::clamp((x + 2.0 * y) / 60.0, 0.0, 1.0);
            const double light = std::max(0.0, 1.0 - std::abs(x + 2.0 * y - band) / 7.0);
            auto channel = [&](double from, double to) {
                const double base = from + (to - from) * t;
                return static_cast<int>(std::lround(base + (255.0 - base) * 0.75 * light));
            };
            pixel = argb(255, channel(0x10, 0x14), channel(0x8C, 0x2A), channel(0x9A, 0x6E));
        }
    }
    return out;
}

} // namespace

Animation phonarixArrow() {
    Animation animation;
    for (int frame = 0; frame < kFrames; ++frame) {
        animation.frames.push_back(drawFrame(frame));
    }
    animation.defaultRate = kSweepRate;
    animation.rates.assign(kFrames, kSweepRate);
    animation.rates[0] = kPauseRate;
    return animation;
}

} // namespace phonarix::aniwriter
