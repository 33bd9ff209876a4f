#include "ani_test_util.h"
#include "ani_writer.h"
#include "cursor_art.h"
#include "ani/ani_file.h"

#include <gtest/gtest.h>

namespace {

using namespace phonarix::aniwriter;
using phonarix::ani::pickIconImage;
using phonarix::ani::readAniCursor;

CursorFrame solidFrame(std::uint32_t colour, int hotX, int hotY) {
    CursorFrame frame;
    frame.hotspotX = hotX;
    frame.hotspotY = hotY;
    frame.argb.assign(32 * 32, colour);
    frame.argb[0] = 0; // one transparent pixel, top-left
    return frame;
}

TEST(AniWriter, RoundTripsThroughTheReader) {
    Animation animation;
    animation.frames = {solidFrame(0xFF102030, 3, 4), solidFrame(0xFF405060, 3, 4), solidFrame(0x80FFFFFF, 5, 6)};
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
    const auto image = pickIconImage(ani->frames[2], 32);
    ASSERT_TRUE(image.has_value());
    EXPECT_FALSE(image->png);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->hotspotX, 5);
    EXPECT_EQ(image->hotspotY, 6);
}

TEST(AniWriter, CursorFileHoldsBottomUpPixelsAndTheMask) {
    const CursorFrame frame = solidFrame(0xFF112233, 0, 0);
    const auto cur = encodeCursorFile(frame);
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
    const auto image = pickIconImage(ani->frames.front(), 32);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->hotspotX, 1);
    EXPECT_EQ(image->hotspotY, 1);
}

} // namespace
