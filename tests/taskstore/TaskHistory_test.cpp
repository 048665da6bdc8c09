// Undo and redo in the task store over a fake window: every kind of change several steps deep with the
// database checked after each, the words the menu shows, a failed save during an undo, an undo refused
// after someone else's change, and restoring a kept version as one more step.
#include <cerrno>
#include <cstring>
#include <memory>
#include <filesystem>

#include "tests/support/StoreFixture.h"
#include "platform/FaultInjection.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TTaskHistory.h"
#include "taskstore/TaskActions.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TVersionStore.h"
#include "tests/support/FaultKind.h"

using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;

namespace {

std::vector<std::string> Strings(std::initializer_list<std::string> items) { return items; }

// Item numbers in these helpers are positions in the list of the opened program, not slots of the
// table, so a test that ticks or edits must count the lines its earlier changes left.
class TaskHistoryTest : public StoreFixture {
protected:
    // Runs a change through the store and notes the database it leaves.
    void Change(const std::function<void()>& change) {
        change();
        // The snapshot is taken from the file rather than from TaskSlots, so a later comparison
        // with it proves that the change or its undo was really saved.
        States.push_back(Describe(DatabaseRecords()));
    }
    void Apply(int action, std::initializer_list<int> ticked) {
        View.Action = action;
        View.Tick(ticked);
        Store.cmdDeleteClick();
    }
    void Add(const std::string& program, const std::string& text) {
        View.To = program;
        View.Text = text;
        Store.cmdAddClick();
    }
    void Edit(int item, const std::string& caption) {
        std::string s = caption;
        // The handler is called before the caption changes, because it still has to compare the
        // new text with the line as it stood. The at() throws if the item is not in the list.
        Store.lstTextEdited(item, s);
        View.Items.at(static_cast<std::size_t>(item)).Caption = s;
    }
    // The table in memory agrees with the file.
    void ExpectTableIsDisk() { EXPECT_EQ(Describe(ImageOfTable(TaskSlots)), Describe(DatabaseRecords())); }

