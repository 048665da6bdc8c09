// Ordelin's todo.txt through Debian's todo.txt-cli (`todo-txt`, the packaged todo.sh), in a folder of
// the test's own: a task done there comes back as done, a task added there comes in.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdlib>
#include <fstream>
#include <memory>

#include "AwkwardTasks.h"
#include "taskstore/TaskFields.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskImport.h"
#include "tests/support/ScratchFolderTest.h"

namespace {

class TodoTxtCli : public ScratchFolderTest {
protected:
    bool Todo(const std::string& arguments) {
        std::ofstream(P("config")) << "export TODO_DIR='" << P("") << "'\nexport TODO_FILE='" << P("todo.txt")
                                   << "'\nexport DONE_FILE='" << P("done.txt") << "'\nexport REPORT_FILE='"
                                   << P("report.txt") << "'\nexport TODOTXT_AUTO_ARCHIVE=0\n";
        // The options -f and -p turn off confirmation and colours.
        const std::string command =
            "timeout 20 todo-txt -d '" + P("config") + "' -f -p " + arguments + " </dev/null >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
};

TEST_F(TodoTxtCli, ChangesMadeThereComeBack) {
    if (std::system("command -v todo-txt >/dev/null 2>&1") != 0) GTEST_SKIP() << "todotxt-cli is not installed";
    const std::vector<TAwkwardTask> tasks = AwkwardTasks();
    auto slots = std::make_unique<TTaskSlots>();
    FillSlots(*slots, tasks);
    (*slots)[0].Status = tsImportant;
    TExportOptions options;
    options.Format = tfTodoTxt;
    Put("todo.txt", ExportTasks(*slots, options).Data);

    ASSERT_TRUE(Todo("do 1"));
    ASSERT_TRUE(Todo("add 'позвонить C:\\new +Дом'"));
    // Priority B is given on purpose: not only A must come back as important.
    ASSERT_TRUE(Todo("pri " + std::to_string(tasks.size() + 1) + " B"));

    const TTaskFile file = ReadTaskFile(Get("todo.txt"), tfTodoTxt);
    ASSERT_EQ(file.Error, feNone);
    ASSERT_EQ(file.Items.size(), tasks.size() + 1);
    // Planned against the table that was exported, still unchanged, so the only differences are
    // those made by the three commands.
    const TImportPlan plan = PlanImport(*slots, file, 45500, std::string("Импорт"));
    ASSERT_EQ(plan.Updated.size(), 1u);
    EXPECT_EQ(plan.Updated[0].Slot, 0);
    EXPECT_EQ(plan.Updated[0].Status, tsDone);
    EXPECT_TRUE(plan.Refused.empty()) << (plan.Refused.empty() ? "" : RefusedText(plan.Refused[0]));
    EXPECT_EQ(plan.Skipped.size(), tasks.size() - 1) << "every other task is found as it was";
    ASSERT_EQ(plan.Added.size(), 1u);
    // The text holds a single backslash before the n. Reading it as an escape would put a line
    // break into the path.
    EXPECT_EQ(TextOf(plan.Added[0].Record), "позвонить C:\\new") << "a foreign line is read as written";
    EXPECT_EQ(ProgramNameOf(plan.Added[0].Record), "Дом");
    EXPECT_EQ(plan.Added[0].Record.Status, tsImportant);
}

}  // namespace
#endif
