// The five task handlers: open, add, apply, show and edit in place.
#include <cerrno>

#include "tests/support/StoreFixture.h"
#include "platform/FaultInjection.h"
#include "platform/LocalDate.h"
#include "taskstore/EConvertError.h"

using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;
using ordelin::platform::FormatShortDate;
using ordelin::platform::TodayDayCount;
namespace fs = std::filesystem;

namespace {

// Wraps a braced list in a call, because the preprocessor would split a bare {"a", "b"} at its
// comma and hand EXPECT_EQ too many arguments.
std::vector<std::string> Strings(std::initializer_list<std::string> items) { return items; }

}  // namespace

// Each test fills the fake View's fields, calls a Store handler directly, then compares three
// things: what the view was told, the table in TaskSlots, and the file read back through
// DatabaseRecords.
class TaskOperationsTest : public StoreFixture {
protected:
    // Ends an in-place edit as the list does: the handler runs, then the item shows s.
    void Edit(int item, std::string s) {
        // The handler gets the local copy s and may rewrite it, and whatever s holds afterwards
        // becomes the caption. If the handler throws, the caption stays as it was, which is why
        // the impossible-date test calls the handler itself.
        Store.lstTextEdited(item, s);
        View.Items.at(static_cast<std::size_t>(item)).Caption = s;
    }
    // Counts the failure of a file operation as the planned error of a full disk.
    static unsigned Writes() { return static_cast<unsigned>(FaultOp::Write); }
};

// --- open -------------------------------------------------------------------------------------

TEST_F(TaskOperationsTest, OpenWithAnEmptyNameChangesNothing) {
    WriteDatabase({Task("P", "t")});
    Open("P");
    const auto items = View.Captions();
    // The refusal comes before anything is cleared, so P's list and the drop-down entries survive.
    // The log holds the box alone: not even the connecting status is set.
    View.Name = "";
    Store.cmdConnectClick();
    EXPECT_EQ(View.Log, Strings({"box: Введите название программы"}));
    EXPECT_EQ(View.Captions(), items);
    EXPECT_EQ(View.NameItems, Strings({"P"}));
}

// Log keeps status texts and boxes in one sequence with a prefix for each kind, so it can prove
// their order. Status and Messages taken separately could not.
TEST_F(TaskOperationsTest, OpenSaysItConnectsThenCountsTheProgramsTasks) {
    WriteDatabase({Task("P", "t1"), Task("Q", "q"), Task("P", "t2")});
    struct Case {
        const char* Name;
        std::vector<std::string> Captions;
        const char* Status;
    };
    const Case cases[] = {
        {"P", {"01.03.2024: t1", "01.03.2024: t2"}, "Для программы \"P\" 2 заданий"},
        {"Nobody", {}, "Для программы \"Nobody\" 0 заданий"},
    };
    for (const Case& c : cases) {
        View.Name = c.Name;
        View.Log.clear();
        // Emptied so that the check below proves the open refills it. The names come from the
        // whole file and not from the program asked for: P has two tasks but is listed once, and
        // Nobody has none and is not added.
        View.NameItems.clear();
        Store.cmdConnectClick();
        EXPECT_EQ(View.Log, Strings({"status: Подключение к базе данных", std::string("status: ") + c.Status}));
        EXPECT_EQ(View.Captions(), c.Captions);
        EXPECT_EQ(View.NameItems, Strings({"P", "Q"}));
    }
}

// --- add --------------------------------------------------------------------------------------

