// Ordelin's tasks in a vdir that Debian's todoman (4.1) works on, in folders of the test's own: tasks
// made there come in with what they carry named, and `todo done` on Ordelin's own tasks comes back.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "taskstore/TaskFields.h"
#include "taskstore/formats/ICalendarFormat.h"
#include "taskstore/formats/JsonReader.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskImport.h"
#include "tests/support/ScratchFolderTest.h"

namespace {

namespace fs = std::filesystem;

class Todoman : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::create_directories(root / "cal" / "list");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a command reads it.
        std::ofstream(P("config.py")) << "path = \"" << P("cal") << "/*\"\ndate_format = \"%Y-%m-%d\"\n"
                                      << "time_format = \"%H:%M\"\ndefault_list = \"list\"\ncache_path = \""
                                      << P("cache.sqlite3") << "\"\n";
    }
    // True only for exit status 0. The output, with the error stream mixed in, is handed over on
    // failure too, so that a failed assertion can print it.
    bool Todo(const std::string& arguments, std::string* out = nullptr) {
        // HOME points into the scratch folder, which keeps the user's own settings out. The time
        // limit and the empty standard input stop a command that hangs or asks a question. The
        // arguments go to the shell as they are, so a caller quotes words with blanks itself.
        const std::string command = "HOME='" + P("") + "' timeout 30 todoman --config '" + P("config.py") + "' " +
                                    arguments + " </dev/null >'" + P("out") + "' 2>&1";
        const int status = std::system(command.c_str());
        if (out) *out = Get("out");
        return status == 0;
    }
    // Every .ics of the list, read as one file.
    TTaskFile ReadList() {
        TTaskFile all;
        // The directory gives its entries in no set order, so callers must not rely on the order
        // of the tasks.
        for (const auto& entry : fs::directory_iterator(root / "cal" / "list")) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            TTaskFile file = ReadTaskFile(data, tfICalendar);
            // ASSERT_EQ cannot be used in a function that returns a value; a bad file is reported
            // and the loop goes on.
            EXPECT_EQ(file.Error, feNone) << entry.path() << "\n" << data;
            for (TTaskItem& item : file.Items) all.Items.push_back(std::move(item));
            for (const auto& [note, count] : file.Notes) all.Notes[note] += count;
        }
        return all;
    }
};

TEST_F(Todoman, TasksMadeThereAndChangesMadeThereComeIn) {
    if (std::system("command -v todoman >/dev/null 2>&1") != 0) GTEST_SKIP() << "todoman is not installed";
    auto slots = std::make_unique<TTaskSlots>();
    StoreProgramName((*slots)[0], "Склад");
    StoreText((*slots)[0], "Проверить отчёт");
    (*slots)[0].Date = 45000;
    StoreProgramName((*slots)[1], "Склад");
    StoreText((*slots)[1], "Второе");
    (*slots)[1].Date = 45000;
    // Each task goes into a file of its own named after its UID, the layout a vdir has.
    for (const auto& one : taskformats::WriteICalendarSplit(LiveTaskItems(*slots, std::nullopt), 45500, nullptr))
        Put("cal/list/" + one.Uid + ".ics", one.Data);

    std::string out;
    ASSERT_TRUE(Todo("new -l list --due 2030-01-10 --priority high 'Заказать бумагу'", &out)) << out;
    ASSERT_TRUE(Todo("--porcelain list --status ANY", &out)) << out;
    const taskformats::TJsonResult listed = taskformats::ParseJson(out);
    ASSERT_TRUE(listed.Ok) << out;
    std::string id;
    for (const taskformats::TJsonValue& todo : listed.Value.Items)
        if (const auto* summary = todo.Member("summary"); summary && summary->Text == "Проверить отчёт")
            id = todo.Member("id")->Text;
    ASSERT_FALSE(id.empty()) << out;
    ASSERT_TRUE(Todo("done " + id, &out)) << out;

    const TTaskFile file = ReadList();
    ASSERT_EQ(file.Items.size(), 3u);
    const TImportPlan plan = PlanImport(*slots, file, 45500, std::string("todoman"));
    EXPECT_TRUE(plan.Refused.empty()) << (plan.Refused.empty() ? "" : RefusedText(plan.Refused[0]));
    ASSERT_EQ(plan.Updated.size(), 1u) << "found by its UID even if todoman dropped the category";
    EXPECT_EQ(plan.Updated[0].Slot, 0);
    EXPECT_EQ(plan.Updated[0].Status, tsDone);
    EXPECT_EQ(plan.Skipped.size(), 1u);
    ASSERT_EQ(plan.Added.size(), 1u);
    EXPECT_EQ(TextOf(plan.Added[0].Record), "Заказать бумагу");
    EXPECT_EQ(ProgramNameOf(plan.Added[0].Record), "todoman");
    EXPECT_EQ(plan.Added[0].Record.Status, tsImportant);
    // The due date given to the new task shows up as a note in the import's words.
    EXPECT_NE(ImportNotesText(plan.Notes).find("срок у 1 задания"), std::string::npos) << ImportNotesText(plan.Notes);
}

}  // namespace
#endif
