// todo.txt as written, and lines from other todo.txt programs.
#include <gtest/gtest.h>

#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/TodoTxtFormat.h"

using namespace taskformats;

namespace {

const int March1 = *ParseIsoDate("2024-03-01");

TTaskItem Item(std::string program, std::string text, std::uint8_t status, std::optional<int> date) {
    TTaskItem item;
    item.Program = std::move(program);
    item.Text = std::move(text);
    item.Status = status;
    item.Date = date;
    return item;
}

TEST(TodoTxt, WritesTheFormatsOwnConventions) {
    // A task has one date, so a finished one gets it twice, as completion and as creation date;
    // without a date only the x remains. Status 7 has no mark of its own and goes out as status:7.
    // A blank in a program name becomes an underscore, so a real underscore is written as \_.
    // Lines with such replacements end in ordelin:esc. The x of "xylophone" becomes \x78 because
    // without a date it would open the line, where x marks a finished task.
    EXPECT_EQ(WriteTodoTxt({
                  Item("Склад", "позвонить", tsActive, March1),
                  Item("Сайт компании", "важное", tsImportant, March1),
                  Item("Склад", "сделано", tsDone, March1),
                  Item("Склад", "отменено", tsCancelled, March1),
                  Item("Склад", "странное", 7, March1),
                  Item("", "две\r\nстроки \\ и\tтаб", tsActive, March1),
                  Item("a_b\\c", "t", tsActive, March1),
                  Item("Склад", "xylophone без даты", tsActive, std::nullopt),
                  Item("Склад", "без даты", tsDone, std::nullopt),
              }),
              "2024-03-01 позвонить +Склад\n"
              "(A) 2024-03-01 важное +Сайт_компании ordelin:esc\n"
              "x 2024-03-01 2024-03-01 сделано +Склад\n"
              "x 2024-03-01 2024-03-01 отменено +Склад status:cancelled\n"
              "2024-03-01 странное +Склад status:7\n"
              "2024-03-01 две\\nстроки \\\\ и\\x09таб + ordelin:esc\n"
              "2024-03-01 t +a\\_b\\\\c ordelin:esc\n"
              "\\x78ylophone без даты +Склад ordelin:esc\n"
              "x без даты +Склад\n");
}

struct TLineCase {
    const char* Name;
    std::string Line;
    std::string Program;
    std::string Text;
    std::uint8_t Status;
    std::optional<int> Date;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const TLineCase& c, std::ostream* os) { *os << c.Name; }

class TodoTxtLines : public ::testing::TestWithParam<TLineCase> {};

TEST_P(TodoTxtLines, ReadAsAUserExpects) {
    const TTaskFile file = ReadTodoTxt(GetParam().Line + "\n");
    // Stops the test here on failure, since Items[0] below needs an element.
    ASSERT_EQ(file.Items.size(), 1u);
    const TTaskItem& item = file.Items[0];
    EXPECT_EQ(item.Program, GetParam().Program);
    EXPECT_EQ(item.Text, GetParam().Text);
    // The unary plus promotes the 8-bit status to int, so a failure prints a number and not a
    // character.
    EXPECT_EQ(+item.Status, +GetParam().Status);
    EXPECT_EQ(item.Date, GetParam().Date);
    EXPECT_EQ(item.Fault, ifNone);
}

// A project at the end of the line is cut from the text, while one with words after it stays there
// and still names the program: "t +A status:later" keeps "+A". With two dates after x the second
// counts, so 2024-03-05 2024-03-01 gives March1.
INSTANTIATE_TEST_SUITE_P(
    Table, TodoTxtLines,
    ::testing::Values(TLineCase{"Plain", "купить хлеб", "", "купить хлеб", tsActive, std::nullopt},
                      TLineCase{"OtherPriority", "(B) 2024-03-01 звонок +Склад", "Склад", "звонок", tsImportant,
                                March1},
                      TLineCase{"ProjectInTheMiddle", "Call +Склад about @офис due:2024-04-01", "Склад",
                                "Call +Склад about @офис due:2024-04-01", tsActive, std::nullopt},
                      TLineCase{"DoneWithCompletionDateOnly", "x 2024-03-01 отчёт +A", "A", "отчёт", tsDone, March1},
                      TLineCase{"DoneWithBothDates", "x 2024-03-05 2024-03-01 отчёт +A", "A", "отчёт", tsDone, March1},
                      TLineCase{"LowercaseXIsNotAWord", "xylophone +A", "A", "xylophone", tsActive, std::nullopt},
                      TLineCase{"UnknownEscapesStay", "C:\\Users\\Public \\t +A", "A", "C:\\Users\\Public \\t",
                                tsActive, std::nullopt},
                      TLineCase{"StatusWordUnknownStaysInText", "2024-03-01 t +A status:later", "A",
                                "t +A status:later", tsActive, March1},
                      TLineCase{"PlusAloneIsNoProgram", "2024-03-01 t +", "", "t", tsActive, March1},
                      TLineCase{"DateThatIsNoDate", "2024-02-30 t +A", "A", "2024-02-30 t", tsActive, std::nullopt},
                      TLineCase{"HighHexEscapeStays", "t\\xC3 +A", "A", "t\\xC3", tsActive, std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TodoTxt, SkipsBlankLinesCountsLinesAndTakesCrlfAndCp1251) {
    const TTaskFile file = ReadTodoTxt("\r\n  \r\nпервое +A\r\n\r\nвторое +B");
    ASSERT_EQ(file.Items.size(), 2u);
    EXPECT_EQ(file.Items[0].Line, 3);
    EXPECT_EQ(file.Items[0].Text, "первое");
    EXPECT_EQ(file.Items[1].Line, 5);
    EXPECT_EQ(file.Items[1].Program, "B");
    // These bytes are not valid UTF-8; read as Windows-1251 they give the same words as above.
    const TTaskFile cp1251 = ReadTodoTxt("\xEF\xE5\xF0\xE2\xEE\xE5 +\xD1\xEA\xEB\xE0\xE4\n");
    ASSERT_EQ(cp1251.Items.size(), 1u);
    EXPECT_EQ(cp1251.Items[0].Text, "первое");
    EXPECT_EQ(cp1251.Items[0].Program, "Склад");
}

}  // namespace
