// Taskwarrior's JSON as Ordelin writes it, as `task export` writes it, and through the real `task` of
// Debian's taskwarrior both ways, in a data folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "AwkwardTasks.h"
#include "taskstore/TaskFields.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskImport.h"
#include "taskstore/formats/TaskwarriorFormat.h"
#include "tests/support/ScratchFolderTest.h"

using namespace taskformats;

namespace {

// The optional is dereferenced unchecked, so the literal must be a valid date.
const int March1 = *ParseIsoDate("2024-03-01");

// Slot and Id keep their defaults. The tests rebuild an equal item to work out the uuid they
// expect, so equal arguments must give equal items.
TTaskItem Item(std::string program, std::string text, std::uint8_t status, std::optional<int> date) {
    TTaskItem item;
    item.Program = std::move(program);
    item.Text = std::move(text);
    item.Status = status;
    item.Date = date;
    return item;
}

// Four statuses, four shapes: important is pending with priority H, done is completed, cancelled
// is deleted, and 7, which Taskwarrior has no word for, is pending with the number kept in
// ordelinstatus. An empty program leaves out the project member altogether.
TEST(Taskwarrior, WritesWhatTaskImportTakes) {
    const std::string data = WriteTaskwarrior(
        {Item("Склад", "отчёт \"1\"\r\nвторая", tsImportant, March1), Item("", "готово", tsDone, March1),
         Item("P", "отменено", tsCancelled, March1), Item("P", "семь", 7, March1)});
    // Taken from the library instead of written out, so the expected text does not depend on the
    // time zone of the machine. Finished tasks carry the same stamp as their end, because an item
    // has only one date.
    const std::string stamp = UtcStampOfLocalDay(March1);
    const TTaskItem first = Item("Склад", "отчёт \"1\"\r\nвторая", tsImportant, March1);
    EXPECT_EQ(data,
              "[\n"
              "{\"uuid\":\"" +
                  TaskUuid(first, 0) +
                  "\",\"description\":\"отчёт \\\"1\\\"\\r\\nвторая\",\"project\":\"Склад\",\"status\":"
                  "\"pending\",\"entry\":\"" +
                  stamp +
                  "\",\"priority\":\"H\"},\n"
                  "{\"uuid\":\"" +
                  TaskUuid(Item("", "готово", tsDone, March1), 0) +
                  "\",\"description\":\"готово\",\"status\":\"completed\",\"entry\":\"" + stamp + "\",\"end\":\"" +
                  stamp +
                  "\"},\n"
                  "{\"uuid\":\"" +
                  TaskUuid(Item("P", "отменено", tsCancelled, March1), 0) +
                  "\",\"description\":\"отменено\",\"project\":\"P\",\"status\":\"deleted\",\"entry\":\"" + stamp +
                  "\",\"end\":\"" + stamp +
                  "\"},\n"
                  "{\"uuid\":\"" +
                  TaskUuid(Item("P", "семь", 7, March1), 0) +
                  "\",\"description\":\"семь\",\"project\":\"P\",\"status\":\"pending\",\"entry\":\"" + stamp +
                  "\",\"ordelinstatus\":\"7\"}\n"
                  "]\n");
    // The second argument tells apart tasks that are otherwise equal; without it two identical
    // tasks would share a uuid.
    EXPECT_NE(TaskUuid(first, 0), TaskUuid(first, 1));
    EXPECT_EQ(TaskUuid(first, 0).size(), 36u);
    // Eight digits, a hyphen, four digits and a hyphen come before index 14, which is where a UUID
    // keeps its version.
    EXPECT_EQ(TaskUuid(first, 0)[14], '4');
}

TEST(Taskwarrior, ReadsWhatTaskExportWrites) {
    const TTaskFile file = ReadTaskwarrior(
        "[\n"
        "{\"id\":1,\"description\":\"звонок\",\"entry\":\"20240301T120000Z\",\"modified\":\"20240302T000000Z\","
        "\"project\":\"Дом\",\"status\":\"pending\",\"uuid\":\"a\",\"urgency\":1,\"priority\":\"M\","
        "\"due\":\"20240310T000000Z\",\"tags\":[\"x\"],\"annotations\":[{\"entry\":\"20240301T000000Z\","
        "\"description\":\"n\"}]},\n"
        "{\"id\":0,\"description\":\"шаблон\",\"status\":\"recurring\",\"recur\":\"weekly\",\"entry\":"
        "\"20240301T000000Z\"},\n"
        "{\"id\":2,\"description\":\"ждёт\",\"status\":\"waiting\",\"priority\":\"H\",\"entry\":\"20240301T000000Z\"},"
        "\n"
        "{\"id\":0,\"description\":\"сделано\",\"status\":\"completed\",\"end\":\"20240305T000000Z\"},\n"
        "{\"id\":0,\"description\":\"странное\",\"status\":\"someday\",\"entry\":\"20240301T000000Z\"}\n"
        "]\n");
    ASSERT_EQ(file.Error, feNone);
    // Five objects give four items: the recurring one is a template and is left out, with a note.
    // From there on the item index is one behind the object's.
    ASSERT_EQ(file.Items.size(), 4u);
    EXPECT_EQ(file.Items[0].Text, "звонок");
    EXPECT_EQ(file.Items[0].Program, "Дом");
    // Priority M has no counterpart here, so the task comes in as active and is counted under
    // inLowPriority.
    EXPECT_EQ(file.Items[0].Status, tsActive);
    EXPECT_EQ(file.Items[0].Uid, "a");
    // A waiting task is read like a pending one, so its priority H decides the status.
    EXPECT_EQ(file.Items[1].Status, tsImportant);
    EXPECT_EQ(file.Items[2].Status, tsDone);
    EXPECT_FALSE(file.Items[2].Date) << "the end is not the date added";
    // An unknown status is a fault of this item only; the file as a whole still reads without
    // error.
    EXPECT_EQ(file.Items[3].Fault, ifBadStatus);
    // The first object gives two notes, for its due date and its priority M; the template gives
    // inRepeat, and the completed task without an entry gives inNoCreated. Tags and annotations
    // are passed over without a note.
    EXPECT_EQ(file.Notes,
              (std::map<TImportNote, int>{{inDue, 1}, {inRepeat, 1}, {inLowPriority, 1}, {inNoCreated, 1}}));
}

#ifndef _WIN32
// Runs the real `task` with its own rc file and data folder; false when it failed.
class RealTaskwarrior : public ScratchFolderTest {
protected:
    bool Task(const std::string& arguments, std::string* out = nullptr) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the command reads it. verbose=nothing matters because both output
        // streams go into one file, which the tests then parse as JSON.
        std::ofstream(P("taskrc")) << "data.location=" << P("data") << "\nconfirmation=off\nverbose=nothing\n";
        // The arguments reach the shell as they are, so callers quote paths themselves. With no
        // input to read and a limit of 20 seconds, a question from the program cannot hang the
        // test.
        const std::string command = "TASKRC='" + P("taskrc") + "' TASKDATA='" + P("data") +
                                    "' timeout 20 task rc.hooks=off " + arguments + " </dev/null >'" + P("out") +
                                    "' 2>&1";
        const int status = std::system(command.c_str());
        // Filled on failure too, since the callers print it to show what went wrong.
        if (out) *out = Get("out");
        return status == 0;
    }
};