TEST_F(TaskOperationsTest, AddForANewProgramSavesListsAndConfirms) {
    WriteDatabase({Task("Old", "o")});
    Open("Old");
    View.To = "Новая";
    View.Text = "Позвонить поставщику\r\nи уточнить сроки";
    Store.cmdAddClick();

    // The order shows the path of an add: the task is saved, the program is opened again, which
    // sets both status texts, and only then does the box confirm. A box ahead of the status lines
    // would mean a confirmation before the reload.
    EXPECT_EQ(View.Log, Strings({"status: Подключение к базе данных", "status: Для программы \"Новая\" 1 заданий",
                                 "box: Задание для программы \"Новая\" успешно добавлено в базу данных"}));
    // The add moves the window from Old to the program it was given, so the reloaded list shows
    // the new task and not the tasks of Old.
    EXPECT_EQ(View.Name, "Новая");
    EXPECT_EQ(View.NameItems, Strings({"Old", "Новая"}));
    EXPECT_EQ(View.ToItems, View.NameItems);
    ASSERT_EQ(View.Items.size(), 1u);
    EXPECT_EQ(View.Items[0].Caption, FormatShortDate(TodayDayCount()) + ": Позвонить поставщику\r\nи уточнить сроки");
    EXPECT_EQ(View.Items[0].ImageIndex, tsActive);
    // The input fields keep their contents after a successful add. A second click would therefore
    // add the same task again, which the test of the full table relies on.
    EXPECT_EQ(View.To, "Новая");
    EXPECT_EQ(View.Text, "Позвонить поставщику\r\nи уточнить сроки");
    EXPECT_EQ(
        Describe(DatabaseRecords()),
        Describe(std::vector<TTaskRecord>{
            Task("Old", "o"), Task("Новая", "Позвонить поставщику\r\nи уточнить сроки", tsActive, TodayDayCount())}));
}

// The stored name is cut to 99 characters and the text to 255, while the name field keeps all 120.
// The reload compares the full 120 characters with the stored 99, finds no match, and so shows an
// empty list and a count of 0 although the task was saved.
TEST_F(TaskOperationsTest, AddCutsTheNameButTheNameFieldKeepsItAll) {
    Open("P");
    const std::string longName(120, 'N');
    View.To = longName;
    View.Text = std::string(300, 'T');
    Store.cmdAddClick();
    EXPECT_EQ(View.Name, longName);
    EXPECT_TRUE(View.Items.empty());
    EXPECT_EQ(View.Status, "Для программы \"" + longName + "\" 0 заданий");
    EXPECT_EQ(View.NameItems, Strings({std::string(99, 'N')}));
    const std::vector<TTaskRecord> records = DatabaseRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(ProgramNameOf(records[0]), std::string(99, 'N'));
    EXPECT_EQ(TextOf(records[0]), std::string(255, 'T'));
    EXPECT_EQ(View.Messages, Strings({TaskMessages::Added(longName)}));
}

// An empty program name is what marks a slot as free. The add still writes the record, then its
// reopening stops at the empty name with the first box, and the confirmation follows as the
// second.
TEST_F(TaskOperationsTest, AddWithoutAProgramIsSavedUnlistedAndItsSlotIsTakenNext) {
    Open("P");
    View.To = "";
    View.Text = "orphan";
    Store.cmdAddClick();
    EXPECT_EQ(View.Messages, Strings({TaskMessages::EnterProgramName, TaskMessages::Added("")}));
    EXPECT_EQ(Describe(DatabaseRecords()),
              Describe(std::vector<TTaskRecord>{Task("", "orphan", tsActive, TodayDayCount())}));

    // Nothing reloaded the table, so the orphan still sits in slot 0, which is free: the next add takes it.
    View.To = "P";
    View.Text = "real";
    Store.cmdAddClick();
    EXPECT_EQ(Describe(DatabaseRecords()),
              Describe(std::vector<TTaskRecord>{Task("P", "real", tsActive, TodayDayCount())}));
}

TEST_F(TaskOperationsTest, AddRefusesWhatCannotBeSaved) {
    WriteDatabase({Task("P", "t")});
    Open("P");
    const std::string before = FileBytes(Db());
    View.To = "P";

    View.Text = "";
    Store.cmdAddClick();
    EXPECT_EQ(View.Messages, Strings({TaskMessages::EnterTaskText}));
    EXPECT_EQ(FileBytes(Db()), before);

    // Taking a slot needs no more than a program name, so this fills the table in memory without
    // touching the file. The add must then find no free slot and must leave the file's bytes
    // alone.
    for (int i = 0; i < TTaskSlots::Count; ++i) StoreProgramName(TaskSlots[i], "P");
    View.Messages.clear();
    View.Text = "one too many";
    Store.cmdAddClick();
    EXPECT_EQ(View.Messages, Strings({TaskMessages::DatabaseFull}));
    EXPECT_EQ(FileBytes(Db()), before);
}

