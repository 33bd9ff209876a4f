#include "modules/table_text.h"
#include "modules/update_list.h"

#include <gtest/gtest.h>

namespace phonarix::modules {
namespace {

using namespace std::string_view_literals;

std::string formatAll(const std::vector<UpdateEntry>& entries) {
    std::string text;
    for (const UpdateEntry& entry : entries) {
        text += formatUpdateLine(entry).value();
    }
    return text;
}

TEST(UpdateList, FormatAndParseRoundTrip) {
    struct Case {
        std::vector<UpdateEntry> entries;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"faq.pxm", "FAQ", "1.0.12", "2048"}}, "faq.pxm#FAQ#1.0.12#2048\r\n"},
        {{{"a.pxm", "", "", ""}, {"", "", "", ""}, {"b.pxm", "k", "", "9"}}, "a.pxm###\r\n###\r\nb.pxm#k##9\r\n"},
        // Windows-1251 bytes and spaces are carried as they are, untrimmed.
        {{{"\xC4\xE0.pxm", " \xD1\xEF\xE8\xF1\xEE\xEA CDA ", "0.9.0", "12"}},
         "\xC4\xE0.pxm# \xD1\xEF\xE8\xF1\xEE\xEA CDA #0.9.0#12\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatAll(c.entries), c.text);
        EXPECT_EQ(parseUpdateList(c.text), c.entries) << c.text;
    }
}

TEST(UpdateList, ParseFollowsTheTableTextRules) {
    struct Case {
        std::string_view text;
        std::vector<UpdateEntry> entries;
    };
    const Case cases[] = {
        {"a.pxm#k#v#s#extra#more\r\n"sv, {{"a.pxm", "k", "v", "s"}}}, // pieces past the fourth dropped
        {"a.pxm#k"sv, {{"a.pxm", "k", "", ""}}},                      // no final break, missing cells empty
        {"a.pxm"sv, {{"a.pxm", "", "", ""}}},
        {"a.pxm##v\r\n"sv, {{"a.pxm", "", "v", ""}}},
        {"a\rb\n#c\r\n"sv, {{"a", "", "", ""}, {"b\n", "c", "", ""}}}, // CR alone breaks, a lone LF is text
        {"a.pxm#k\r\n\0b.pxm#k\r\n"sv, {{"a.pxm", "k", "", ""}}},      // NUL ends the text
        {"\r\n\r\n"sv, {{"", "", "", ""}, {"", "", "", ""}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseUpdateList(c.text), c.entries) << testing::PrintToString(c.text);
    }
}

// Cells the list cannot carry: each would split its row, start another or end the text.
TEST(UpdateList, CellsWithSeparatorsOrBreaksAreRefused) {
    const UpdateEntry good{"faq.pxm", "FAQ", "1.0.0", "10"};
    for (const std::string_view bad : {"a#b.pxm"sv, "#.pxm"sv, "a\rb.pxm"sv, "a\nb.pxm"sv, "a\0b.pxm"sv, "#"sv}) {
        for (std::string UpdateEntry::*cell :
             {&UpdateEntry::name, &UpdateEntry::kind, &UpdateEntry::version, &UpdateEntry::size}) {
            UpdateEntry entry = good;
            entry.*cell = bad;
            EXPECT_EQ(formatUpdateLine(entry), std::nullopt) << testing::PrintToString(std::string(bad));
        }
    }
    EXPECT_TRUE(formatUpdateLine(good).has_value());
}

TEST(UpdateList, AHostileListKeepsTheTableLimit) {
    std::string text;
    for (std::size_t i = 0; i < kMaxTableRows + 5; ++i) {
        text += "m.pxm#k#v#s\r\n";
    }
    EXPECT_EQ(parseUpdateList(text).size(), kMaxTableRows);
}

} // namespace
} // namespace phonarix::modules