TEST_F(RealTaskwarrior, TakesOrdelinsExportAndGivesItBack) {
    // The real program is optional on a build machine: without it the test is skipped, not failed.
    if (std::system("command -v task >/dev/null 2>&1") != 0) GTEST_SKIP() << "taskwarrior is not installed";
    const std::vector<TAwkwardTask> tasks = AwkwardTasks();
    auto slots = std::make_unique<TTaskSlots>();
    FillSlots(*slots, tasks);
    TExportOptions options;
    options.Format = tfTaskwarrior;
    Put("ordelin.json", ExportTasks(*slots, options).Data);
    std::string out;
    ASSERT_TRUE(Task("import '" + P("ordelin.json") + "'", &out)) << out;
    ASSERT_TRUE(Task("export", &out)) << out;

    // What Taskwarrior gives back is every task as it was, in its own order.
    TTaskFile back = ReadTaskFile(out, tfTaskwarrior);
    ASSERT_EQ(back.Error, feNone) << FileErrorText(back) << "\n" << out;
    ASSERT_EQ(back.Items.size(), tasks.size());
    // A copy of the exported table, so each task that comes back should find its equal and be
    // skipped.
    auto again = std::make_unique<TTaskSlots>(*slots);
    // The name is for tasks without a program. It is applied while planning, so the items in back
    // still have an empty program and can be compared with the originals below.
    const TImportPlan same = PlanImport(*again, back, 45500, std::string("Импорт"));
    EXPECT_TRUE(same.Added.empty());
    EXPECT_TRUE(same.Updated.empty());
    EXPECT_TRUE(same.Refused.empty()) << (same.Refused.empty() ? "" : RefusedText(same.Refused[0]));
    EXPECT_EQ(same.Skipped.size(), tasks.size());
    for (const TAwkwardTask& task : tasks) {
        SCOPED_TRACE(task.Name);
        bool found = false;
        // Searched instead of indexed, because the order of the export is Taskwarrior's own.
        for (const TTaskItem& item : back.Items)
            if (item.Text == task.Text && item.Program == task.Program && item.Date == task.Date &&
                item.Status == task.Status)
                found = true;
        EXPECT_TRUE(found);
    }

    // `task done` there comes back as a change of status here, found by its uuid.
    TTaskItem first = TaskItemOf(0, (*slots)[0]);
    // The uuid is worked out again from slot 0 and must equal the one written by the export,
    // otherwise the command would find no task.
    ASSERT_TRUE(Task(TaskUuid(first, 0) + " done", &out)) << out;
    ASSERT_TRUE(Task("export", &out)) << out;
    // The earlier plan was never applied, so again still holds the original statuses and the one
    // change made there stands out as the only update.
    const TImportPlan done = PlanImport(*again, ReadTaskFile(out, tfTaskwarrior), 45500, std::string("Импорт"));
    EXPECT_TRUE(done.Added.empty());
    ASSERT_EQ(done.Updated.size(), 1u);
    EXPECT_EQ(done.Updated[0].Slot, 0);
    EXPECT_EQ(done.Updated[0].Status, tsDone);
}