// Works at the limit itself: 999 tasks are loaded, the first add takes the last slot and makes
// 1000, and the second click, with the same fields, must be refused without changing the count in
// the file.
TEST_F(TaskOperationsTest, FullTableOf1000TasksRefusesTheNextAdd) {
    std::vector<TTaskRecord> records;
    for (int i = 0; i < 999; ++i) records.push_back(Task("P", "t" + std::to_string(i)));
    WriteDatabase(records);
    Open("P");
    View.To = "P";
    View.Text = "the thousandth";
    Store.cmdAddClick();
    EXPECT_EQ(View.Status, "Для программы \"P\" 1000 заданий");
    View.Messages.clear();
    Store.cmdAddClick();
    EXPECT_EQ(View.Messages, Strings({TaskMessages::DatabaseFull}));
    EXPECT_EQ(DatabaseRecords().size(), 1000u);
}

TEST_F(TaskOperationsTest, FailedSaveStopsTheAddAndForgetsTheTask) {
    WriteDatabase({Task("P", "t")});
    Open("P");
    View.Status = "kept";
    View.To = "Q";
    View.Text = "lost";
    {
        // The fault ends with this block, so the second add below runs against a working disk.
        FaultScope fault(1, ENOSPC, Writes());
        Store.cmdAddClick();
    }
    EXPECT_EQ(View.Log, Strings({"box: Невозможно открыть файл"}));
    EXPECT_EQ(View.Name, "P");
    EXPECT_EQ(View.Status, "kept");
    // P's task sits in slot 0, so the failed add had taken slot 1. It has to be emptied again, or
    // the next successful save would write "lost" to the file beside "saved".
    EXPECT_TRUE(IsFreeSlot(TaskSlots[1]));

    // The failed task does not ride along with the next save.
    View.Text = "saved";
    Store.cmdAddClick();
    EXPECT_EQ(Describe(DatabaseRecords()),
              Describe(std::vector<TTaskRecord>{Task("P", "t"), Task("Q", "saved", tsActive, TodayDayCount())}));
}

// --- apply ------------------------------------------------------------------------------------

struct ApplyCase {
    // Position in the list of actions: 0 to 3 set the status to active, important, done or
    // cancelled, and 4 deletes.
    int Action;
    std::vector<std::string> After;  // captions of P after the apply
    std::vector<int> Images;
    const char* Confirmation;
};

class ApplyTest : public TaskOperationsTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyTest, ChangesOnlyTheTickedTasksThenSavesReloadsAndConfirms) {
    const ApplyCase& c = GetParam();
    WriteDatabase({Task("P", "a", tsImportant), Task("Q", "b"), Task("P", "c", tsDone), Task("P", "d", tsCancelled)});
    Open("P");
    View.Tick({0, 1});
    View.Action = c.Action;
    Store.cmdDeleteClick();

    EXPECT_EQ(View.Captions(), c.After);
    std::vector<int> images;
    for (const auto& item : View.Items) {
        images.push_back(item.ImageIndex);
        // The reload builds the list anew, so no tick is carried over to be applied a second time.
        EXPECT_FALSE(item.Checked);
    }
    EXPECT_EQ(images, c.Images);
    EXPECT_EQ(View.Messages, Strings({c.Confirmation}));
    // What the list shows is what the database holds.
    const std::vector<TTaskRecord> records = DatabaseRecords();
    // The one extra record is Q's "b", which no action may touch: marking leaves 3 + 1 records and
    // deleting leaves 1 + 1.
    EXPECT_EQ(records.size(), c.After.size() + 1);
}

// The unticked "d" starts as cancelled and must stay so in each row, whichever status the ticked
// tasks receive. The lambda names the cases by their action, such as Action4, so a failing one can
// be told from the test's name.
INSTANTIATE_TEST_SUITE_P(Actions, ApplyTest,
                         ::testing::Values(ApplyCase{0,
                                                     {"01.03.2024: a", "01.03.2024: c", "01.03.2024: d"},
                                                     {tsActive, tsActive, tsCancelled},
                                                     TaskMessages::Marked},
                                           ApplyCase{1,
                                                     {"01.03.2024: a", "01.03.2024: c", "01.03.2024: d"},
                                                     {tsImportant, tsImportant, tsCancelled},
                                                     TaskMessages::Marked},
                                           ApplyCase{2,
                                                     {"01.03.2024: a", "01.03.2024: c", "01.03.2024: d"},
                                                     {tsDone, tsDone, tsCancelled},
                                                     TaskMessages::Marked},
                                           ApplyCase{3,
                                                     {"01.03.2024: a", "01.03.2024: c", "01.03.2024: d"},
                                                     {tsCancelled, tsCancelled, tsCancelled},
                                                     TaskMessages::Marked},
                                           ApplyCase{4, {"01.03.2024: d"}, {tsCancelled}, TaskMessages::Deleted}),
                         [](const auto& info) { return "Action" + std::to_string(info.param.Action); });

