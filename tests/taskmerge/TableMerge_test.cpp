// The merge rules, one row each: base, this computer's table, the other computer's copy, and what the
// merged table and its counts must be.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "taskstore/TaskCaption.h"
#include "taskstore/TaskFields.h"
#include "taskstore/merge/MergeMessage.h"
#include "taskstore/merge/TTableMerge.h"
#include "taskstore/merge/TaskIdentity.h"

namespace {

// Runs the three-way and two-way merges over small tables given as data, then checks table
// filling, conflict records, overflow and the user's message on tables of their own. Rows go
// through MergeRowTables as written, where task order and counts are compared, and again with the
// two sides exchanged, where only the tasks and the number of conflicts must agree. Tasks are
// compared as text from Show or as sorted keys. The shared tasks and Rows are built during static
// initialization in the order they stand here, so a task used in a row must be defined above Rows.
constexpr double Day = 46000.0;

// The record starts zeroed, so two calls with the same arguments give equal tasks; a row relies on
// this when it repeats a task to mean an untouched one.
TTaskRecord T(const std::string& text, int status = tsActive, double date = Day, const std::string& program = "P") {
    TTaskRecord record{};
    StoreProgramName(record, program);
    StoreText(record, text);
    record.Status = static_cast<std::uint8_t>(status);
    record.Date = date;
    return record;
}

using Tasks = std::vector<TTaskRecord>;

// Task i goes to slot i with no gaps, so the order in a row's list is also the order of the slots.
// The list must not be longer than the table.
TTaskSlots Table(const Tasks& tasks) {
    TTaskSlots slots;
    for (std::size_t i = 0; i < tasks.size(); ++i) slots[static_cast<int>(i)] = tasks[i];
    return slots;
}

// Keeps the order of the tasks, so comparing two of these strings also checks positions. The date
// is cut to a whole number: Day + 3 shows as 46003, and a difference in the time of day alone
// would not be seen.
std::string Show(const Tasks& tasks) {
    std::string text;
    for (const TTaskRecord& t : tasks)
        text += ProgramNameOf(t) + "/" + TextOf(t) + "/" + std::to_string(t.Status) + "/" +
                std::to_string(static_cast<int>(t.Date)) + " ";
    return text;
}

struct MergeRow {
    const char* Name;
    // False sends the row to MergeTwoWay, and Base is then not used.
    bool WithBase;
    Tasks Base, Ours, Theirs, Merged;
    // The first three are counted from the side of Ours: a task that only Ours added or deleted
    // leaves them at 0. Conflicts counts tasks on which the sides disagreed, whichever version was
    // kept.
    int Added, Changed, Deleted, Conflicts;
};

// GoogleTest finds this by argument-dependent lookup, so a failed row is reported by its name
// instead of as raw bytes.
void PrintTo(const MergeRow& row, std::ostream* os) { *os << row.Name; }

const TTaskRecord a = T("a"), b = T("b"), c = T("c"), d = T("d");

// With status conflicts the same version wins from either side, but the counts differ: important
// here against done there gives Changed 1, done here against important there gives Changed 0, and
// both give one conflict. Changes to different fields of one task combine without a conflict, as
// when b gets a new caption there and tsImportant here. Without a base a missing task cannot be
// known as deleted, so it stays, and equal tasks keep the larger count: {a, a} with {a} gives two,
// not three.
const std::vector<MergeRow> Rows = {
    {"NothingChanged", true, {a, b}, {a, b}, {a, b}, {a, b}, 0, 0, 0, 0},
    {"AddedTheirs", true, {a}, {a}, {a, c}, {a, c}, 1, 0, 0, 0},
    {"AddedOurs", true, {a}, {a, c}, {a}, {a, c}, 0, 0, 0, 0},
    {"AddedBothDifferent", true, {a}, {a, b}, {a, c}, {a, b, c}, 1, 0, 0, 0},
    {"SameTaskAddedOnBothIsOne", true, {a}, {a, c}, {a, c}, {a, c}, 0, 0, 0, 0},
    {"TwoEqualAddsOnOneSideStayTwo", true, {a}, {a, c, c}, {a}, {a, c, c}, 0, 0, 0, 0},
    {"StatusChangedTheirs", true, {a, b}, {a, b}, {T("a", tsDone), b}, {T("a", tsDone), b}, 0, 1, 0, 0},
    {"StatusChangedOurs", true, {a, b}, {a, T("b", tsImportant)}, {a, b}, {a, T("b", tsImportant)}, 0, 0, 0, 0},
    {"StatusChangedBothAlike", true, {a}, {T("a", tsDone)}, {T("a", tsDone)}, {T("a", tsDone)}, 0, 0, 0, 0},
    {"StatusConflictTheirsFurther", true, {a}, {T("a", tsImportant)}, {T("a", tsDone)}, {T("a", tsDone)}, 0, 1, 0, 1},
    {"StatusConflictOursFurther", true, {a}, {T("a", tsDone)}, {T("a", tsImportant)}, {T("a", tsDone)}, 0, 0, 0, 1},
    {"StatusConflictDoneOverCancelled",
     true,
     {a},
     {T("a", tsCancelled)},
     {T("a", tsDone)},
     {T("a", tsDone)},
     0,
     1,
     0,
     1},
    {"StatusChangesOfTwoTasksBothTaken",
     true,
     {a, b},
     {T("a", tsDone), b},
     {a, T("b", tsImportant)},
     {T("a", tsDone), T("b", tsImportant)},
     0,
     1,
     0,
     0},
    {"DeletedTheirsUnchangedOurs", true, {a, b}, {a, b}, {b}, {b}, 0, 0, 1, 0},
    {"DeletedOursUnchangedTheirs", true, {a, b}, {b}, {a, b}, {b}, 0, 0, 0, 0},
    {"DeletedBoth", true, {a, b}, {b}, {b}, {b}, 0, 0, 0, 0},
    {"DeletedTheirsChangedOursIsKept", true, {a, b}, {T("a", tsDone), b}, {b}, {T("a", tsDone), b}, 0, 0, 0, 1},
    {"DeletedOursChangedTheirsIsKept", true, {a, b}, {b}, {T("a", tsDone), b}, {T("a", tsDone), b}, 0, 0, 0, 1},
    {"CaptionEditedTheirsIsAnEdit",
     true,
     {a, b, c},
     {a, b, c},
     {a, T("b2", tsActive, Day + 3), c},
     {a, T("b2", tsActive, Day + 3), c},
     0,
     1,
     0,
     0},
    {"CaptionEditedOursIsAnEdit",
     true,
     {a, b, c},
     {a, T("b2", tsActive, Day + 3), c},
     {a, b, c},
     {a, T("b2", tsActive, Day + 3), c},
     0,
     0,
     0,
     0},
    {"LastCaptionEditedBesideAnAdd",
     true,
     {a, b},
     {a, b, d},
     {a, T("b2", tsActive, Day + 1)},
     {a, T("b2", tsActive, Day + 1), d},
     0,
     1,
     0,
     0},
    {"CaptionEditedTheirsStatusChangedOurs",
     true,
     {a, b, c},
     {a, T("b", tsImportant), c},
     {a, T("b2", tsActive, Day + 3), c},
     {a, T("b2", tsImportant, Day + 3), c},
     0,
     1,
     0,
     0},
    {"CaptionEditedBothLaterDateStays",
     true,
     {a, b},
     {a, T("b-ours", tsActive, Day + 1)},
     {a, T("b-theirs", tsActive, Day + 2)},
     {a, T("b-theirs", tsActive, Day + 2)},
     0,
     1,
     0,
     1},
    {"CaptionEditedTheirsDeletedOursIsKept",
     true,
     {a, b},
     {a},
     {a, T("b2", tsActive, Day + 1)},
     {a, T("b2", tsActive, Day + 1)},
     0,
     0,
     0,
     1},
    {"OtherProgramInThePlaceIsDeleteAndAdd",
     true,
     {a, b},
     {a, b},
     {a, T("b", tsActive, Day, "Q")},
     {a, T("b", tsActive, Day, "Q")},
     1,
     0,
     1,
     0},
    {"EqualTasksStayTwoFirstMarked", true, {a, a}, {T("a", tsDone), a}, {a, a}, {T("a", tsDone), a}, 0, 0, 0, 0},
    {"EqualTasksStayTwoSecondMarkedTheirs", true, {a, a}, {a, a}, {a, T("a", tsDone)}, {a, T("a", tsDone)}, 0, 1, 0, 0},
    {"EqualTasksOneDeletedTheirs", true, {a, a, b}, {a, a, b}, {a, b}, {a, b}, 0, 0, 1, 0},
    {"AddedTheirsInTheMiddleStaysThere", true, {a, b}, {a, b, c}, {a, d, b}, {a, d, b, c}, 1, 0, 0, 0},
    {"NoBaseKeepsEveryTask", false, {}, {a, b}, {a, c}, {a, b, c}, 1, 0, 0, 0},
    {"NoBaseDeletesNothing", false, {}, {a, b}, {b}, {a, b}, 0, 0, 0, 0},
    {"NoBaseEditedCaptionKeepsBoth",
     false,
     {},
     {a},
     {T("a2", tsActive, Day + 1)},
     {a, T("a2", tsActive, Day + 1)},
     1,
     0,
     0,
     0},
    {"NoBaseStatusDiffersOneStays", false, {}, {a}, {T("a", tsDone)}, {T("a", tsDone)}, 0, 1, 0, 1},
    {"NoBaseEqualTasksKeepTheLargerCount", false, {}, {a, a}, {a}, {a, a}, 0, 0, 0, 0},
    {"NoBaseEqualTasksTheirsHasMore", false, {}, {a}, {a, a}, {a, a}, 1, 0, 0, 0},
};

// Swapping exchanges only the two sides; the base stays the same, since it is the common past of
// both.
TMergeResult MergeRowTables(const MergeRow& row, bool swapped) {
    const TTaskSlots ours = Table(swapped ? row.Theirs : row.Ours);
    const TTaskSlots theirs = Table(swapped ? row.Ours : row.Theirs);
    return row.WithBase ? MergeThreeWay(Table(row.Base), ours, theirs) : MergeTwoWay(ours, theirs);
}

// Sorting removes the order, which may depend on which side is ours, while repeated tasks remain
// as repeated keys. The status byte is appended so that tasks differing in status alone do not
// compare equal.
std::vector<std::string> SortedTasks(const Tasks& tasks) {
    std::vector<std::string> keys;
    for (const TTaskRecord& t : tasks) keys.push_back(TaskKey(t) + static_cast<char>(t.Status));
    std::sort(keys.begin(), keys.end());
    return keys;
}

class MergeRules : public ::testing::TestWithParam<MergeRow> {};

TEST_P(MergeRules, MergedTableAndCounts) {
    const MergeRow& row = GetParam();
    const TMergeResult result = MergeRowTables(row, false);
    EXPECT_EQ(Show(result.Tasks), Show(row.Merged));
    // The counts are checked apart from the table, because a right table can come with wrong
    // numbers in the user's message.
    EXPECT_EQ(result.Added, row.Added);
    EXPECT_EQ(result.Changed, row.Changed);
    EXPECT_EQ(result.Deleted, row.Deleted);
    EXPECT_EQ(static_cast<int>(result.Conflicts.size()), row.Conflicts);
    EXPECT_TRUE(result.Overflow.empty());
    EXPECT_EQ(result.HadBase, row.WithBase);
    // This cannot be worked out from the counts: in DeletedOursChangedTheirsIsKept added, changed
    // and deleted are all 0, yet the task comes back into our table, so ChangesOurs must be true.
    EXPECT_EQ(result.ChangesOurs, Show(row.Merged) != Show(row.Ours));
}

// Which file the sync client kept under the database's name must not change what the two computers get.
TEST_P(MergeRules, SameTasksWhicheverCopyIsTheDatabase) {
    const MergeRow& row = GetParam();
    EXPECT_EQ(SortedTasks(MergeRowTables(row, true).Tasks), SortedTasks(row.Merged));
    // Only conflicts are compared here, since the other counts depend on the side: AddedTheirs has
    // Added 1 as written, but swapped the new task is already ours.
    EXPECT_EQ(MergeRowTables(row, true).Conflicts.size(), MergeRowTables(row, false).Conflicts.size());
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rows, MergeRules, ::testing::ValuesIn(Rows),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MergeResult, FillTablePutsTasksFirstAndEmptiesTheRest) {
    TMergeResult result = MergeTwoWay(Table({a, b}), Table({c}));
    // Four old tasks against three merged ones: the last d would survive if FillTable wrote only
    // the tasks it has.
    TTaskSlots slots = Table({d, d, d, d});
    result.FillTable(slots);
    EXPECT_EQ(Show(LiveTasks(slots)), Show({a, b, c}));
    EXPECT_TRUE(IsFreeSlot(slots[3]) && !IsLiveSlot(slots[3]));
}

TEST(MergeResult, ConflictNamesTheTaskKept) {
    const TMergeResult result = MergeThreeWay(Table({a}), Table({T("a", tsImportant)}), Table({T("a", tsDone)}));
    ASSERT_EQ(result.Conflicts.size(), 1u);
    EXPECT_EQ(result.Conflicts[0].Kind, TMergeConflictKind::BothChanged);
    // The kept version is theirs, as done goes before important; Kept must hold the whole task
    // with that status, not the base's.
    EXPECT_EQ(Show({result.Conflicts[0].Kept}), Show({T("a", tsDone)}));
}

// Both sides full, each with additions of its own: what does not fit is reported, and it is theirs.
TEST(MergeResult, OverfullTableReportsWhatDidNotFit) {
    Tasks base;
    for (int i = 0; i < TTaskSlots::Count; ++i) base.push_back(T("t" + std::to_string(i)));
    Tasks ours(base.begin() + 5, base.end());  // five deleted here, five added
    for (int i = 0; i < 5; ++i) ours.push_back(T("ours" + std::to_string(i)));
    // ours starts at t5, so index 10 is t15. Neither side deletes it, which makes it a plain edit
    // that must survive in the full table.
    ours[10].Status = tsDone;
    Tasks theirs(base.begin() + 7, base.end());  // the same five and two more deleted there, seven added
    for (int i = 0; i < 7; ++i) theirs.push_back(T("new" + std::to_string(i)));

    const TMergeResult result = MergeThreeWay(Table(base), Table(ours), Table(theirs));
    // Only t5 and t6 count: t0 to t4 were already gone from our table.
    EXPECT_EQ(result.Deleted, 2);
    ASSERT_EQ(result.Tasks.size(), static_cast<std::size_t>(TTaskSlots::Count));
    // With N slots, N - 7 base tasks stay, and our 5 and their 7 additions make N + 5. Five must
    // be left out, the last five of theirs, in order.
    EXPECT_EQ(Show(result.Overflow), Show({T("new2"), T("new3"), T("new4"), T("new5"), T("new6")}));
    // Additions that did not fit are not counted, so only new0 and new1 are.
    EXPECT_EQ(result.Added, 2);
    // The merged table starts at t7, so t15 moves from index 10 to index 8.
    EXPECT_EQ(Show({result.Tasks[8]}), Show({T("t15", tsDone)}));
    EXPECT_EQ(Show({result.Tasks.back()}), Show({T("new1")}));
}

TEST(MergeResult, MessageGivesCountsConflictsAndWhatDidNotFit) {
    // One merge yields each kind of news: d is added, a is changed with a conflict, and b is
    // deleted.
    TMergeResult result =
        MergeThreeWay(Table({a, b, c}), Table({T("a", tsImportant), b, c}), Table({T("a", tsDone), c, d}));
    // Put in by hand, so the overflow line can be tested without filling a whole table.
    result.Overflow.push_back(T("x"));
    EXPECT_EQ(MergeMessage(result, "Ordelin (2).dat", "Ordelin.versions/x.dat"),
              "Внесены изменения с другого компьютера (файл \"Ordelin (2).dat\"): добавлено 1, изменено 1, удалено 1\n"
              "Изменено на обоих компьютерах, оставлен один вариант: \"" +
                  TaskCaption(T("a", tsDone)) +
                  "\"\n"
                  "Не поместились в базу данных (не более 1000 заданий): 1. Они остались в копии "
                  "\"Ordelin.versions/x.dat\"");
    const TMergeResult noBase = MergeTwoWay(Table({a}), Table({b}));
    // A merge without a base must tell the user that nothing was deleted, since tasks deleted on
    // one computer may come back.
    EXPECT_NE(MergeMessage(noBase, "c.dat", "").find("ничего не удалено"), std::string::npos);
}

}  // namespace
