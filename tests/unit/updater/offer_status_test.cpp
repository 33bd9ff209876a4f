#include "module_writer.h"
#include "scratch_dir.h"
#include "updater/offer_status.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace phonarix;
using updater::OfferStatus;
using Version = std::array<std::uint8_t, 3>;

namespace {

// A files folder with modules of version 1.0.9, 1.0.10 and 2.0.0 and two files that are no module.
class OfferStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        test::writeFile("files/older.pxm", test::moduleWithPayload("a", 2, {1, 0, 9}));
        test::writeFile("files/same.pxm", test::moduleWithPayload("b", 0, {1, 0, 10}));
        test::writeFile("files/newer.pxm", test::moduleWithPayload("c", 0, {2, 0, 0}));
        test::writeFile("files/broken.pxm", test::bytesOf("not a module, but long enough"));
        test::writeFile("files/short.pxm", test::bytesOf("Phonarix module\x01\x02\x01"));
        std::filesystem::create_directories("files/folder.pxm");
    }

    test::ScratchDir m_dir;
};

TEST_F(OfferStatusTest, EachOfferAgainstItsLocalCopy) {
    struct Case {
        std::string name;
        std::string offered;
        OfferStatus status;
        std::optional<Version> local;
    };
    const std::vector<Case> cases = {
        {"older.pxm", "1.0.10", OfferStatus::Newer, Version{1, 0, 9}},
        {"same.pxm", "1.0.10", OfferStatus::Same, Version{1, 0, 10}},
        {"same.pxm", "001.0.010", OfferStatus::Same, Version{1, 0, 10}},
        {"newer.pxm", "1.0.10", OfferStatus::Older, Version{2, 0, 0}},
        {"older.pxm", "1.0.8", OfferStatus::Older, Version{1, 0, 9}},
        {"broken.pxm", "1.0.10", OfferStatus::Unreadable, std::nullopt},
        {"short.pxm", "9.9.9", OfferStatus::Unreadable, std::nullopt},
        {"absent.pxm", "1.0.10", OfferStatus::Absent, std::nullopt},
        {"folder.pxm", "1.0.10", OfferStatus::Absent, std::nullopt},
        // A version that does not parse is never newer, whatever it holds.
        {"older.pxm", "1.1", OfferStatus::Unknown, Version{1, 0, 9}},
        {"older.pxm", "1.0.300", OfferStatus::Unknown, Version{1, 0, 9}},
        {"older.pxm", "", OfferStatus::Unknown, Version{1, 0, 9}},
        {"older.pxm", "2.0.0 beta", OfferStatus::Unknown, Version{1, 0, 9}},
        {"absent.pxm", "new!", OfferStatus::Absent, std::nullopt},
        {"broken.pxm", "", OfferStatus::Unreadable, std::nullopt},
        // Never looked up: it would reach outside the folder, and the download skips it.
        {"../files/older.pxm", "1.0.10", OfferStatus::Unknown, std::nullopt},
        {"OLDER.PXM", "1.0.10", OfferStatus::Unknown, std::nullopt},
        {"", "1.0.10", OfferStatus::Unknown, std::nullopt},
    };
    std::vector<modules::UpdateEntry> offered;
    for (const Case& c : cases) {
        const updater::OfferComparison comparison = updater::compareOffer({c.name, "kind", c.offered, "1"}, "files");
        EXPECT_EQ(comparison.status, c.status) << c.name << " " << c.offered;
        EXPECT_EQ(comparison.localVersion, c.local) << c.name << " " << c.offered;
        offered.push_back({c.name, "kind", c.offered, "1"});
    }

    const std::atomic<bool> goOn{false};
    const std::vector<updater::OfferComparison> all = updater::compareOffers(offered, "files", goOn);
    ASSERT_EQ(all.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(all[i].status, cases[i].status) << i;
    }
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(updater::compareOffers(offered, "files", cancelled).empty());
}

TEST(OfferStatusNames, AsPxmPrintsThem) {
    const std::vector<std::pair<OfferStatus, std::string>> names = {
        {OfferStatus::Newer, "newer"},           {OfferStatus::Same, "same"},
        {OfferStatus::Older, "older"},           {OfferStatus::Absent, "absent"},
        {OfferStatus::Unreadable, "unreadable"}, {OfferStatus::Unknown, "unknown"}};
    for (const auto& [status, name] : names) {
        EXPECT_EQ(updater::statusName(status), name);
    }
}

} // namespace