// The confirmation follows from the action chosen and not from how many tasks it changed. The save
// is not skipped either, which shows in the record without a text leaving the file.
TEST_F(TaskOperationsTest, ApplyWithNothingTickedStillSavesReloadsAndConfirms) {
    WriteDatabase({Task("P", "a"), Task("P", "")});  // the record without a text drops out on the save
    Open("P");
    View.Action = 2;
    Store.cmdDeleteClick();
    EXPECT_EQ(View.Messages, Strings({TaskMessages::Marked}));
    EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "a")}));
    EXPECT_EQ(View.Captions(), Strings({"01.03.2024: a"}));
}

// A ticked line is looked up under the name that stands in the field now. P's caption "01.03.2024:
// a" has no counterpart among Q's tasks, so nothing is deleted, yet the save, the reload for Q and
// the confirmation still run.
TEST_F(TaskOperationsTest, ApplyAfterTheNameChangedFindsNoSlotAndReloadsForTheNewName) {
    WriteDatabase({Task("P", "a"), Task("Q", "q")});
    Open("P");
    View.Tick({0});
    View.Name = "Q";
    View.Action = 4;
    Store.cmdDeleteClick();
    EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "a"), Task("Q", "q")}));
    EXPECT_EQ(View.Captions(), Strings({"01.03.2024: q"}));
    EXPECT_EQ(View.Messages, Strings({TaskMessages::Deleted}));
}

TEST_F(TaskOperationsTest, TwoTasksWithTheSameTextAreTwoTasks) {
    struct Case {
        const char* Why;
        // An initializer_list does not own its elements. The braces in cases keep the arrays alive
        // as long as cases itself, because they initialise this member directly; a constructor
        // taking the list would leave it dangling.
        std::initializer_list<int> Ticked;
        int Action;
        std::vector<std::string> Left;  // the list after the apply, as "caption/image"
    };
    const Case cases[] = {
        {"both marked", {0, 1}, 1, {"01.03.2024: same/2", "02.03.2024: same/2", "01.03.2024: other/0"}},
        {"second marked", {1}, 2, {"01.03.2024: same/0", "02.03.2024: same/5", "01.03.2024: other/0"}},
        {"second deleted", {1}, 4, {"01.03.2024: same/0", "01.03.2024: other/0"}},
        {"both deleted", {0, 1}, 4, {"01.03.2024: other/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        WriteDatabase({Task("P", "same", tsActive, 45352), Task("P", "same", tsActive, 45353), Task("P", "other")});
        Open("P");
        View.Tick(c.Ticked);
        View.Action = c.Action;
        Store.cmdDeleteClick();
        std::vector<std::string> left;
        for (const auto& item : View.Items) left.push_back(item.Caption + "/" + std::to_string(item.ImageIndex));
        EXPECT_EQ(left, c.Left);
        EXPECT_EQ(DatabaseRecords().size(), c.Left.size());
    }
}

TEST_F(TaskOperationsTest, ApplyAfterAFailedLoadOrSaveStops) {
    WriteDatabase({Task("P", "a")});
    const std::string before = FileBytes(Db());
    {
        FaultScope refused(WorkFileReadOpen(), EIO, static_cast<unsigned>(FaultOp::Open));
        Open("P");
    }
    // The load failed, so a ticked line is put in by hand to give the handler something to work
    // on. It must refuse nevertheless: saving a table that was never filled from the file would
    // replace the file's tasks.
    View.Items = {{"01.03.2024: a", 0, true}};
    View.Action = 4;
    Store.cmdDeleteClick();
    EXPECT_EQ(View.Messages, Strings({TaskMessages::NotLoaded}));
    EXPECT_EQ(FileBytes(Db()), before);

    WriteDatabase({Task("P", "a")});
    Open("P");
    View.Tick({0});
    View.Status = "kept";
    {
        FaultScope fault(1, ENOSPC, Writes());
        Store.cmdDeleteClick();
    }
    EXPECT_EQ(View.Log, Strings({"box: Невозможно открыть файл"}));
    EXPECT_TRUE(View.Items[0].Checked);  // no reload followed
    EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "a")}));
}

