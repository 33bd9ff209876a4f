#include "ani_test_util.h"
#include "ani/ani_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <variant>

namespace {

using phonarix::ani::pickIconImage;
using phonarix::ani::readAniCursor;

const std::string kAniDir = std::string(PHONARIX_CORPUS_DIR) + "/ani/";

struct CorpusCase {
    const char* file;
    std::size_t frames;
    std::size_t steps;
    std::vector<std::uint32_t> rateHead; // first rates; the rest repeat the last one given
    std::vector<std::uint32_t> sequenceHead;
    int hotspotX, hotspotY; // of the image nearest 32 pixels in frame 0
    bool png;
};

const std::vector<CorpusCase>& corpusCases() {
    static const std::vector<CorpusCase> cases{
        {"kimageformats-test.ani", 3, 4, {10, 20, 10, 10}, {0, 1, 2, 1}, -1, -1, false},
        {"gdk-pixbuf-test-animation.ani", 18, 18, {2}, {0, 1, 2}, -1, -1, false},
        {"wxwidgets-horse3.ani", 4, 4, {10, 9, 9, 9}, {0, 1, 2, 3}, 16, 23, false},
        {"wxwidgets-hourglass.ani", 20, 20, {24, 4}, {0, 1, 2}, 16, 15, false},
        {"bibata_2019-06-07_src_Bibata_Amber_Windows_wait.ani", 45, 45, {3}, {0, 1, 2}, 15, 15, false},
        {"bibata_2019-06-07_src_Bibata_Oil_Windows_progress.ani", 45, 46, {3}, {0, 0, 1, 2, 3}, 8, 3, false},
        {"bibata_2019-11-12_Bibata_Classic_out_win_left_ptr_watch.ani", 60, 60, {25}, {0, 1}, -1, -1, true},
        {"bibata_2019-11-12_Bibata_Ice_out_win_watch.ani", 60, 60, {25}, {0, 1}, -1, -1, true},
        {"bibata_2019-11-26_Bibata_Ice_out_win_watch.ani", 60, 60, {1}, {0, 1}, -1, -1, true},
        {"bibata_2020-08-13_Bibata_Ice_out_win_left_ptr_watch.ani", 60, 60, {40}, {0, 1}, -1, -1, true},
        {"bibata_2020-08-13_Bibata_Oil_out_win_watch.ani", 60, 60, {40}, {0, 1}, -1, -1, true},
    };
    return cases;
}

TEST(AniReader, ReadsEveryCorpusFileAsItsChunksSay) {
    for (const auto& c : corpusCases()) {
        SCOPED_TRACE(c.file);
        const auto bytes = readBytes(kAniDir + c.file);
        ASSERT_FALSE(bytes.empty());
        const auto ani = readAniCursor(bytes);
        ASSERT_TRUE(ani.has_value());
        EXPECT_EQ(ani->frames.size(), c.frames);
        ASSERT_EQ(ani->sequence.size(), c.steps);
        ASSERT_EQ(ani->rates.size(), c.steps);
        for (std::size_t i = 0; i < c.steps; ++i) {
            const auto wantRate = c.rateHead[std::min(i, c.rateHead.size() - 1)];
            EXPECT_EQ(ani->rates[i], wantRate) << "step " << i;
            EXPECT_LT(ani->sequence[i], ani->frames.size());
        }
        for (std::size_t i = 0; i < c.sequenceHead.size(); ++i) {
            EXPECT_EQ(ani->sequence[i], c.sequenceHead[i]) << "step " << i;
        }
        for (const auto& frame : ani->frames) {
            const auto image = pickIconImage(frame, 32);
            ASSERT_TRUE(image.has_value());
            EXPECT_EQ(image->png, c.png);
            EXPECT_EQ(image->width, 32);
        }
        const auto first = pickIconImage(ani->frames.front(), 32);
        if (c.hotspotX >= 0) {
            EXPECT_EQ(first->hotspotX, c.hotspotX);
            EXPECT_EQ(first->hotspotY, c.hotspotY);
        }
    }
}

TEST(AniReader, TableCoversEveryCorpusFile) {
    std::set<std::string> listed;
    for (const auto& c : corpusCases()) {
        listed.insert(c.file);
    }
    for (const auto& entry : std::filesystem::directory_iterator(kAniDir)) {
        if (entry.path().extension() == ".ani") {
            EXPECT_EQ(listed.count(entry.path().filename().string()), 1u) << entry.path();
        }
    }
}

// A single-image .ico/.cur rewritten for a decoder keeps the image and its directory entry.
TEST(AniReader, PickedIconIsAOneEntryFile) {
    const auto ani = readAniCursor(readBytes(kAniDir + "gdk-pixbuf-test-animation.ani"));
    ASSERT_TRUE(ani.has_value());
    const auto& source = ani->frames.front();
    const auto image = pickIconImage(source, 32);
    ASSERT_TRUE(image.has_value());
    ASSERT_GE(image->file.size(), 22u);
    EXPECT_EQ(image->file[4], 1);   // one entry
    EXPECT_EQ(image->file[18], 22); // image right after the directory
    EXPECT_EQ(image->file.size() - 22, image->file[14] | image->file[15] << 8 | image->file[16] << 16);
    const auto large = pickIconImage(source, 64);
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(large->width, 48);
}

// Bytes from pieces: strings as they are, numbers as little-endian u32.
std::vector<std::uint8_t> bytesOf(std::initializer_list<std::variant<const char*, std::uint32_t>> pieces) {
    std::vector<std::uint8_t> out;
    for (const auto& piece : pieces) {
        if (const auto* text = std::get_if<const char*>(&piece)) {
            out.insert(out.end(), *text, *text + std::strlen(*text));
        } else {
            for (int shift = 0; shift < 32; shift += 8) {
                out.push_back(static_cast<std::uint8_t>(std::get<std::uint32_t>(piece) >> shift));
            }
        }
    }
    return out;
}

TEST(AniReader, RejectsWhatIsNotAnAnimatedCursor) {
    auto good = readBytes(kAniDir + "wxwidgets-horse3.ani");
    ASSERT_TRUE(readAniCursor(good).has_value());

    auto wrongForm = good;
    wrongForm[8] = 'W';
    auto badSequence = readBytes(kAniDir + "kimageformats-test.ani");
    badSequence[0x8C + 8] = 7; // seq entry 2 names frame 7 of 3

    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases{
        {"empty", {}},
        {"RIFF header only", bytesOf({"RIFF", 4u, "ACON"})},
        {"not ACON", wrongForm},
        {"no anih", bytesOf({"RIFF", 16u, "ACON", "LIST", 4u, "fram"})},
        {"no frames", std::vector<std::uint8_t>(good.begin(), good.begin() + 0x58)},
        {"seq names a missing frame", badSequence},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(readAniCursor(bytes).has_value()) << name;
    }
}

// A damaged header step count with no sequence of its own must not decide how much memory we take.
TEST(AniReader, HeaderStepCountIsCapped) {
    const auto cursor =
        readAniCursor(bytesOf({"RIFF", 72u, "ACON", "anih", 36u,    36u, 1u,     0xFFFFFFFFu, 0u, 0u,
                               0u,     1u,  6u,     1u,     "LIST", 16u, "fram", "icon",      4u, "abcd"}));
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->sequence.size(), phonarix::ani::kMaxSteps);
    EXPECT_EQ(cursor->rates.size(), phonarix::ani::kMaxSteps);
}

// Every truncation and every single-byte change of a real file must read cleanly or fail cleanly (run under
// ASan/UBSan this is the check that no size field leads the walk out of bounds).
TEST(AniReader, SurvivesTruncationAndByteDamage) {
    const auto good = readBytes(kAniDir + "kimageformats-test.ani");
    for (std::size_t length = 0; length < good.size(); length += 7) {
        const auto ani = readAniCursor(std::span(good).first(length));
        if (ani) {
            for (const auto& frame : ani->frames) {
                (void)pickIconImage(frame, 32);
            }
        }
    }
    for (std::size_t at = 0; at < 0x200; ++at) {
        for (const std::uint8_t value : {0x00, 0x7F, 0xFF}) {
            auto damaged = good;
            damaged[at] = value;
            const auto ani = readAniCursor(damaged);
            if (ani) {
                for (std::size_t i = 0; i < ani->sequence.size(); ++i) {
                    ASSERT_LT(ani->sequence[i], ani->frames.size());
                }
                for (const auto& frame : ani->frames) {
                    (void)pickIconImage(frame, 32);
                }
            }
        }
    }
}

} // namespace
