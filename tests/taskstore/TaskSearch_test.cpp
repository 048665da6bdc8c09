// Finding tasks by a piece of their text: every program, any letter case (Cyrillic too), the line each
// task takes when its program is opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Cp1251.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskSearch.h"

using ordelin::platform::Cp1251ToUtf8;
using ordelin::platform::Utf8ToCp1251;

namespace {

struct Row {
    const char* Name;
    std::string Piece;
    std::vector<int> Slots;  // the slots found, in order
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.Name; }

class TaskSearchTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        // slot: program, text
        Put(0, "Альфа", "Купить МОЛОКО и хлеб");
        Put(1, "Beta", "call Alice");
        Put(2, "Альфа", "");  // a program name without a text: not a task, but still a line
        Put(3, "Альфа", "позвонить Ёжику");
        Put(4, "Gamma", "строка 1\r\nстрока 2");
        Put(5, "Beta", "молоко для кофе");
        // slot 6 and on: free
        Put(7, "", "текст без программы");  // a free slot that holds text: not listed anywhere
    }
    void Put(int slot, const std::string& program, const std::string& text) {
        StoreProgramName(Slots[slot], program);
        StoreText(Slots[slot], text);
    }
    TTaskSlots Slots{};
};

TEST_P(TaskSearchTest, FindsEveryTaskHoldingThePiece) {
    const Row& row = GetParam();
    std::vector<int> found;
    for (const TFoundTask& task : FindTasks(Slots, row.Piece)) found.push_back(task.Slot);
    EXPECT_EQ(found, row.Slots);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, TaskSearchTest,
    ::testing::Values(Row{"cyrillic, any case", "молоко", {0, 5}}, Row{"cyrillic capitals", "МОЛОКО", {0, 5}},
                      Row{"mixed case", "мОлОкО И", {0}}, Row{"latin any case", "ALICE", {1}},
                      Row{"yo both ways", "ёжик", {3}}, Row{"yo is not ye", "ежик", {}},
                      Row{"across the line break", "1\r\nстр", {4}}, Row{"nothing holds it", "чай", {}},
                      Row{"empty piece", "", {}}, Row{"a character the texts cannot hold", "молоко ☕", {}},
                      Row{"a question mark is no wildcard", "?", {}}, Row{"text of a free slot", "без программы", {}}),
    [](const ::testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

TEST_F(TaskSearchTest, TellsTheProgramTheCaptionAndTheLineOfEach) {
    Slots[0].Date = 45352.0;  // 01.03.2024
    const std::vector<TFoundTask> found = FindTasks(Slots, "о");
    // Lines count every slot of the program before it, in slot order, the textless one too.
    struct Expected {
        int Slot;
        std::string Program;
        int Line;
    };
    const Expected expected[] = {{0, "Альфа", 0}, {3, "Альфа", 2}, {4, "Gamma", 0}, {5, "Beta", 1}};
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].Slot);
        EXPECT_EQ(found[i].Slot, expected[i].Slot);
        EXPECT_EQ(found[i].ProgramName, expected[i].Program);
        EXPECT_EQ(found[i].Line, expected[i].Line);
    }
    EXPECT_EQ(found[0].Caption, "01.03.2024: Купить МОЛОКО и хлеб");
}

TEST(LowerCp1251Test, MakesEveryCapitalOfTheCodePageSmall) {
    const std::string capitals = "ABCXYZАБВЭЮЯЁЂЃЉЊЌЋЏЎЈҐЄЇІЅ";
    const std::string smalls = "abcxyzабвэюяёђѓљњќћџўјґєїіѕ";
    EXPECT_EQ(Cp1251ToUtf8(LowerCp1251(Utf8ToCp1251(capitals))), smalls);
    // Small letters, digits, signs and the byte with no character stay as they are.
    const std::string others = Utf8ToCp1251(smalls) + "0123456789 .,:;!?\r\n" + "\x98";
    EXPECT_EQ(LowerCp1251(others), others);
    // Every byte maps to one byte, and only the capitals above change: 26 Latin, 32 Russian, 15 others.
    int changed = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string lower = LowerCp1251(one);
        ASSERT_EQ(lower.size(), 1u);
        if (lower != one) ++changed;
    }
    EXPECT_EQ(changed, 26 + 32 + 15);
}

}  // namespace
