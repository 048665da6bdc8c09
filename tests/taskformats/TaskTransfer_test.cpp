// The window's export and import beside the task store: what is written and read, what the user is
// told, and that a failed save leaves the table as it was.
#include <gtest/gtest.h>

#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/TTaskTransfer.h"
#include "tests/support/StoreFixture.h"

namespace {

class TaskTransfer : public StoreFixture {
protected:
    // View and Store belong to the base fixture and so are constructed before this member binds to
    // them. What the user would be told is read from View.Messages.
    TTaskTransfer Transfer{View, Store};
};

TEST_F(TaskTransfer, ExportWritesEveryProgramsTasksAndSaysHowMany) {
    WriteDatabase({Task("Склад", "первое"), Task("Сайт", "одинокий\nперевод")});
    // Only one program is open in the window, yet the export must hold the other one's task too.
    Open("Склад");
    Transfer.Export(Folder.File("все.ics"), tfICalendar);
    ASSERT_EQ(View.Messages.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix check. The message goes
    // on with a note on task 1, counted from 0: its lone LF cannot be kept in iCalendar.
    EXPECT_EQ(View.Messages[0].rfind("Заданий записано: 2, файл \"" + Folder.File("все.ics") + "\"\nЗадание 1 (", 0),
              0u)
        << View.Messages[0];
    const std::string ics = FileBytes(Folder.File("все.ics"));
    EXPECT_NE(ics.find("DESCRIPTION:первое\r\n"), std::string::npos);
    EXPECT_NE(ics.find("CATEGORIES:Сайт\r\n"), std::string::npos);

    // Emptied so that the count below sees only the message of the second export.
    View.Messages.clear();
    Transfer.Export(Folder.File("нет такой папки/все.csv"), tfCsv);
    ASSERT_EQ(View.Messages.size(), 1u);
    EXPECT_EQ(View.Messages[0].rfind("Невозможно записать файл \"", 0), 0u) << View.Messages[0];
}

// There is no Open here, so both calls must refuse, each with its own message, and the export must
// not even create the file.
TEST_F(TaskTransfer, NothingMovesWhileTheTableIsNotTheDatabase) {
    Transfer.Export(Folder.File("a.csv"), tfCsv);
    EXPECT_FALSE(Transfer.Plan(Folder.File("a.csv"), tfCsv));
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::NotLoaded, TaskMessages::NotLoaded}));
    EXPECT_FALSE(std::filesystem::exists(Folder.File("a.csv")));
}

TEST_F(TaskTransfer, PlanTellsWhyAFileCannotBeRead) {
    WriteDatabase({Task("Склад", "первое")});
    Open("Склад");
    EXPECT_FALSE(Transfer.Plan(Folder.File("нет.json"), tfJson));
    // The number given as text would be a bad field, but the comma before the brace is a syntax
    // error, and that is what gets reported.
    Folder.Write("плохой.json", "[{\"text\": 1,}]");
    EXPECT_FALSE(Transfer.Plan(Folder.File("плохой.json"), tfJson));
    ASSERT_EQ(View.Messages.size(), 2u);
    // Only the part up to the colon is compared; the reason after it is left open.
    EXPECT_EQ(View.Messages[0].rfind("Невозможно открыть файл \"" + Folder.File("нет.json") + "\": ", 0), 0u);
    EXPECT_EQ(View.Messages[1], "Строка 1: ошибка JSON, ожидалось: имя поля в кавычках");
}

TEST_F(TaskTransfer, ImportAddsWithOneSaveAndReloadsTheList) {
    WriteDatabase({Task("Склад", "первое")});
    Open("Склад");
    // The first line repeats the stored task, the second adds one to the same program, and the
    // third brings a new program with priority A, which is read as important.
    Folder.Write("in.txt", "2024-03-01 первое +Склад\n2024-03-01 второе +Склад\n(A) 2024-03-02 чужое +Сайт\n");
    const auto plan = Transfer.Plan(Folder.File("in.txt"), tfTodoTxt);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->Added.size(), 2u);
    EXPECT_EQ(plan->Skipped.size(), 1u) << "the first is there already";
    Transfer.Import(*plan);
    EXPECT_EQ(View.Messages, (std::vector<std::string>{"Добавлено заданий: 2, пропущено: 1, не добавлено: 0"}));
    const std::vector<TTaskRecord> records = DatabaseRecords();
    ASSERT_EQ(records.size(), 3u);
    // 45353 is the day count of 2024-03-02, the date on the third line of the file. Added tasks
    // follow the stored one in file order.
    EXPECT_EQ(Describe(records[2]), Describe(Task("Сайт", "чужое", tsImportant, 45353)));
    ASSERT_EQ(View.Items.size(), 2u) << "the list shows the current program again";
    // The import brought in a program that was not there before, so the list of names must be
    // refilled along with the tasks.
    EXPECT_EQ(View.NameItems, (std::vector<std::string>{"Склад", "Сайт"}));
}