    // The test puts the starting database in first, so States[i] is the database after i changes
    // and undoing change i must lead to States[i - 1].
    std::vector<std::vector<std::string>> States;
};

TEST_F(TaskHistoryTest, EveryKindOfChangeIsUndoneAndRedoneStepByStep) {
    // The task of Q sits between those of P, so list items 0, 1 and 2 stand for a, b and c in
    // slots 0, 1 and 3. A mix-up of items and slots would show in the snapshots.
    WriteDatabase({Task("P", "a"), Task("P", "b"), Task("Q", "q"), Task("P", "c")});
    Open("P");
    States.push_back(Describe(DatabaseRecords()));
    EXPECT_FALSE(Store.CanUndo());
    EXPECT_EQ(Store.UndoCaption(), "Отменить");
    EXPECT_EQ(Store.RedoCaption(), "Повторить");

    struct Step {
        const char* Caption;
        std::function<void()> Run;
    };
    // The order matters, since each step counts on the list the one before it left. After the add
    // the list is a, b, c, d; a and b are marked, then c; deleting items 0 and 2 removes a and c,
    // so item 0 of the last step is b.
    const Step steps[] = {
        {"Отменить: добавление задания", [this] { Add("P", "d"); }},
        {"Отменить: пометка 2 заданий как выполненных",
         [this] {
             Apply(2, {0, 1});
         }},
        {"Отменить: пометка 1 задания как важного", [this] { Apply(1, {2}); }},
        {"Отменить: удаление 2 заданий",
         [this] {
             Apply(4, {0, 2});
         }},
        {"Отменить: изменение задания", [this] { Edit(0, "05.03.2024: b edited"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Caption);
        Change(step.Run);
        EXPECT_EQ(Store.UndoCaption(), step.Caption);
        // A new change leaves nothing to redo, so the caption is the bare word without a colon and
        // a description.
        EXPECT_EQ(Store.RedoCaption(), "Повторить");
        ExpectTableIsDisk();
    }
    ASSERT_EQ(States.size(), 6u);
    // Neighbouring states must differ, or an undo that did nothing would pass the comparison
    // further down.
    for (std::size_t i = 1; i < States.size(); ++i) EXPECT_NE(States[i], States[i - 1]) << i;

    for (std::size_t back = States.size() - 1; back > 0; --back) {
        SCOPED_TRACE("undo to state " + std::to_string(back - 1));
        // Built before the undo, because afterwards UndoCaption already names the step before.
        // Cutting the prefix leaves the description, which must move unchanged from the undo
        // caption to the redo caption.
        const std::string redo = "Повторить: " + Store.UndoCaption().substr(std::string("Отменить: ").size());
        Store.Undo();
        EXPECT_EQ(Describe(DatabaseRecords()), States[back - 1]);
        EXPECT_EQ(Store.RedoCaption(), redo);
        ExpectTableIsDisk();
    }
    EXPECT_FALSE(Store.CanUndo());
    Store.Undo();  // nothing left: nothing happens
    EXPECT_EQ(Describe(DatabaseRecords()), States[0]);

    for (std::size_t forward = 1; forward < States.size(); ++forward) {
        SCOPED_TRACE("redo to state " + std::to_string(forward));
        Store.Redo();
        EXPECT_EQ(Describe(DatabaseRecords()), States[forward]);
        ExpectTableIsDisk();
    }
    EXPECT_FALSE(Store.CanRedo());

    // Two back, then a new change: what was undone can no longer be redone.
    Store.Undo();
    Store.Undo();
    // The two undos lead from States[5] to States[3], the state after c was marked important. The
    // add then branches off there, so undoing it must give States[3] again.
    EXPECT_TRUE(Store.CanRedo());
    Open("P");
    Add("P", "new");
    EXPECT_FALSE(Store.CanRedo());
    Store.Undo();
    EXPECT_EQ(Describe(DatabaseRecords()), States[3]);
}

TEST_F(TaskHistoryTest, AChangeThatChangesNothingIsNoStepAndRefusedChangesAreNone) {
    WriteDatabase({Task("P", "a")});
    Open("P");
    Apply(0, {});  // nothing ticked: saved, but the table is as it was
    // Both calls are refused before anything is saved: the caption has no full stops where a date
    // needs them, and the add has no text. Neither may leave a step behind.
    Edit(0, "no date here");
    Add("P", "");
    EXPECT_FALSE(Store.CanUndo());
}

TEST_F(TaskHistoryTest, TheWordsOfTheMenuAgreeWithTheNumber) {
    struct Row {
        std::string Got, Want;
    };
    const Row rows[] = {
        {TaskMessages::ChangeDelete(1), "удаление 1 задания"},
        {TaskMessages::ChangeDelete(3), "удаление 3 заданий"},
        {TaskMessages::ChangeDelete(11), "удаление 11 заданий"},
        {TaskMessages::ChangeDelete(21), "удаление 21 задания"},
        {ActionChange(TaskActions[3], 1), "пометка 1 задания как отмененного"},
        {ActionChange(TaskActions[0], 5), "пометка 5 заданий как активных"},
        {TaskMessages::WithChange(TaskMessages::Undo, "удаление 3 заданий"), "Отменить: удаление 3 заданий"},
        {TaskMessages::WithChange(TaskMessages::Redo, ""), "Повторить"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.Got, row.Want);
}

TEST_F(TaskHistoryTest, AFailedSaveDuringAnUndoLeavesTheTableAsTheDiskHasIt) {
    WriteDatabase({Task("P", "a"), Task("P", "b")});
    Open("P");
    Apply(4, {0});
    const auto afterDelete = Describe(DatabaseRecords());
    const testsupport::FaultKind kinds[] = {
        {"rename", FaultOp::Rename, EIO}, {"write", FaultOp::Write, ENOSPC}, {"flush", FaultOp::Flush, EIO}};
    for (const testsupport::FaultKind& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        View.Messages.clear();
        {
            // The fault is confined to this block, so the checks after it read the database
            // undisturbed.
            FaultScope fault(1, kind.Error, static_cast<unsigned>(kind.Op));
            Store.Undo();
        }
        EXPECT_EQ(View.Messages, Strings({TaskMessages::CannotOpenFile}));
        EXPECT_EQ(Describe(DatabaseRecords()), afterDelete);
        ExpectTableIsDisk();
        EXPECT_EQ(View.Captions().size(), 1u);
        // The step stays on the undo side after a failure. The loop relies on this: each kind of
        // fault hits the same undo of the same deletion, and the undo after the loop finally
        // carries it out.
        EXPECT_TRUE(Store.CanUndo());
    }
    Store.Undo();
    EXPECT_EQ(DatabaseRecords().size(), 2u);
}

TEST_F(TaskHistoryTest, AnUndoOverSomeoneElsesChangeIsRefused) {
    WriteDatabase({Task("P", "a")});
    Open("P");
    Add("P", "mine");
    // Another writer changes the database; the window then reads it in.
    {
        TZLBArchive archive;
        TTaskDatabase other(Db(), archive);
        TTaskSlots slots;
        ASSERT_TRUE(other.Load(slots).Ok());
        // The very task the undo would take back: no longer there to find.
        StoreText(slots[1], "theirs");
        ASSERT_TRUE(other.Save(slots).Ok());
    }
    Open("P");
    const auto theirs = Describe(DatabaseRecords());
    Store.Undo();
    EXPECT_EQ(View.Messages, Strings({TaskMessages::ChangedOutside}));
    EXPECT_EQ(Describe(DatabaseRecords()), theirs);
    // A change made after it can still be undone, back to their table.
    Add("P", "later");
    View.Messages.clear();
    Store.Undo();
    EXPECT_TRUE(View.Messages.empty());
    EXPECT_EQ(Describe(DatabaseRecords()), theirs);
}

TEST_F(TaskHistoryTest, RestoringAVersionIsOneMoreStep) {
    // The hook must be set before the deletion, since that save is what puts the two-task database
    // among the kept versions.
    Store.OnBeforeReplace = TVersionStore::KeepBeforeReplace();
    WriteDatabase({Task("P", "a"), Task("P", "b")});
    Open("P");
    const auto before = Describe(DatabaseRecords());
    Apply(4, {0, 1});
    const auto versions = TVersionStore(Db()).List();
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].TaskCount, 2);

    View.Messages.clear();
    Store.RestoreVersion(versions[0].Name());
    EXPECT_EQ(Describe(DatabaseRecords()), before);
    EXPECT_EQ(View.Captions().size(), 2u);
    ASSERT_EQ(View.Messages.size(), 1u);
    EXPECT_EQ(View.Messages[0], TaskMessages::Restored(versions[0].Stamp.DateText(), versions[0].Stamp.TimeText(), 2));
    EXPECT_EQ(Store.UndoCaption(),
              "Отменить: " + TaskMessages::ChangeRestore(versions[0].Stamp.DateText(), versions[0].Stamp.TimeText()));
    Store.Undo();
    // Undoing the restore leads back to the state just before it, the database emptied by the
    // deletion, and not to the start.
    EXPECT_TRUE(DatabaseRecords().empty());

    View.Messages.clear();
    // A name that matches no kept version is answered with a message that quotes it.
    Store.RestoreVersion("19990101-000000");
    EXPECT_EQ(View.Messages, Strings({TaskMessages::VersionNotFound("19990101-000000")}));
}

}  // namespace

namespace {

// A shared image is the live records in slot order, whatever image's storage it reuses: one let go of
// after a full table, a smaller one, none.
TEST(SharedTableImage, HoldsExactlyTheLiveRecordsWhateverStorageItReuses) {
    struct Row {
        const char* Why;
        int Live;  // this many tasks, spread over the table
    };
    const Row rows[] = {{"a full table", TTaskSlots::Count},
                        {"after it, a few tasks", 3},
                        {"after them, none", 0},
                        {"then half", TTaskSlots::Count / 2},
                        {"then one", 1}};
    auto table = std::make_unique<TTaskSlots>();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        table->EmptyAll();
        for (int i = 0; i < row.Live; ++i) {
            const int slot = i * (TTaskSlots::Count / row.Live);
            StoreProgramName((*table)[slot], "P");
            StoreText((*table)[slot], "task " + std::to_string(i));
        }
        const std::shared_ptr<const TTableImage> shared = SharedImageOfTable(*table);
        const TTableImage plain = ImageOfTable(*table);
        ASSERT_EQ(shared->size(), static_cast<std::size_t>(row.Live));
        EXPECT_TRUE(SameImage(*shared, plain));
        if (!plain.empty()) {
            EXPECT_EQ(std::memcmp(shared->data(), plain.data(), plain.size() * sizeof(TTaskRecord)), 0);
        }
        // Two held at once never share their storage.
        const std::shared_ptr<const TTableImage> second = SharedImageOfTable(*table);
        EXPECT_NE(second.get(), shared.get());
        EXPECT_TRUE(SameImage(*second, plain));
    }
}

}  // namespace
