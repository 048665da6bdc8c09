// A change made in the window while another program changed the file: the change is applied to what the
// file holds now and saved, or refused where it cannot be found; either way the table, the list and the
// file agree afterwards.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/StoreFixture.h"
#include "platform/LocalDate.h"
#include "taskstore/TaskCaption.h"
#include "taskstore/TaskRebase.h"

using ordelin::platform::TodayDayCount;

namespace {

// A window whose every finished load can be followed by another program's save, as a busy sync client does.
class TChangingView : public FakeTaskView {
public:
    // Empty unless a test sets it, and tested before the call because calling an empty
    // std::function throws. It may replace the file but must not start a load itself, or it would
    // call itself again through SetTaskColumnWidth.
    std::function<void()> AfterLoad;
    // The last call of every load the window makes, after the database's lock is let go.
    void SetTaskColumnWidth(int width) override {
        FakeTaskView::SetTaskColumnWidth(width);
        if (AfterLoad) AfterLoad();
    }
};

std::vector<std::string> Strings(std::initializer_list<std::string> items) { return items; }

// "text|status" of each task, in the file's order.
std::vector<std::string> Brief(const std::vector<TTaskRecord>& records) {
    // Leaves out the program and the date, so rows that depend on those must tell their tasks
    // apart by text or status.
    std::vector<std::string> out;
    for (const TTaskRecord& r : records) out.push_back(TextOf(r) + "|" + std::to_string(r.Status));
    return out;
}

class TaskRebaseTest : public StoreFixture {
public:
    void SetUp() override {
        StoreFixture::SetUp();
        // This second view belongs to this class, so it gets its list width here, after the base
        // has set up its own part.
        ChangingView.ListWidth = 500;
    }
    // Another program's save: a whole new file moved into the database's place.
    void ChangeOutside(const std::vector<TTaskRecord>& records) {
        // The new file is written at the database's path, so the window's own file steps aside
        // first and comes back before the last rename. That last step then replaces the very file
        // the window loaded, in one move. The database must already exist, because the first
        // rename throws otherwise.
        const std::string staged = Folder.File("theirs.dat");
        const std::string db = Db();
        std::filesystem::rename(db, Folder.File("mine.dat"));
        WriteDatabase(records);
        std::filesystem::rename(db, staged);
        std::filesystem::rename(Folder.File("mine.dat"), db);
        std::filesystem::rename(staged, db);
    }
    // Takes the file as the measure: the whole table must equal it, and the list must show the
    // captions of the current program's records in the file's order. It reads View, so it does not
    // suit a test that drives ChangingView.
    void ExpectTableListAndFileAgree() {
        EXPECT_EQ(Describe(ImageOfTable(TaskSlots)), Describe(DatabaseRecords()));
        std::vector<std::string> listed;
        for (const TTaskRecord& r : DatabaseRecords())
            if (ProgramNameOf(r) == View.Name) listed.push_back(TaskCaption(r));
        EXPECT_EQ(View.Captions(), listed);
    }
    void Add(const std::string& text) {
        // Adding to the program already open keeps the reload on the same list.
        View.To = View.Name;
        View.Text = text;
        Store.cmdAddClick();
    }
    void Apply(int action, std::initializer_list<int> ticked) {
        View.Action = action;
        View.Tick(ticked);
        Store.cmdDeleteClick();
    }
    void Undo() { Store.Undo(); }
    void Redo() { Store.Redo(); }
    void Edit(int item, const std::string& caption) {
        std::string s = caption;
        Store.lstTextEdited(item, s);
        // Keeps the text as the handler left it, because the handler may replace it. Nothing is
        // written into the view here, so the list can be compared with it afterwards.
        EditedCaption = s;
    }

