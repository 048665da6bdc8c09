// A save that fails leaves the table as the disk has it: the change the user was told failed is gone from
// the table and the list, and the next save (of another change) does not carry it to the disk.
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/StoreFixture.h"
#include "platform/FaultInjection.h"

using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;

namespace {

std::vector<std::string> LiveSlots() {
    std::vector<std::string> out;
    for (const TTaskRecord& slot : TaskSlots)
        if (IsLiveSlot(slot)) out.push_back(Describe(slot));
    return out;
}

struct Operation {
    const char* Name;
    std::function<void(StoreFixture&, FakeTaskView&, TTaskStore&)> Run;
};

void PrintTo(const Operation& row, std::ostream* os) { *os << row.Name; }

class SaveRollbackTest : public StoreFixture, public ::testing::WithParamInterface<Operation> {
public:
    using StoreFixture::Db;
};

TEST_P(SaveRollbackTest, AFailedSaveLeavesTableListAndFileAlike) {
    WriteDatabase({Task("P", "first"), Task("P", "second", tsImportant), Task("Q", "other")});
    Open("P");
    const std::vector<std::string> disk = Describe(DatabaseRecords());
    const std::vector<std::string> captions = View.Captions();
    ASSERT_EQ(LiveSlots(), disk);

    {
        // The move of the new file fails, as a full or failing disk makes it fail.
        FaultScope fault(1, EIO, static_cast<unsigned>(FaultOp::Rename));
        GetParam().Run(*this, View, Store);
    }
    EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::CannotOpenFile});
    EXPECT_EQ(Describe(DatabaseRecords()), disk);
    EXPECT_EQ(LiveSlots(), disk);
    EXPECT_EQ(View.Captions(), captions);

    // The next change goes to the disk alone.
    View.Messages.clear();
    View.To = "P";
    View.Text = "later";
    Store.cmdAddClick();
    ASSERT_EQ(View.Messages, std::vector<std::string>{TaskMessages::Added("P")});
    std::vector<std::string> expected = disk;
    expected.push_back(Describe(TaskSlots[3]));
    EXPECT_EQ(Describe(DatabaseRecords()), expected);
    EXPECT_EQ(LiveSlots(), expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, SaveRollbackTest,
                         ::testing::Values(Operation{"Add",
                                                     [](StoreFixture&, FakeTaskView& view, TTaskStore& store) {
                                                         view.To = "P";
                                                         view.Text = "not saved";
                                                         store.cmdAddClick();
                                                     }},
                                           Operation{"MarkDone",
                                                     [](StoreFixture&, FakeTaskView& view, TTaskStore& store) {
                                                         view.Action = 2;
                                                         view.Tick({0, 1});
                                                         store.cmdDeleteClick();
                                                     }},
                                           Operation{"Delete",
                                                     [](StoreFixture&, FakeTaskView& view, TTaskStore& store) {
                                                         view.Action = 4;
                                                         view.Tick({1});
                                                         store.cmdDeleteClick();
                                                     }},
                                           Operation{"EditInPlace",
                                                     [](StoreFixture&, FakeTaskView& view, TTaskStore& store) {
                                                         std::string s = "05.03.2024: changed";
                                                         store.lstTextEdited(0, s);
                                                         // The window names the line with what the handler leaves in s:
                                                         // the old caption.
                                                         view.Items[0].Caption = s;
                                                     }}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
