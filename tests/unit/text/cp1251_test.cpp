#include "text/cp1251.h"

#include <gtest/gtest.h>

namespace phonarix::text {
namespace {

using namespace std::string_view_literals;

TEST(Cp1251, EveryMappedByteRoundTrips) {
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t c = cp1251ToUnicode(static_cast<unsigned char>(byte));
        if (byte == 0x98) {
            EXPECT_EQ(c, U'\uFFFD');
            EXPECT_FALSE(unicodeToCp1251(c).has_value());
            continue;
        }
        EXPECT_EQ(unicodeToCp1251(c), static_cast<unsigned char>(byte)) << byte;
    }
}

TEST(Cp1251, KnownCharacters) {
    EXPECT_EQ(cp1251ToUtf8("\xC0\xFF\xA8\xB8\xB9\x88"sv), "АяЁё№€");
    const EncodeResult encoded = utf8ToCp1251("Привет, мир! «Ёж» — №1");
    ASSERT_FALSE(encoded.failure);
    EXPECT_EQ(encoded.bytes, "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xAB\xA8\xE6\xBB \x97 \xB9"
                             "1"sv);
}

TEST(Cp1251, EncodingFailuresNameLineAndColumn) {
    struct Case {
        std::string_view utf8;
        std::size_t line;
        std::size_t column;
        std::optional<char32_t> character;
    };
    const Case cases[] = {
        {"ab€c✓"sv, 1, 5, U'✓'},
        {"one\ntwo\r\nthree\rфу日"sv, 4, 3, U'日'},
        {"ok\n\xFF"sv, 2, 1, std::nullopt},      // not UTF-8
        {"\xC0\xAF"sv, 1, 1, std::nullopt},      // overlong
        {"x\xED\xA0\x80"sv, 1, 2, std::nullopt}, // surrogate
        {"\xE2\x82"sv, 1, 1, std::nullopt},      // truncated
        {"😀"sv, 1, 1, U'😀'},
    };
    for (const Case& c : cases) {
        const EncodeResult result = utf8ToCp1251(c.utf8);
        ASSERT_TRUE(result.failure.has_value()) << c.utf8;
        EXPECT_EQ(result.failure->line, c.line) << c.utf8;
        EXPECT_EQ(result.failure->column, c.column) << c.utf8;
        EXPECT_EQ(result.failure->character, c.character) << c.utf8;
        EXPECT_TRUE(result.bytes.empty());
    }
}

} // namespace
} // namespace phonarix::text