    // Stays empty as long as no edit has run, which is how the shared test tells the edit rows
    // from the others.
    std::string EditedCaption;
    TChangingView ChangingView;
};

struct RebaseRow {
    const char* Name;
    std::vector<TTaskRecord> Start;               // what the window opens
    // May be null; the test checks it before the call.
    std::function<void(TaskRebaseTest&)> Before;  // the window's earlier change (for undo and redo)
    std::vector<TTaskRecord> Theirs;              // what the other program saved then
    std::function<void(TaskRebaseTest&)> Operation;
    std::vector<std::string> Messages;
    std::vector<std::string> File;  // Brief of the file after it
};

// GoogleTest finds this through the row's type, so it has to stay in the same namespace. It makes
// a failing row appear by its name instead of as raw bytes.
void PrintTo(const RebaseRow& row, std::ostream* os) { *os << row.Name; }

class EachOperationAfterAnOutsideChange : public TaskRebaseTest, public ::testing::WithParamInterface<RebaseRow> {};

// Must stand above RebaseRows, which copies it: objects in one source file are initialised in the
// order of their definitions, and the rows would otherwise read a string that does not exist yet.
const std::string Applied = TaskMessages::AppliedToNewContents;

// A task is found again by program, text and date, wherever it now stands. A mark disregards a
// status changed outside, but an edit is refused over one: "a" turned to done stays "a|5". Marks
// and deletes pass over a lost task and name it, while edits and undos are refused whole. Tasks
// that are added or put back go to the end, as "a" does after "theirs".
const RebaseRow RebaseRows[] = {
    {"an add adds to their table",
     {Task("P", "a")},
     nullptr,
     {Task("P", "a"), Task("P", "theirs")},
     [](TaskRebaseTest& t) { t.Add("mine"); },
     {Applied, TaskMessages::Added("P")},
     {"a|0", "theirs|0", "mine|0"}},
    {"a mark finds its task by program, text and date",
     {Task("P", "a"), Task("P", "b")},
     nullptr,
     {Task("Q", "other"), Task("P", "b", tsDone), Task("P", "a")},
     [](TaskRebaseTest& t) { t.Apply(1, {0}); },
     {Applied, TaskMessages::Marked},
     {"other|0", "b|5", "a|2"}},
    {"a mark passes over and names a task that is gone",
     {Task("P", "a"), Task("P", "b")},
     nullptr,
     {Task("P", "b")},
     [](TaskRebaseTest& t) {
         // Both lines are ticked but their file holds only "b". It becomes done, and the message
         // names "a", so one lost task does not hold up the rest.
         t.Apply(2, {0, 1});
     },
     {TaskMessages::AppliedPassingOver({"a"}), TaskMessages::Marked},
     {"b|5"}},
    {"a task of the same text and another date is another task",
     {Task("P", "a")},
     nullptr,
     {Task("P", "a", tsActive, 45000.0)},
     [](TaskRebaseTest& t) { t.Apply(4, {0}); },
     {TaskMessages::AppliedPassingOver({"a"}), TaskMessages::Deleted},
     {"a|0"}},
    {"a delete drops its task and keeps their change",
     {Task("P", "a"), Task("P", "b")},
     nullptr,
     {Task("P", "a"), Task("P", "b", tsImportant), Task("P", "c")},
     [](TaskRebaseTest& t) { t.Apply(4, {0}); },
     {Applied, TaskMessages::Deleted},
     {"b|2", "c|0"}},
    {"a delete of two equal tasks drops both",
     {Task("P", "same"), Task("P", "same")},
     nullptr,
     {Task("P", "new"), Task("P", "same"), Task("P", "same")},
     [](TaskRebaseTest& t) {
         // The equal tasks moved from places 0 and 1 to 1 and 2. Each tick must find its own one:
         // if both led to the first match, one "same" would remain.
         t.Apply(4, {0, 1});
     },
     {Applied, TaskMessages::Deleted},
     {"new|0"}},
    {"an edit goes through over its unchanged task",
     {Task("P", "a"), Task("P", "b")},
     nullptr,
     {Task("P", "new"), Task("P", "a"), Task("P", "b")},
     [](TaskRebaseTest& t) { t.Edit(0, "05.03.2024: a edited"); },
     {Applied, TaskMessages::Changed},
     {"new|0", "a edited|0", "b|0"}},
    {"an edit of a task they changed is refused",
     {Task("P", "a")},
     nullptr,
     {Task("P", "a", tsDone)},
     [](TaskRebaseTest& t) { t.Edit(0, "05.03.2024: a edited"); },
     {TaskMessages::ChangedOutside},
     {"a|5"}},
    {"an edit of a task they deleted is refused",
     {Task("P", "a"), Task("P", "b")},
     nullptr,
     {Task("P", "b")},
     [](TaskRebaseTest& t) { t.Edit(0, "05.03.2024: a edited"); },
     {TaskMessages::ChangedOutside},
     {"b|0"}},
    {"an undo of an add takes the task out of their table",
     {Task("P", "a")},
     [](TaskRebaseTest& t) { t.Add("mine"); },
     {Task("P", "theirs"), Task("P", "a"), Task("P", "mine", tsActive, TodayDayCount())},
     [](TaskRebaseTest& t) { t.Undo(); },
     {Applied},
     {"theirs|0", "a|0"}},
    {"an undo of a delete puts the tasks back beside theirs",
     {Task("P", "a"), Task("P", "b")},
     [](TaskRebaseTest& t) { t.Apply(4, {0}); },
     {Task("P", "b", tsDone), Task("P", "theirs")},
     [](TaskRebaseTest& t) { t.Undo(); },
     {Applied},
     {"b|5", "theirs|0", "a|0"}},
    {"an undo of a mark whose task they deleted is refused",
     {Task("P", "a"), Task("P", "b")},
     [](TaskRebaseTest& t) { t.Apply(1, {0}); },
     {Task("P", "b")},
     [](TaskRebaseTest& t) { t.Undo(); },
     {TaskMessages::ChangedOutside},
     {"b|0"}},
    {"a redo of a mark finds its task in their table",
     {Task("P", "a")},
     [](TaskRebaseTest& t) {
         // The mark and its undo leave a step to redo, and the task active again. The redo then
         // has to find "a" in second place in their file.
         t.Apply(2, {0});
         t.Undo();
     },
     {Task("P", "theirs"), Task("P", "a")},
     [](TaskRebaseTest& t) { t.Redo(); },
     {Applied},
     {"theirs|0", "a|5"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, EachOperationAfterAnOutsideChange, ::testing::ValuesIn(RebaseRows));

TEST_P(EachOperationAfterAnOutsideChange, IsAppliedToTheNewContentsOrRefused) {
    const RebaseRow& row = GetParam();
    WriteDatabase(row.Start);
    Open("P");
    if (row.Before) row.Before(*this);
    // Drops the messages of the opening and of the earlier change, so that only those of the
    // operation under test are compared.
    View.Messages.clear();
    for (auto& item : View.Items) item.Checked = false;
    // Comes after the earlier change and directly before the operation, so the window still holds
    // the old contents when it acts.
    ChangeOutside(row.Theirs);
    row.Operation(*this);
    EXPECT_EQ(View.Messages, row.Messages);
    EXPECT_EQ(Brief(DatabaseRecords()), row.File);
    ExpectTableListAndFileAgree();
    // An edit leaves the line it ends on as the list shows it, so the window writes nothing stale into it.
    if (!EditedCaption.empty() && !View.Items.empty()) {
        EXPECT_EQ(EditedCaption, View.Items[0].Caption);
    }
}

TEST_F(TaskRebaseTest, TheRebasedChangeIsOneStepThatUndoesOverTheirTable) {
    WriteDatabase({Task("P", "a")});
    Open("P");
    ChangeOutside({Task("P", "a"), Task("P", "theirs")});
    Add("mine");
    ASSERT_EQ(Brief(DatabaseRecords()), Strings({"a|0", "theirs|0", "mine|0"}));
    View.Messages.clear();
    Store.Undo();
    // Nobody changed the file since the window's own save, so the undo needs no replay and says
    // nothing.
    EXPECT_TRUE(View.Messages.empty());
    // Their task stays: the undo takes back only the add.
    EXPECT_EQ(Brief(DatabaseRecords()), Strings({"a|0", "theirs|0"}));
    Store.Redo();
    EXPECT_EQ(Brief(DatabaseRecords()), Strings({"a|0", "theirs|0", "mine|0"}));
}

struct ChangingRow {
    const char* Name;
    int Changes;  // how many times the file changes again after the window has read it
    bool Saved;
};

void PrintTo(const ChangingRow& row, std::ostream* os) { *os << row.Name; }

class AFileThatKeepsChanging : public TaskRebaseTest, public ::testing::WithParamInterface<ChangingRow> {};

// With RebaseTries - 1 changes, the load of the last try is the first left undisturbed, and its
// save goes through. One change more spoils that try as well, and the add must give up.
INSTANTIATE_TEST_SUITE_P(Rows, AFileThatKeepsChanging,
                         ::testing::Values(ChangingRow{"settles before the last try", RebaseTries - 1, true},
                                           ChangingRow{"changes at every try", RebaseTries, false}));

TEST_P(AFileThatKeepsChanging, IsRefusedAfterAFewTries) {
    const ChangingRow& row = GetParam();
    // A store of its own, since the fixture's Store drives View and would never reach the hook in
    // ChangingView.
    TTaskStore store(ChangingView, Archive);
    WriteDatabase({Task("P", "a")});
    ChangingView.Name = "P";
    store.cmdConnectClick();
    ChangeOutside({Task("P", "a"), Task("P", "outside 0")});
    int changes = 0;
    std::vector<TTaskRecord> theirs = {Task("P", "a"), Task("P", "outside 0")};
    ChangingView.AfterLoad = [&] {
        // The limit also covers loads after the tries, such as the one that follows a successful
        // save; without it those would change the file again and spoil the comparison.
        if (changes == row.Changes) return;
        ++changes;
        theirs.push_back(Task("P", "outside " + std::to_string(changes)));
        ChangeOutside(theirs);
    };
    ChangingView.Messages.clear();
    ChangingView.To = "P";
    ChangingView.Text = "mine";
    store.cmdAddClick();
    // The lambda refers to locals of this test, while ChangingView belongs to the fixture and
    // outlives them.
    ChangingView.AfterLoad = nullptr;
    EXPECT_EQ(changes, row.Changes);
    std::vector<std::string> expected = Brief(theirs);
    // A saved add stands behind all the outside tasks, which shows that it was replayed on the
    // newest contents. A refused one leaves their file exactly as it was.
    if (row.Saved) {
        expected.push_back("mine|0");
        EXPECT_EQ(ChangingView.Messages, Strings({Applied, TaskMessages::Added("P")}));
    } else {
        EXPECT_EQ(ChangingView.Messages, Strings({TaskMessages::ChangedOutside}));
    }
    EXPECT_EQ(Brief(DatabaseRecords()), expected);
    // Memory is the file: the refused task rides along with no later save.
    EXPECT_EQ(Describe(ImageOfTable(TaskSlots)), Describe(DatabaseRecords()));
}

// The replay itself, on tables alone: equal tasks are told apart by their order, and a table that
// would pass 1000 tasks is refused.
TEST(TaskRebase, EqualTasksAreToldApartByTheirOrder) {
    const TTaskRecord x = Task("P", "x");
    const TTaskRecord y = Task("P", "y");
    TTaskRecord xDone = x;
    xDone.Status = tsDone;
    TTaskRecord xEdited = x;
    StoreText(xEdited, "x edited");
    struct Row {
        const char* Name;
        TTaskChange Change;
        TTableImage Theirs;
        bool Applied;
        std::vector<std::string> Table;
    };
    // In a hand-written change the members are the task before, the task after and its place among
    // equal ones, counted from 0. With {x, xDone, 1} over {x, y, x}, the y is not counted and the
    // third entry is marked. A missing "after" removes the task. The last row asks for a second x
    // where there is one, so it is refused and the table comes back empty.
    const Row rows[] = {
        {"one of two equal tasks taken back", ChangeBetween({x, x}, {x}), {y, x, x}, true, {"y|0", "x|0"}},
        {"an equal task put back", ChangeBetween({x}, {x, x}), {x}, true, {"x|0", "x|0"}},
        {"the second of two equal tasks marked", {{{x, xDone, 1}}, false}, {x, y, x}, true, {"x|0", "y|0", "x|5"}},
        {"the second of two equal tasks edited", {{{x, xEdited, 1}}, false}, {x, x}, true, {"x|0", "x edited|0"}},
        {"a second equal task that is gone", {{{x, std::nullopt, 1}}, true}, {x}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRebaseResult result = Rebase(row.Change, row.Theirs);
        EXPECT_EQ(result.Applied, row.Applied);
        EXPECT_EQ(Brief(result.Table), row.Table);
    }
    // An empty "before" stands for an added task. With 1000 in the table it would be number 1001
    // and is refused; after one is taken away it makes exactly 1000 and is accepted.
    TTableImage full(TTaskSlots::Count, y);
    EXPECT_FALSE(Rebase({{{std::nullopt, x, 0}}, false}, full).Applied);
    full.pop_back();
    EXPECT_TRUE(Rebase({{{std::nullopt, x, 0}}, false}, full).Applied);
}

}  // namespace
