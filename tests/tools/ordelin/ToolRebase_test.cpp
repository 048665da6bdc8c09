// The tool's save over a file another writer saved between the tool's load and its save (the window, a
// second ordelin, a sync client): the command's change is applied to the newer file and saved, the user
// is told on standard error; a change of date or text over a task that changed is refused as before.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TToolDatabase.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskRebase.h"
#include "tests/support/ScratchFolderTest.h"

namespace {

TTaskRecord Record(const std::string& text, int status = tsActive) {
    TTaskRecord r{};
    StoreProgramName(r, "P");
    StoreText(r, text);
    r.Status = static_cast<std::uint8_t>(status);
    r.Date = 45352.0;
    return r;
}

int SlotOf(const TTaskSlots& slots, const std::string& text) {
    for (int i = 0; i < TTaskSlots::Count; ++i)
        if (IsLiveSlot(slots[i]) && TextOf(slots[i]) == text) return i;
    return -1;
}

// "text|status" of the database's tasks, read by a load apart from the tool's.
std::vector<std::string> OnDisk(const std::string& path) {
    std::ostringstream err;
    TToolDatabase db(path, err);
    EXPECT_TRUE(db.Load(false)) << err.str();
    std::vector<std::string> out;
    for (const TTaskRecord& r : db.Slots())
        if (IsLiveSlot(r)) out.push_back(TextOf(r) + "|" + std::to_string(r.Status));
    return out;
}

struct ToolRow {
    const char* Name;
    std::function<void(TTaskSlots&)> Command;  // what the tool's command does to its table
    std::function<void(TTaskSlots&)> Other;    // what the other writer saved meanwhile
    bool Saved;
    std::string Told;  // the line on standard error before the save's own words, if any
    std::vector<std::string> File;
};

void PrintTo(const ToolRow& row, std::ostream* os) { *os << row.Name; }

class ToolSaveAfterAnOutsideChange : public ScratchFolderTest, public ::testing::WithParamInterface<ToolRow> {};

const ToolRow ToolRows[] = {
    {"add",
     [](TTaskSlots& s) { s[s.FirstFree()] = Record("mine"); },
     [](TTaskSlots& s) { s[s.FirstFree()] = Record("theirs"); },
     true,
     TaskMessages::AppliedToNewContents,
     {"a|0", "b|0", "theirs|0", "mine|0"}},
    {"mark",
     [](TTaskSlots& s) { s[SlotOf(s, "b")].Status = tsDone; },
     [](TTaskSlots& s) { EmptySlot(s[SlotOf(s, "a")]); },
     true,
     TaskMessages::AppliedToNewContents,
     {"b|5"}},
    {"delete of a task they deleted",
     [](TTaskSlots& s) {
         EmptySlot(s[SlotOf(s, "a")]);
         EmptySlot(s[SlotOf(s, "b")]);
     },
     [](TTaskSlots& s) { EmptySlot(s[SlotOf(s, "a")]); },
     true,
     TaskMessages::AppliedPassingOver({"a"}),
     {}},
    {"edit over a task they changed",
     [](TTaskSlots& s) { StoreText(s[SlotOf(s, "a")], "a edited"); },
     [](TTaskSlots& s) { s[SlotOf(s, "a")].Status = tsImportant; },
     false,
     "",
     {"a|2", "b|0"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, ToolSaveAfterAnOutsideChange, ::testing::ValuesIn(ToolRows));

TEST_P(ToolSaveAfterAnOutsideChange, AppliesTheCommandToTheNewerFile) {
    const ToolRow& row = GetParam();
    const std::string path = P("Ordelin.dat");
    {
        std::ostringstream err;
        TToolDatabase first(path, err);
        ASSERT_TRUE(first.Load(true));
        first.Slots()[0] = Record("a");
        first.Slots()[1] = Record("b");
        ASSERT_TRUE(first.Save()) << err.str();
    }
    std::ostringstream err;
    TToolDatabase tool(path, err);
    ASSERT_TRUE(tool.Load(false));
    row.Command(tool.Slots());
    {
        std::ostringstream otherErr;
        TToolDatabase other(path, otherErr);
        ASSERT_TRUE(other.Load(false));
        row.Other(other.Slots());
        ASSERT_TRUE(other.Save()) << otherErr.str();
    }
    EXPECT_EQ(tool.Save(), row.Saved);
    EXPECT_EQ(tool.Rebased(), row.Saved);
    const std::string told = err.str();
    if (row.Saved) {
        EXPECT_EQ(told.substr(0, row.Told.size() + 1), row.Told + "\n");
    } else {
        EXPECT_NE(told.find(TaskMessages::ChangedOutside), std::string::npos) << told;
    }
    EXPECT_EQ(OnDisk(path), row.File);
}

}  // namespace
