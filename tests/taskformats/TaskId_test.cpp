// The tool's task IDs: what they look like and when a change by ID is refused.
#include <gtest/gtest.h>

#include <memory>

#include "taskstore/TaskFields.h"
#include "taskstore/formats/TaskId.h"

namespace {

// Checks the text form of a task ID, its parsing and its comparison with the table. TaskIdOf joins
// the slot number with a check computed from program and text, ParseTaskId splits it again, and
// TaskIdMatches compares that check with what the slot holds now. An ID thus stops matching once
// its slot holds another task.
TEST(TaskId, SlotDashSixHexDigitsThatFollowProgramAndText) {
    auto slots = std::make_unique<TTaskSlots>();
    StoreProgramName((*slots)[17], "Склад");
    StoreText((*slots)[17], "позвонить");
    const std::string id = TaskIdOf(17, (*slots)[17]);
    ASSERT_EQ(id.size(), 9u);
    EXPECT_EQ(id.substr(0, 3), "17-");
    const auto parsed = ParseTaskId(id, false);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Slot, 17);
    EXPECT_TRUE(TaskIdMatches(*parsed, *slots));

    (*slots)[17].Status = tsDone;
    (*slots)[17].Date = 1;
    EXPECT_TRUE(TaskIdMatches(*parsed, *slots)) << "a mark or a new date is still the same task";
    StoreText((*slots)[17], "позвонить!");
    EXPECT_FALSE(TaskIdMatches(*parsed, *slots)) << "another text";
    StoreText((*slots)[17], "позвонить");
    StoreProgramName((*slots)[17], "склад");
    EXPECT_FALSE(TaskIdMatches(*parsed, *slots)) << "another program";
    EmptySlot((*slots)[17]);
    EXPECT_FALSE(TaskIdMatches(*parsed, *slots)) << "deleted";
    // Program and text are told apart where they meet.
    TTaskRecord a{}, b{};
    // Joined without a boundary, both records would read "abc" and get the same check.
    StoreProgramName(a, "ab");
    StoreText(a, "c");
    StoreProgramName(b, "a");
    StoreText(b, "bc");
    EXPECT_NE(TaskIdOf(0, a), TaskIdOf(0, b));
}

TEST(TaskId, ParsesOnlyWhatListPrints) {
    // A bare slot number is allowed here, so these fail for their form alone: wrong digit counts,
    // a sign, a space, leading zeros, or slot 1000, one past the last.
    for (const char* bad : {"", "-", "17-", "17-12345", "17-1234567", "17-12345g", "1000-000000", "x-000000",
                            "-17-000000", "17 ", "+17", "00017-000000"})
        EXPECT_FALSE(ParseTaskId(bad, true)) << bad;
    EXPECT_FALSE(ParseTaskId("17", false)) << "a change needs the check";
    const auto bare = ParseTaskId("17", true);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->HasCheck);
    const auto upper = ParseTaskId("999-ABCDEF", false);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->Check, 0xABCDEFu);
    EXPECT_EQ(upper->Slot, 999);
    auto slots = std::make_unique<TTaskSlots>();
    EXPECT_FALSE(TaskIdMatches(*bare, *slots)) << "an empty slot holds no task";
}

}  // namespace
