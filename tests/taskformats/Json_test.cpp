// JSON as written, and the reader's grammar: what it takes and where it stops.
#include <gtest/gtest.h>

#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/JsonFormat.h"
#include "taskstore/formats/JsonReader.h"

using namespace taskformats;

namespace {

// Members keep one fixed order, and a missing value still has its member: an empty program is
// written as "" and a missing date as null. Cyrillic stays as plain UTF-8.
TEST(Json, WritesOneObjectALineWithStableMembers) {
    TTaskItem a;
    a.Slot = 0;
    a.Id = "0-abcdef";
    a.Program = "Склад";
    a.Text = "строка \"1\"\r\n\tи \\ вторая\x01";
    a.Status = tsImportant;
    a.Date = *ParseIsoDate("2024-03-01");
    TTaskItem b;
    b.Slot = 17;
    b.Id = "17-000001";
    b.Text = "без даты";
    // 7 has no status name, so it is written as a bare number and the value is not lost.
    b.Status = 7;
    EXPECT_EQ(WriteJson({a, b}),
              "[\n"
              "  {\"slot\": 0, \"id\": \"0-abcdef\", \"program\": \"Склад\", \"status\": \"important\", "
              "\"date\": \"2024-03-01\", \"text\": \"строка \\\"1\\\"\\r\\n\\tи \\\\ вторая\\u0001\"},\n"
              "  {\"slot\": 17, \"id\": \"17-000001\", \"program\": \"\", \"status\": 7, \"date\": null, "
              "\"text\": \"без даты\"}\n"
              "]\n");
    // An empty list stays on one line, without the break that otherwise follows the opening
    // bracket.
    EXPECT_EQ(WriteJson({}), "[]\n");
}

TEST(Json, ReadsTasksAndPassesOverWhatItDoesNotUse) {
    const TTaskFile file = ReadJson(
        "\xEF\xBB\xBF[\n"
        "  {\"text\": \"\\u0417\\u0430\\u0434\\u0430\\u0447\\u0430 \\ud83d\\ude00\", \"slot\": 999, \"extra\": [1, "
        "{}]},\n"
        "  {\"program\": \"П\", \"text\": \"t\", \"status\": 2, \"date\": \"01.03.2024\"},\n"
        "  {\"program\": null, \"text\": \"t\", \"status\": null, \"date\": null},\n"
        "  {\"program\": 5, \"text\": \"t\"},\n"
        "  \"не объект\",\n"
        "  {\"text\": \"t\", \"status\": \"done\", \"text\": \"последний\"}\n"
        "]");
    ASSERT_EQ(file.Error, feNone);
    // Elements that cannot be used still take a place in the list, so all six are there. The
    // ASSERT ends the test before the indexing below could run past the end.
    ASSERT_EQ(file.Items.size(), 6u);
    EXPECT_EQ(file.Items[0].Text, "Задача \xF0\x9F\x98\x80");
    // Lines count from 1 and the bracket has the first to itself. The byte order mark before it is
    // skipped.
    EXPECT_EQ(file.Items[0].Line, 2);
    EXPECT_EQ(file.Items[1].Status, tsImportant);
    EXPECT_EQ(file.Items[1].Date, ParseIsoDate("2024-03-01"));
    // null counts as an absent field, while the number 5 as a program, in the next item, is a
    // fault that names the field.
    EXPECT_EQ(file.Items[2].Fault, ifNone);
    EXPECT_FALSE(file.Items[2].Date);
    EXPECT_EQ(file.Items[3].Fault, ifBadField);
    EXPECT_EQ(file.Items[3].Detail, "program");
    EXPECT_EQ(file.Items[4].Fault, ifBadField);
    // When a member is repeated, the last one wins.
    EXPECT_EQ(file.Items[5].Text, "последний");
    EXPECT_EQ(file.Items[5].Status, tsDone);
}

// ErrorLine is compared only when Ok is false; rows that parse put 0 there.
struct TJsonCase {
    const char* Name;
    std::string Text;
    bool Ok;
    int ErrorLine;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TJsonCase.
void PrintTo(const TJsonCase& c, std::ostream* os) { *os << c.Name; }

class JsonGrammar : public ::testing::TestWithParam<TJsonCase> {};

TEST_P(JsonGrammar, AcceptsValidAndStopsAtTheFault) {
    const TJsonResult r = ParseJson(GetParam().Text);
    EXPECT_EQ(r.Ok, GetParam().Ok) << r.Error;
    if (!GetParam().Ok) {
        EXPECT_EQ(r.ErrorLine, GetParam().ErrorLine);
        EXPECT_FALSE(r.Error.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonGrammar,
    ::testing::Values(
        TJsonCase{"EmptyArray", " [ ] ", true, 0}, TJsonCase{"Scalars", "[1, -0.5e+3, true, false, null]", true, 0},
        TJsonCase{"Escapes", "[\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9\"]", true, 0},
        TJsonCase{"Nested64", std::string(64, '[') + std::string(64, ']'), true, 0},
        TJsonCase{"TooDeep", std::string(100000, '['), false, 1}, TJsonCase{"Empty", "", false, 1},
        TJsonCase{"TrailingComma", "[1,\n2,\n]", false, 3}, TJsonCase{"TrailingGarbage", "[]\n[]", false, 2},
        TJsonCase{"RawLineBreakInString", "[\"a\nb\"]", false, 1},
        TJsonCase{"LoneLowSurrogate", "[\"\\udc00\"]", false, 1},
        TJsonCase{"HighSurrogateAlone", "[\"\\ud800x\"]", false, 1}, TJsonCase{"BadEscape", "[\"\\x41\"]", false, 1},
        TJsonCase{"LeadingZero", "[01]", false, 1}, TJsonCase{"BareWord", "[\n\n nope]", false, 3},
        TJsonCase{"Unclosed", "[\"abc", false, 1}, TJsonCase{"InvalidUtf8InString", "[\"\xC0\xAF\"]", false, 1},
        TJsonCase{"SingleQuotes", "['a']", false, 1}, TJsonCase{"MissingColon", "{\"a\" 1}", false, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Json, FileFaults) {
    EXPECT_EQ(ReadJson("{\"text\": \"t\"}").Error, feJsonNotArray);
    EXPECT_EQ(ReadJson("[\"\xFF\"]").Error, feNotUtf8);
    const TTaskFile bad = ReadJson("[\n{\"text\": \"a\"},\n{\"text\" \"b\"}\n]");
    EXPECT_EQ(bad.Error, feJsonSyntax);
    EXPECT_EQ(bad.ErrorLine, 3);
    EXPECT_TRUE(bad.Items.empty());
    // A bad value, unlike bad syntax, marks only its own item. For a status, Detail holds the
    // rejected word, not the field's name.
    const TTaskFile statuses =
        ReadJson("[{\"text\": \"a\", \"status\": \"later\"}, {\"text\": \"b\", \"date\": \"2024-13-01\"}]");
    ASSERT_EQ(statuses.Items.size(), 2u);
    EXPECT_EQ(statuses.Items[0].Fault, ifBadStatus);
    EXPECT_EQ(statuses.Items[0].Detail, "later");
    EXPECT_EQ(statuses.Items[1].Fault, ifBadDate);
}

}  // namespace
