#include "ani/ani_file.h"
#include "ani_test_util.h"
#include "ani_writer.h"
#include "cursor_art.h"

#include <gtest/gtest.h>

namespace {

using namespace phonarix::aniwriter;
using phonarix::ani::pickIconImage;
using phonarix::ani::readAniCursor;

CursorFrame solidFrame(std::uint32_t colour, int hotX, int hotY, int size = 32) {
    CursorFrame frame;
    frame.width = size;
    frame.height = size;
    frame.hotspotX = hotX;
    frame.hotspotY = hotY;
    frame.argb.assign(static_cast<std::size_t>(size * size), colour);
    frame.argb[0] = 0; // one transparent pixel, top-left
    return frame;
}

TEST(AniWriter, RoundTripsThroughTheReader) {
    Animation animation;
    animation.frames = {{solidFrame(0xFF102030, 3, 4)},
                        {solidFrame(0xFF405060, 3, 4)},
                        {solidFrame(0x80FFFFFF, 5, 6), solidFrame(0x80FFFFFF, 10, 12, 64)}};
    animation.sequence = {0, 2, 1, 2, 0};
    animation.rates = {7, 8, 9, 10, 11};
    const auto bytes = encodeAniFile(animation);

    // The RIFF size is exact: a strict reader would accept it too.
    const std::uint32_t riffSize = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
    EXPECT_EQ(riffSize + 8, bytes.size());

    const auto ani = readAniCursor(bytes);
    ASSERT_TRUE(ani.has_value());
    EXPECT_EQ(ani->header.frames, 3u);
    EXPECT_EQ(ani->header.steps, 5u);
    EXPECT_EQ(ani->header.flags, 0x3u);
    EXPECT_EQ(ani->sequence, animation.sequence);
    EXPECT_EQ(ani->rates, animation.rates);
    ASSERT_EQ(ani->frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ani->frames[i], encodeCursorFile(animation.frames[i]));
    }
    // A frame with two sizes gives each to the reader that asks for it, with its own hotspot.
    struct Case {
        int asked, width, hotX, hotY;
    };
    for (const Case c : {Case{32, 32, 5, 6}, Case{64, 64, 10, 12}, Case{24, 32, 5, 6}, Case{48, 64, 10, 12}}) {
        const auto image = pickIconImage(ani->frames[2], c.asked);
        ASSERT_TRUE(image.has_value()) << c.asked;
        EXPECT_FALSE(image->png);
        EXPECT_EQ(image->width, c.width) << c.asked;
        EXPECT_EQ(image->hotspotX, c.hotX) << c.asked;
        EXPECT_EQ(image->hotspotY, c.hotY) << c.asked;
    }
    EXPECT_EQ(ani->header.width, 32u); // the first size of the first frame
}

TEST(AniWriter, CursorFileHoldsBottomUpPixelsAndTheMask) {
    const CursorFrame frame = solidFrame(0xFF112233, 0, 0);
    const auto cur = encodeCursorFile({frame});
    constexpr std::size_t kPixels = 6 + 16 + 40;
    ASSERT_EQ(cur.size(), kPixels + 32 * 32 * 4 + 32 * 4);
    EXPECT_EQ(cur[2], 2); // a cursor, not an icon
    // The transparent top-left pixel is the first pixel of the last stored row, and its mask bit is set.
    const std::size_t topRow = kPixels + 31 * 32 * 4;
    EXPECT_EQ(cur[topRow + 3], 0);
    EXPECT_EQ(cur[kPixels + 4], 0x33); // bottom row, first pixel: B, G, R, A
    EXPECT_EQ(cur[kPixels + 5], 0x22);
    EXPECT_EQ(cur[kPixels + 6], 0x11);
    EXPECT_EQ(cur[kPixels + 7], 0xFF);
    const std::size_t maskTopRow = kPixels + 32 * 32 * 4 + 31 * 4;
    EXPECT_EQ(cur[maskTopRow], 0x80);
    EXPECT_EQ(cur[maskTopRow - 4], 0x00);
}

// The committed cursor is exactly what the drawing code writes today.
TEST(AniWriter, CommittedCursorMatchesItsGenerator) {
    const auto committed = readBytes(std::string(PHONARIX_RESOURCES_DIR) + "/cursor.ani");
    const auto generated = encodeAniFile(phonarixArrow());
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(committed == generated) << "run the remake_cursor target and commit resources/cursor.ani";

    const auto ani = readAniCursor(committed);
    ASSERT_TRUE(ani.has_value());
    EXPECT_EQ(ani->frames.size(), 8u);
    for (const int size : {32, 64}) {
        const auto image = pickIconImage(ani->frames.front(), size);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, size);
        EXPECT_EQ(image->hotspotX, size / 32); // the arrow's tip
        EXPECT_EQ(image->hotspotY, size / 32);
    }
}

// The 64-pixel frames are the same arrow drawn finer, not another shape: every 2 x 2 block of the large frame
// covers what the matching pixel of the small one covers, up to the anti-aliasing of the outline's slopes.
TEST(AniWriter, LargeCursorIsTheSameArrowInFinerPixels) {
    const Animation arrow = phonarixArrow();
    ASSERT_EQ(arrow.frames.size(), 8u);
    for (const auto& frame : arrow.frames) {
        ASSERT_EQ(frame.size(), 2u);
        const CursorFrame& small = frame[0];
        const CursorFrame& large = frame[1];
        ASSERT_EQ(large.width, 2 * small.width);
        int differing = 0;
        int opaque = 0;
        for (int y = 0; y < small.height; ++y) {
            for (int x = 0; x < small.width; ++x) {
                const bool smallOpaque = small.argb[static_cast<std::size_t>(y * small.width + x)] >> 24 == 255;
                int largeOpaque = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        const auto at = static_cast<std::size_t>((2 * y + dy) * large.width + 2 * x + dx);
                        largeOpaque += large.argb[at] >> 24 == 255 ? 1 : 0;
                    }
                }
                opaque += smallOpaque ? 1 : 0;
                differing += smallOpaque != (largeOpaque >= 2) ? 1 : 0;
            }
        }
        EXPECT_GT(opaque, 150);
        EXPECT_LT(differing, opaque / 10);
    }
}

} // namespace
