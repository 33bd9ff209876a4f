#include "module_writer.h"
#include "modules/module_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace phonarix::modules {
namespace {

using test::Bytes;

TEST(ModuleSignature, EveryByteFlipInTheFirst16BytesFailsTheRestPass) {
    const auto header = makeHeader(2, {1, 0, 12});
    const Bytes good(header.begin(), header.end());
    ASSERT_TRUE(checkSignature(good).passed);
    for (std::size_t offset = 0; offset < kHeaderSize; ++offset) {
        for (const std::uint8_t mask : {0x01, 0x20, 0x80, 0xFF}) {
            Bytes flipped = good;
            flipped[offset] ^= mask;
            EXPECT_EQ(checkSignature(flipped).passed, offset >= kSignatureSize)
                << "offset " << offset << " mask " << int(mask);
        }
    }
}

TEST(ModuleSignature, DeliversKindAndVersionBytes) {
    const auto header = makeHeader(0xFE, {7, 255, 0});
    const SignatureCheck check = checkSignature(header);
    EXPECT_TRUE(check.passed);
    EXPECT_TRUE(check.complete);
    EXPECT_EQ(check.kind, 0xFE);
    EXPECT_EQ(check.version, (std::array<std::uint8_t, 3>{7, 255, 0}));
}

TEST(ModuleSignature, ShortFiles) {
    const auto header = makeHeader(1, {2, 3, 4});
    struct Case {
        std::size_t size;
        bool passed;
        bool complete;
    };
    for (const Case c : {Case{0, false, false}, Case{15, false, false}, Case{16, true, false}, Case{19, true, false},
                         Case{20, true, true}}) {
        const SignatureCheck check = checkSignature(std::span(header).first(c.size));
        EXPECT_EQ(check.passed, c.passed) << c.size;
        EXPECT_EQ(check.complete, c.complete) << c.size;
    }
}

TEST(ModuleSignature, SixteenthByteMustBeOne) {
    Bytes file = test::bytesOf("Phonarix module\x02");
    EXPECT_FALSE(checkSignature(file).passed);
    file[15] = 0x01;
    EXPECT_TRUE(checkSignature(file).passed);
}

TEST(ModuleKinds, NamesAndVersions) {
    EXPECT_EQ(kindName(0), "Модуль данных");
    EXPECT_EQ(kindName(1), "Список CDA");
    EXPECT_EQ(kindName(2), "FAQ (Вопросы и ответы)");
    EXPECT_EQ(kindName(3), "Полезные ссылки");
    EXPECT_FALSE(kindName(4).has_value());
    EXPECT_EQ(kindText(4), "4");
    EXPECT_EQ(kindText(255), "255");
    EXPECT_EQ(versionText({1, 0, 12}), "1.0.12");
    EXPECT_EQ(versionText({0, 0, 0}), "0.0.0");
    EXPECT_EQ(versionText({255, 255, 255}), "255.255.255");
}

TEST(ModuleVersions, OnlyThreeNumbersUpTo255Parse) {
    using Version = std::array<std::uint8_t, 3>;
    const std::vector<std::pair<std::string, Version>> parsed = {
        {"1.0.10", {1, 0, 10}}, {"0.0.0", {0, 0, 0}}, {"255.255.255", {255, 255, 255}}, {"01.002.3", {1, 2, 3}}};
    for (const auto& [text, version] : parsed) {
        EXPECT_EQ(parseVersion(text), version) << text;
        EXPECT_EQ(parseVersion(versionText(version)), version) << text;
    }
    for (const std::string text :
         {"", "1", "1.0", "1.0.", "1..0", ".1.0", "1.0.0.1", "1.0.256", "1.0.99999999999", "1.0.-1", "+1.0.0", " 1.0.0",
          "1.0.0 ", "1.0.0\r", "v1.0.0", "1.0.0b", "1,0,0", "1.0.0x10"}) {
        EXPECT_FALSE(parseVersion(text).has_value()) << text;
    }
}

TEST(ModuleVersions, CompareAsNumbersNotAsText) {
    const auto version = [](std::string_view text) { return parseVersion(text).value(); };
    EXPECT_GT(version("1.0.10"), version("1.0.9"));
    EXPECT_GT(version("1.10.0"), version("1.9.255"));
    EXPECT_GT(version("2.0.0"), version("1.255.255"));
    EXPECT_EQ(version("1.0.09"), version("1.0.9"));
    EXPECT_LT(version("0.0.255"), version("0.1.0"));
}

} // namespace
} // namespace phonarix::modules
