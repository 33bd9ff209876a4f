#include "allocation_limit.h"
#include "modules/table_text.h"

#include <gtest/gtest.h>

namespace phonarix::modules {
namespace {

using namespace std::string_view_literals;
using Rows = std::vector<std::vector<std::string>>;

constexpr std::size_t kColumns = 8; // more than any row below has cells

Rows rowsOf(const TableText& table) {
    Rows rows;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        std::vector<std::string> cells;
        for (std::size_t c = 0; c < table.cellCount(r); ++c) {
            cells.emplace_back(*table.cell(c, r));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

TEST(TableText, LinesAndCells) {
    struct Case {
        std::string_view text;
        Rows rows;
    };
    const Case cases[] = {
        {"A#1\r\nB#2\r\n"sv, {{"A", "1"}, {"B", "2"}}},
        {"A#1\nB#2"sv, {{"A", "1\nB", "2"}}},       // a lone LF is text
        {"A#1\rB#2\r"sv, {{"A", "1"}, {"B", "2"}}}, // CR alone ends a line
        {""sv, {}},
        {"\r\n"sv, {{""}}},
        {"a\r\n\r\nb"sv, {{"a"}, {""}, {"b"}}},
        {"x#y#z#w#v"sv, {{"x", "y", "z", "w", "v"}}},
        {"a##b\r\na#b#\r\n#"sv, {{"a", "", "b"}, {"a", "b", ""}, {"", ""}}},
        {"A#1\r\n\0B#2\r\nC"sv, {{"A", "1"}}},            // NUL at a line start ends the text
        {"A#\0junk#x\r\nB#2"sv, {{"A", ""}, {"B", "2"}}}, // NUL inside a line cuts that line
        {"\0A"sv, {}},
        {"A\r\r\n"sv, {{"A"}, {""}}},
        {"\n"sv, {{"\n"}}},
    };
    for (const Case& c : cases) {
        TableText table(kColumns);
        table.load(c.text);
        EXPECT_EQ(rowsOf(table), c.rows) << testing::PrintToString(std::string(c.text));
        EXPECT_EQ(splitLines(c.text).size(), c.rows.size());
    }
}

TEST(TableText, LoadReplacesRowsAndAddRowAppends) {
    TableText table(kColumns);
    table.addRow("File doesn`t exists");
    table.load("a#b\r\nc");
    table.load("d#e\r\n");
    EXPECT_EQ(rowsOf(table), (Rows{{"d", "e"}}));
    table.addRow("File doesn`t exists");
    table.addRow("p#q\r\nr\0s");
    EXPECT_EQ(rowsOf(table), (Rows{{"d", "e"}, {"File doesn`t exists"}, {"p", "q\r\nr"}}));
    table.load("");
    EXPECT_EQ(table.rowCount(), 0u);
    table.addRow("");
    EXPECT_EQ(rowsOf(table), (Rows{{""}}));
    table.clear();
    EXPECT_EQ(table.rowCount(), 0u);
}

TEST(TableText, CellOutOfRangeGivesNothing) {
    TableText table(kColumns);
    table.load("x#y#z\r\nonly");
    EXPECT_EQ(table.cell(2, 0), "z");
    EXPECT_FALSE(table.cell(3, 0).has_value());
    EXPECT_FALSE(table.cell(1, 1).has_value());
    EXPECT_FALSE(table.cell(0, 2).has_value());
    EXPECT_FALSE(table.cell(0, static_cast<std::size_t>(-1)).has_value());
    EXPECT_EQ(table.cellCount(9), 0u);
}

TEST(TableText, KeepsBytesAsTheyAre) {
    const std::string_view cp1251 = "\xCC\xEE\xE4\xE5\xEB\xFC#\x98\xFF"sv; // "Модель", 0x98, 0xFF
    TableText table(kColumns);
    table.load(cp1251);
    EXPECT_EQ(table.cell(0, 0), "\xCC\xEE\xE4\xE5\xEB\xFC"sv);
    EXPECT_EQ(table.cell(1, 0), "\x98\xFF"sv);
}

TEST(TableText, KeepsOnlyTheColumnsAndRowsItCanShow) {
    TableText three(3);
    three.load("x#y#z#w#v\r\na\r\n#");
    EXPECT_EQ(rowsOf(three), (Rows{{"x", "y", "z"}, {"a"}, {"", ""}}));
    three.addRow("1#2#3#4");
    EXPECT_EQ(rowsOf(three).back(), (std::vector<std::string>{"1", "2", "3"}));

    TableText none(0);
    none.load("a#b\r\nc");
    EXPECT_EQ(none.rowCount(), 2u);
    EXPECT_EQ(none.cellCount(0), 0u);

    std::string text;
    for (std::size_t row = 0; row < kMaxTableRows + 10; ++row) {
        text += std::to_string(row) + "#r\r\n";
    }
    TableText capped(kColumns);
    capped.load(text);
    ASSERT_EQ(capped.rowCount(), kMaxTableRows);
    EXPECT_EQ(capped.cell(0, kMaxTableRows - 1), std::to_string(kMaxTableRows - 1));
    capped.addRow("dropped");
    EXPECT_EQ(capped.rowCount(), kMaxTableRows);
    EXPECT_EQ(capped.cell(0, kMaxTableRows - 1), std::to_string(kMaxTableRows - 1));
}

// Tiny payloads can decompress to tens of millions of empty rows or cells; what is not kept must cost nothing.
TEST(TableText, MemoryFollowsWhatIsKept) {
    const std::string breaks(32u << 20, '\r');
    const std::string separators(32u << 20, '#');
    TableText table(4);
    {
        const testsupport::AllocationLimit limit(4u << 20);
        ASSERT_NO_THROW(table.load(breaks));
        EXPECT_EQ(table.rowCount(), kMaxTableRows);
        ASSERT_NO_THROW(table.load(separators));
        ASSERT_EQ(table.rowCount(), 1u);
        EXPECT_EQ(table.cellCount(0), 4u);
        ASSERT_NO_THROW(table.addRow(separators));
        EXPECT_EQ(table.cellCount(1), 4u);
    }
}

TEST(TableText, OutOfMemoryLeavesTheTableAsItWas) {
    TableText table(kColumns);
    table.load("a#b\r\nc");
    const std::string big(8u << 20, 'x');
    {
        const testsupport::AllocationLimit limit(1u << 20);
        EXPECT_THROW(table.load(big), std::bad_alloc);
        EXPECT_THROW(table.addRow(big), std::bad_alloc);
    }
    EXPECT_EQ(rowsOf(table), (Rows{{"a", "b"}, {"c"}}));
    table.addRow("d");
    EXPECT_EQ(rowsOf(table), (Rows{{"a", "b"}, {"c"}, {"d"}}));
}

TEST(ColumnSpec, Parses) {
    struct Case {
        std::string_view spec;
        std::vector<std::pair<std::string, int>> columns;
    };
    const Case cases[] = {
        {"Name=100\r\nlink=0\r\nDescr=310\r\n\0"sv, {{"Name", 100}, {"link", 5}, {"Descr", 310}}},
        {"Model=80\nRevision=80\nLangpack=120\nCDA=120"sv,
         {{"Model", 80}, {"Revision", 80}, {"Langpack", 120}, {"CDA", 120}}},
        {"abc"sv, {{"abc", 80}}},
        {"a=\r\nb=x\r\nc=-40\r\nd=+12px\r\ne=7=9\r\nf= 50"sv,
         {{"a", 80}, {"b", 5}, {"c", 5}, {"d", 12}, {"e", 7}, {"f", 5}}},
        {"big=99999999999999"sv, {{"big", 2147483647}}},
        {"=30"sv, {{"", 30}}},
        {"\xC8\xEC\xFF=95\r\n\0after=1"sv, {{"\xC8\xEC\xFF", 95}}},
        {""sv, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, int>> got;
        for (const ColumnSpec& column : parseColumnSpec(c.spec)) {
            got.emplace_back(column.caption, column.width);
        }
        EXPECT_EQ(got, c.columns) << testing::PrintToString(std::string(c.spec));
    }
}

} // namespace
} // namespace phonarix::modules
