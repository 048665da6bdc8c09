// A list line leads back to the slot it was listed from, and only while that slot still shows it.
#include <gtest/gtest.h>

#include "taskstore/TListedSlots.h"
#include "taskstore/TaskFields.h"

// Checks that a line number, together with its text and program name, leads back to the task slot
// it was listed from. Slots 2 and 5 are filled alike and listed in that order, so the line number
// alone can tell them apart. The slot table outlives the fixture, hence the reset on both sides.
class ListedSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskSlots.Reset();
        for (int slot : {2, 5}) {
            StoreProgramName(TaskSlots[slot], "P");
            StoreText(TaskSlots[slot], "same");
            Listed.Add(slot);
        }
    }
    void TearDown() override { TaskSlots.Reset(); }
    TListedSlots Listed;
};

TEST_F(ListedSlotsTest, EqualTextsLeadToTheirOwnSlots) {
    EXPECT_EQ(Listed.SlotOf(0, "same", "P", TaskSlots), 2);
    EXPECT_EQ(Listed.SlotOf(1, "same", "P", TaskSlots), 5);
}

TEST_F(ListedSlotsTest, NoSlotWhenTheLineOrTheSlotNoLongerAgree) {
    struct Case {
        const char* Why;
        int Item;
        const char* TextPart;
        const char* Program;
    };
    const Case cases[] = {
        {"other text part", 0, "edited", "P"},    {"other program name", 0, "same", "Q"},
        {"letter case counts", 0, "same", "p"},   {"blanks count", 0, "same ", "P"},
        {"line beyond the list", 2, "same", "P"}, {"negative line", -1, "same", "P"},
    };
    for (const Case& c : cases) EXPECT_EQ(Listed.SlotOf(c.Item, c.TextPart, c.Program, TaskSlots), -1) << c.Why;

    EmptySlot(TaskSlots[2]);
    EXPECT_EQ(Listed.SlotOf(0, "same", "P", TaskSlots), -1) << "emptied slot";
    EXPECT_EQ(Listed.SlotOf(1, "same", "P", TaskSlots), 5);
    Listed.Clear();
    EXPECT_EQ(Listed.SlotOf(1, "same", "P", TaskSlots), -1) << "cleared";
}