// --- show -------------------------------------------------------------------------------------

TEST_F(TaskOperationsTest, DoubleClickShowsTheTextPartOfTheSelectedCaption) {
    struct Case {
        int Selected;
        std::vector<std::string> Shown;
    };
    // The text part begins at the 13th character, after the ten of the date, the colon and the
    // blank. The second caption ends exactly there and "short" ends before it, so both give an
    // empty text.
    View.Items = {{"01.03.2024: Купить\r\nхлеб", 0, false}, {"01.03.2024: ", 0, false}, {"short", 0, false}};
    const Case cases[] = {
        {0, {"Купить\r\nхлеб"}}, {1, {""}}, {2, {""}}, {-1, {}}, {3, {}},
    };
    for (const Case& c : cases) {
        View.Messages.clear();
        View.Selected = c.Selected;
        Store.lstTextDblClick();
        EXPECT_EQ(View.Messages, c.Shown) << c.Selected;
    }
}

// --- edit in place ----------------------------------------------------------------------------

TEST_F(TaskOperationsTest, EditStoresTheNewDateAndTextAndSaves) {
    struct Case {
        std::string Typed;
        double Date;
        std::string Text;
        bool LineKeepsItsSlot;  // the stored text is the line's text part
    };
    // The dates are day counts: 29.02.2024 is 45351, so 05.03.2024, five days on, is 45356. A
    // blank may stand for the day's leading zero, and the third row shows that the 11th and 12th
    // characters need not be a colon and a blank.
    const Case cases[] = {
        {"05.03.2024: новый текст", 45356, "новый текст", true},
        {" 5.03.2024: blanks around the day", 45356, "blanks around the day", true},
        {"29.02.2024  x", 45351, "x", true},
        // From the 13th character on, cut to 255: the longer line then no longer matches its slot.
        {"05.03.2024:" + std::string(300, 'x'), 45356, std::string(255, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        WriteDatabase({Task("Q", "other"), Task("P", "old text")});
        Open("P");
        Edit(0, c.Typed);
        EXPECT_EQ(View.Messages, Strings({TaskMessages::Changed}));
        // The line keeps what was typed, and the date is not put into the standard form: "
        // 5.03.2024" stays with its blank although 45356 is stored.
        EXPECT_EQ(View.Items[0].Caption, c.Typed);
        EXPECT_EQ(Describe(DatabaseRecords()),
                  Describe(std::vector<TTaskRecord>{Task("Q", "other"), Task("P", c.Text, tsActive, c.Date)}));
        // The list is not reloaded, and the edited line still leads to its slot.
        View.Tick({0});
        View.Action = 2;
        Store.cmdDeleteClick();
        ASSERT_EQ(View.Items.size(), 1u);
        // In the last row the line has 11 characters before the 300 x, so its text part is 299
        // long while 255 are stored. The lookup fails, the apply changes nothing, and the reloaded
        // task is still active.
        EXPECT_EQ(View.Items[0].ImageIndex, c.LineKeepsItsSlot ? tsDone : tsActive);
    }
}

// A date needs full stops as its third and sixth characters. The third entry has the first stop
// but not the second, and the last two are too short to hold both, so short input must be refused
// without reading past its end.
TEST_F(TaskOperationsTest, EditWithoutFullStopsIsRefusedAndTheLineLosesItsSlot) {
    const char* typed[] = {"2024-03-05: x", "05/03/2024: x", "05.03-2024: x", "05.0", ""};
    for (const char* s : typed) {
        SCOPED_TRACE(s);
        WriteDatabase({Task("P", "old")});
        Open("P");
        const std::string before = FileBytes(Db());
        // The handler refuses the text, but the line still takes it, as the real list does when an
        // edit ends. From here on the caption and the slot disagree.
        Edit(0, s);
        EXPECT_EQ(View.Messages, Strings({TaskMessages::DateExpected}));
        EXPECT_EQ(View.Items[0].Caption, s);
        EXPECT_EQ(Describe(TaskSlots[0]), Describe(Task("P", "old")));
        EXPECT_EQ(FileBytes(Db()), before);

        // Until the next load the line finds no slot.
        View.Tick({0});
        View.Action = 4;
        Store.cmdDeleteClick();
        EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "old")}));
    }
}

