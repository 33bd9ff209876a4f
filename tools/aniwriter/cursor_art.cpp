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

std::uint32_t argb(int a, int r, int g, int b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// The arrow drawn `scale` device pixels to each of its own (32 x 32) pixels.
class Drawing {
public:
    explicit Drawing(int scale) : m_scale(scale), m_size(kSize * scale) {}

    // Frame 0 is the plain arrow; frames 1.. carry the light band further down (along x + 2y).
    CursorFrame frame(int index) const {
        CursorFrame out;
        out.width = m_size;
        out.height = m_size;
        out.hotspotX = m_scale;
        out.hotspotY = m_scale;
        out.argb.assign(static_cast<std::size_t>(m_size * m_size), 0);
        const double band = index == 0 ? -100.0 : index * 70.0 / (kFrames - 1) - 6.0;
        for (int y = 0; y < m_size; ++y) {
            for (int x = 0; x < m_size; ++x) {
                out.argb[static_cast<std::size_t>(y * m_size + x)] = pixel(x, y, band);
            }
        }
        return out;
    }

private:
    bool filled(int x, int y) const {
        return x >= 0 && y >= 0 && x < m_size && y < m_size && inside((x + 0.5) / m_scale, (y + 0.5) / m_scale);
    }

    std::uint32_t pixel(int x, int y, double band) const {
        const int s = m_scale;
        if (!filled(x, y)) {
            for (int step = 1; step <= 2 * s; ++step) {
                if (filled(x - step, y - step)) {
                    return argb(70, 0, 0, 0); // soft drop shadow
                }
            }
            return 0;
        }
        // A rim one arrow pixel wide, however many device pixels that is.
        const bool edge = !filled(x - s, y) || !filled(x + s, y) || !filled(x, y - s) || !filled(x, y + s);
        if (edge) {
            return argb(255, 0xF4, 0xF6, 0xFA);
        }
        // Deep teal at the tip to night blue at the tail, lit where the band passes; measured at the pixel's place
        // on the arrow, so every scale shows the same colours.
        const double ax = (x + 0.5) / s - 0.5;
        const double ay = (y + 0.5) / s - 0.5;
        const double t = std::clamp((ax + 2.0 * ay) / 60.0, 0.0, 1.0);
        const double light = std::max(0.0, 1.0 - std::abs(ax + 2.0 * ay - band) / 7.0);
        auto channel = [&](double from, double to) {
            const double base = from + (to - from) * t;
            return static_cast<int>(std::lround(base + (255.0 - base) * 0.75 * light));
        };
        return argb(255, channel(0x10, 0x14), channel(0x8C, 0x2A), channel(0x9A, 0x6E));
    }

    int m_scale;
    int m_size;
};

} // namespace

Animation phonarixArrow() {
    Animation animation;
    // Each frame for ordinary screens and again at twice the size for high-density ones.
    const Drawing normal(1);
    const Drawing dense(2);
    for (int frame = 0; frame < kFrames; ++frame) {
        animation.frames.push_back({normal.frame(frame), dense.frame(frame)});
    }
    animation.defaultRate = kSweepRate;
    animation.rates.assign(kFrames, kSweepRate);
    animation.rates[0] = kPauseRate;
    return animation;
}

} // namespace phonarix::aniwriter