// The save fails (here a folder took the database's place): the tasks the user was told were not saved
// are not left in the table for a later save to write.
TEST_F(TaskTransfer, AFailedSaveLeavesTheTableAsItWas) {
    WriteDatabase({Task("Склад", "первое")});
    Open("Склад");
    // The stored task's own date goes into the file, so that the second row differs from it in
    // status alone and is planned as an update, not as a new task.
    const std::string date = taskformats::IsoDate(*taskformats::WholeDayOf(TaskSlots[0].Date));
    Folder.Write("in.csv", "program,status,date,text\r\nСклад,,,новое\r\nСклад,done," + date + ",первое\r\n");
    const auto plan = Transfer.Plan(Folder.File("in.csv"), tfCsv);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->Updated.size(), 1u) << "a status changed elsewhere is put back too";
    // The file has to go first, since a folder cannot be created where a file of that name exists.
    // It is done after planning, so that only the save meets it.
    std::filesystem::remove(Db());
    std::filesystem::create_directories(Db());
    Transfer.Import(*plan);
    ASSERT_EQ(View.Messages.size(), 1u);
    EXPECT_EQ(View.Messages[0], TaskMessages::CannotOpenFile);
    EXPECT_TRUE(IsLiveSlot(TaskSlots[0]));
    // The update had set this to done; the failed save must restore the old status as well as free
    // the slot of the added task.
    EXPECT_EQ(TaskSlots[0].Status, tsActive);
    EXPECT_FALSE(IsLiveSlot(TaskSlots[1]));
}

// Several files at once: each is planned against the table as the files before it leave it, all are
// written with one save, and a failed save takes every file's change back, also a slot that two files touch.
class SeveralFiles : public TaskTransfer, public ::testing::WithParamInterface<bool> {};

TEST_P(SeveralFiles, ArePlannedInTurnAndSavedOnceOrNotAtAll) {
    const bool saveFails = GetParam();
    WriteDatabase({Task("Склад", "первое")});
    Open("Склад");
    Folder.Write("a.txt", "2024-03-01 новое +Склад\n");
    Folder.Write("b.csv", "program,status,date,text\r\nСклад,done,2024-03-01,новое\r\nСклад,,2024-03-01,ещё\r\n");
    std::vector<TImportPlan> plans;
    // The last argument holds the plans made so far. It is empty for the first file, and each plan
    // must be pushed before the next file is planned, or the second would not know of the first
    // one's task.
    const auto first = Transfer.Plan(Folder.File("a.txt"), tfTodoTxt, std::nullopt, plans);
    ASSERT_TRUE(first);
    plans.push_back(*first);
    const auto second = Transfer.Plan(Folder.File("b.csv"), tfCsv, std::nullopt, plans);
    ASSERT_TRUE(second);
    plans.push_back(*second);
    ASSERT_EQ(first->Added.size(), 1u);
    ASSERT_EQ(second->Updated.size(), 1u) << "the task the first file adds is the second file's to change";
    EXPECT_EQ(second->Updated[0].Slot, first->Added[0].Slot);
    ASSERT_EQ(second->Added.size(), 1u);
    EXPECT_NE(second->Added[0].Slot, first->Added[0].Slot) << "two files never take one free slot";
    EXPECT_TRUE(IsLiveSlot(TaskSlots[0]) && !IsLiveSlot(TaskSlots[1])) << "planning changes nothing";
    // Both plans are complete by now, so the two runs differ only in whether the save can succeed.
    if (saveFails) {
        std::filesystem::remove(Db());
        std::filesystem::create_directories(Db());
    }
    Transfer.Import(plans);
    // One message for both files, whether the save works or not; on success its counts are sums
    // over the plans, 1 + 1 added and 1 updated.
    ASSERT_EQ(View.Messages.size(), 1u);
    if (saveFails) {
        EXPECT_EQ(View.Messages[0], TaskMessages::CannotOpenFile);
        EXPECT_TRUE(IsLiveSlot(TaskSlots[0]));
        EXPECT_FALSE(IsLiveSlot(TaskSlots[1]));
        EXPECT_FALSE(IsLiveSlot(TaskSlots[2]));
        return;
    }
    EXPECT_EQ(View.Messages[0], "Добавлено заданий: 2, обновлено: 1, пропущено: 0, не добавлено: 0");
    const std::vector<TTaskRecord> records = DatabaseRecords();
    ASSERT_EQ(records.size(), 3u);
    // Added by a.txt as active and turned to done by b.csv before the single save; 45352 is
    // 2024-03-01.
    EXPECT_EQ(Describe(records[1]), Describe(Task("Склад", "новое", tsDone, 45352)));
}

INSTANTIATE_TEST_SUITE_P(Save, SeveralFiles, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Fails" : "Succeeds"); });

}  // namespace