// These texts have both full stops and so pass the first check; the conversion of the first ten
// characters then fails. The error must leave the handler before the slot, the file or the typed
// text is touched, and without a message box.
TEST_F(TaskOperationsTest, EditWithAnImpossibleDateThrowsAndStoresNothing) {
    const std::pair<std::string, std::string> cases[] = {
        {"31.02.2024: x", "'31.02.2024' is not a valid date"}, {"00.01.2024: x", "'00.01.2024' is not a valid date"},
        {"01.13.2024", "'01.13.2024' is not a valid date"},    {"ab.cd.efgh: x", "'ab.cd.efgh' is not a valid date"},
        {"01.02.20Я4: x", "'01.02.20Я4' is not a valid date"},
    };
    // Opened once for all the cases: since none may store anything, a change that one case let
    // through would also show up in the next.
    WriteDatabase({Task("P", "old")});
    Open("P");
    const std::string before = FileBytes(Db());
    for (const auto& [typed, message] : cases) {
        std::string s = typed;
        try {
            Store.lstTextEdited(0, s);
            ADD_FAILURE() << typed << " was accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(s, typed);
        EXPECT_TRUE(View.Messages.empty());
        EXPECT_EQ(Describe(TaskSlots[0]), Describe(Task("P", "old")));
        EXPECT_EQ(FileBytes(Db()), before);
    }
}

TEST_F(TaskOperationsTest, EditOfALineWithoutASlotSavesNothingAndSaysSo) {
    WriteDatabase({Task("P", "old")});
    Open("P");
    const std::string before = FileBytes(Db());
    // The typed date is valid and the text differs, so the lookup under the name "Other" is what
    // fails. The slot that still holds P's task must not be written.
    View.Name = "Other";  // changed without opening
    Edit(0, "05.03.2024: new");
    EXPECT_EQ(View.Messages, Strings({TaskMessages::TaskNotFound}));
    EXPECT_EQ(FileBytes(Db()), before);
}

TEST_F(TaskOperationsTest, EditThatChangesNothingSavesNothingAndSaysNothing) {
    WriteDatabase({Task("P", "old text")});
    Open("P");
    const std::string before = FileBytes(Db());
    const std::string caption = View.Items[0].Caption;
    // Even a line that finds no slot or a table that is not loaded: nothing happened, so nothing is said.
    const struct {
        const char* Name;
        std::string OtherProgram;
    } cases[] = {{"the caption as it stands", ""}, {"the program name changed meanwhile", "Other"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        View.Messages.clear();
        // Under this name the line finds no slot, which would otherwise bring the TaskNotFound
        // box. Silence here proves that the comparison with the old caption comes before the
        // lookup.
        if (!c.OtherProgram.empty()) View.Name = c.OtherProgram;
        Edit(0, caption);
        EXPECT_TRUE(View.Messages.empty());
        EXPECT_EQ(View.Items[0].Caption, caption);
        EXPECT_EQ(FileBytes(Db()), before);
    }
    // One changed character is a change.
    View.Name = "P";
    std::string changed = caption;
    changed.back() = 'X';
    Edit(0, changed);
    EXPECT_EQ(View.Messages, Strings({TaskMessages::Changed}));
    EXPECT_NE(FileBytes(Db()), before);
}

TEST_F(TaskOperationsTest, EditAfterAFailedLoadOrSaveStops) {
    WriteDatabase({Task("P", "old")});
    {
        FaultScope refused(WorkFileReadOpen(), EIO, static_cast<unsigned>(FaultOp::Open));
        Open("P");
    }
    // Put in by hand because the load failed. The new caption differs from it, so the edit is not
    // passed over as unchanged and gets as far as the check for a loaded table.
    View.Items = {{"01.03.2024: old", 0, false}};
    Edit(0, "05.03.2024: new");
    EXPECT_EQ(View.Messages, Strings({TaskMessages::NotLoaded}));

    WriteDatabase({Task("P", "old")});
    Open("P");
    const std::string before = FileBytes(Db());
    {
        FaultScope fault(1, ENOSPC, Writes());
        Edit(0, "05.03.2024: new");
    }
    // The failed write gives this one box and no Changed after it, and the file keeps its old
    // bytes.
    EXPECT_EQ(View.Messages, Strings({TaskMessages::CannotOpenFile}));
    EXPECT_EQ(FileBytes(Db()), before);
}