// Tasks made in Taskwarrior come into Ordelin with their project, priority and status.
TEST_F(RealTaskwarrior, TasksMadeThereComeIn) {
    if (std::system("command -v task >/dev/null 2>&1") != 0) GTEST_SKIP() << "taskwarrior is not installed";
    std::string out;
    ASSERT_TRUE(Task("add project:Склад priority:H Заказать бумагу", &out)) << out;
    ASSERT_TRUE(Task("add Без проекта", &out)) << out;
    ASSERT_TRUE(Task("add project:Дом Позвонить", &out)) << out;
    // Numbers follow the order of adding, so 3 is the last task; moving the add lines would finish
    // another one.
    ASSERT_TRUE(Task("3 done", &out)) << out;
    ASSERT_TRUE(Task("export", &out)) << out;
    auto slots = std::make_unique<TTaskSlots>();
    const TTaskFile file = ReadTaskFile(out, tfTaskwarrior);
    ASSERT_EQ(file.Error, feNone) << out;
    const TImportPlan plan = PlanImport(*slots, file, 45500, std::string("Taskwarrior"));
    ASSERT_EQ(plan.Added.size(), 3u);
    // Keyed by text, so the checks do not depend on the order of the export. A task that is
    // missing yields an empty pair from the lookup and fails its comparison.
    std::map<std::string, std::pair<std::string, int>> got;
    for (const auto& added : plan.Added) got[TextOf(added.Record)] = {ProgramNameOf(added.Record), added.Record.Status};
    EXPECT_EQ(got["Заказать бумагу"], (std::pair<std::string, int>{"Склад", tsImportant}));
    EXPECT_EQ(got["Без проекта"], (std::pair<std::string, int>{"Taskwarrior", tsActive}));
    EXPECT_EQ(got["Позвонить"], (std::pair<std::string, int>{"Дом", tsDone}));
    // The current day, not the 45500 given to PlanImport, which proves the date was read from the
    // entry stamp.
    for (const auto& added : plan.Added) EXPECT_EQ(added.Record.Date, ordelin::platform::TodayDayCount());
}
#endif

}  // namespace
