// ordelin edit: a task's date and text changed from the command line with the window's checks and
// messages, saved through the normal save (a version kept), and every refusal leaving the file as it was.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <filesystem>

#include "ToolProcess.h"
#include "taskstore/TaskMessages.h"
#include "tests/support/ScratchFolderTest.h"

namespace {

namespace fs = std::filesystem;

class OrdelinEdit : public ScratchFolderTest {
protected:
    TToolRun Tool(const std::vector<std::string>& args) { return RunTool(root.string(), args); }
    // The ID printed on the last line of a command that made or changed a task.
    static std::string LastLine(const std::string& out) {
        const std::size_t end = out.find_last_of('\n', out.size() - 2);
        return out.substr(end + 1, out.size() - end - 2);
    }
    long Versions() {
        std::error_code ec;
        return std::distance(fs::directory_iterator(P("Ordelin.versions"), ec), fs::directory_iterator());
    }
};

TEST_F(OrdelinEdit, ChangesDateAndTextAndKeepsAVersion) {
    const TToolRun add = Tool({"add", "Склад", "старый текст"});
    ASSERT_EQ(add.Code, 0) << add.Err;
    const std::string id = LastLine(add.Out);
    const long versions = Versions();

    const TToolRun edit = Tool({"edit", id, "--date", "05.03.2024", "--text", "новый\nтекст"});
    ASSERT_EQ(edit.Code, 0) << edit.Err;
    EXPECT_EQ(edit.Err, "");
    EXPECT_EQ(edit.Out.rfind(std::string(TaskMessages::Changed) + "\n", 0), 0u) << edit.Out;
    const std::string newId = LastLine(edit.Out);
    EXPECT_EQ(Versions(), versions + 1) << "the replaced file is kept as a version";

    EXPECT_EQ(Tool({"show", newId}).Out, "новый\nтекст\n");
    const TToolRun json = Tool({"list", "--format", "json"});
    EXPECT_NE(json.Out.find("\"program\": \"Склад\", \"status\": \"active\", \"date\": \"2024-03-05\", "
                            "\"text\": \"новый\\r\\nтекст\""),
              std::string::npos)
        << json.Out;

    // The old ID named the old text: it no longer leads anywhere.
    const TToolRun stale = Tool({"edit", id, "--text", "ещё"});
    EXPECT_EQ(stale.Code, 1);
    EXPECT_EQ(stale.Err.rfind(TaskMessages::TaskNotFound, 0), 0u) << stale.Err;

    // Only the date: the text stays.
    const TToolRun dateOnly = Tool({"edit", newId, "--date", "06.03.2024"});
    ASSERT_EQ(dateOnly.Code, 0) << dateOnly.Err;
    EXPECT_NE(Tool({"list", "--format", "json"}).Out.find("\"date\": \"2024-03-06\", \"text\": \"новый\\r\\nтекст\""),
              std::string::npos);
}

TEST_F(OrdelinEdit, RefusalsLeaveTheFileAsItWas) {
    const TToolRun add = Tool({"add", "Склад", "задание"});
    ASSERT_EQ(add.Code, 0) << add.Err;
    const std::string id = LastLine(add.Out);
    const std::string before = Get("Ordelin.dat");
    const long versions = Versions();
    struct Row {
        const char* Why;
        std::vector<std::string> Args;
        std::string Err;  // the start of standard error
    };
    for (const Row& row : std::vector<Row>{
             {"no full stops in place", {"edit", id, "--date", "5.3.2024"}, TaskMessages::DateExpected},
             {"a day the month lacks", {"edit", id, "--date", "31.02.2024"}, "'31.02.2024' is not a valid date"},
             {"more than a date", {"edit", id, "--date", "05.03.2024 x"}, "'05.03.2024 x' is not a valid date"},
             {"an empty text", {"edit", id, "--text", ""}, TaskMessages::EnterTaskText},
             {"a text too long", {"edit", id, "--text", std::string(256, 'x')}, TaskMessages::CannotEdit("")},
             {"a character outside code page 1251", {"edit", id, "--text", "café"}, TaskMessages::CannotEdit("")},
             {"no such task", {"edit", "999-000000", "--text", "x"}, TaskMessages::TaskNotFound},
         }) {
        SCOPED_TRACE(row.Why);
        const TToolRun run = Tool(row.Args);
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err.rfind(row.Err, 0), 0u) << run.Err;
        EXPECT_EQ(Get("Ordelin.dat"), before);
    }
    EXPECT_EQ(Versions(), versions);
    // A date check needs no database: nothing is made for a refusal.
    fs::remove(P("Ordelin.dat"));
    EXPECT_EQ(Tool({"edit", id, "--date", "x"}).Code, 1);
    EXPECT_FALSE(fs::exists(P("Ordelin.dat")));
}

}  // namespace

#endif
