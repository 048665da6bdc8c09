// ordelin given the wrong file or hostile input: an export onto the database's own files, standard input
// without end, texts that a terminal would act on.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <filesystem>

#include "ToolProcess.h"
#include "taskstore/TaskMessages.h"
#include "tests/support/ScratchFolderTest.h"

namespace {

namespace fs = std::filesystem;

class OrdelinWrongFiles : public ScratchFolderTest {
protected:
    TToolRun Tool(const std::vector<std::string>& args, const TInputFeed& feed = {}) {
        return RunTool(root.string(), args, feed);
    }
};

TEST_F(OrdelinWrongFiles, ExportRefusesTheDatabaseAndLeavesItWhole) {
    ASSERT_EQ(Tool({"add", "Склад", "задание"}).Code, 0);
    const std::string before = Get("Ordelin.dat");
    const auto versions = [this] {
        std::error_code ec;
        return std::distance(fs::directory_iterator(P("Ordelin.versions"), ec), fs::directory_iterator());
    };
    const auto versionsBefore = versions();
    fs::create_hard_link(P("Ordelin.dat"), P("copy.csv"));
    for (const std::string target : {"Ordelin.dat", "./Ordelin.dat", "copy.csv"}) {
        SCOPED_TRACE(target);
        const TToolRun run = Tool({"export", target, "--format", "csv"});
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, TaskMessages::ExportIsDatabase(target) + "\n");
        EXPECT_EQ(Get("Ordelin.dat"), before);
    }
    EXPECT_EQ(versions(), versionsBefore) << "an export is no save";
    const TToolRun list = Tool({"list", "Склад"});
    EXPECT_EQ(list.Code, 0) << list.Err;
    EXPECT_NE(list.Out.find("задание"), std::string::npos);
}

// A file that cannot be written is told in Russian with what to check, the system's words after it.
TEST_F(OrdelinWrongFiles, AnExportThatCannotBeWrittenSaysWhatToCheck) {
    ASSERT_EQ(Tool({"add", "Склад", "задание"}).Code, 0);
    const std::string target = "нет-такой-папки/tasks.csv";
    const TToolRun run = Tool({"export", target, "--format", "csv"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("Невозможно записать файл \"" + target + "\". Проверьте", 0), 0u) << run.Err;
    EXPECT_TRUE(run.Err.ends_with(")\n")) << run.Err;
    EXPECT_FALSE(fs::exists(P("нет-такой-папки")));
}

// A gibibyte of one line without end, as `yes | tr -d '\n'` would pipe it.
TInputFeed EndlessLine(std::size_t total) {
    return [total, sent = std::size_t(0)](std::string& chunk) mutable {
        if (sent >= total) return false;
        chunk.assign(1 << 20, 'x');
        sent += chunk.size();
        return true;
    };
}

TEST_F(OrdelinWrongFiles, StandardInputIsReadWithTheBoundOfAFile) {
    struct Row {
        const char* Name;
        std::vector<std::string> Args;
        std::string Message;
    };
    const std::vector<Row> rows = {
        {"add", {"add", "Склад", "-"}, TaskMessages::CannotAdd(TaskMessages::StdInTooLong)},
        {"import", {"import", "-", "--format", "csv"}, TaskMessages::ImportTooLarge},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const TToolRun run = Tool(row.Args, EndlessLine(std::size_t(1) << 30));
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Err, row.Message + "\n");
        // The bound is 16 MB of input; a quarter of the gibibyte piped in would mean it was read whole.
        EXPECT_LT(run.PeakKilobytes, 256 * 1024) << "peak memory of the tool";
        EXPECT_FALSE(fs::exists(P("Ordelin.dat")));
    }
}

TEST_F(OrdelinWrongFiles, TextsThatATerminalWouldObeyAreShownEscaped) {
    const std::string program = "Склад\x1b]0;взлом\x07";
    const std::string text = "первая\x1b[2J\r\nвторая\x7f";
    const TToolRun add = Tool({"add", program, text});
    ASSERT_EQ(add.Code, 0) << add.Err;
    EXPECT_EQ(add.Out.rfind(TaskMessages::Added("Склад\\e]0;взлом\\x07") + "\n", 0), 0u) << add.Out;
    const std::string id = add.Out.substr(add.Out.find('\n') + 1, add.Out.size() - add.Out.find('\n') - 2);

    struct Row {
        const char* Name;
        std::vector<std::string> Args;
        std::string Expected;  // a part of standard output
    };
    for (const Row& row : std::vector<Row>{
             {"programs", {"programs"}, "Склад\\e]0;взлом\\x07  1\n"},
             {"list", {"list"}, "Склад\\e]0;взлом\\x07  первая\\e[2J ¶ вторая\\x7F\n"},
             {"list of the program", {"list", program}, "первая\\e[2J ¶ вторая\\x7F\n"},
             // The stored CR LF stays a line break a person reads.
             {"show", {"show", id}, "первая\\e[2J\nвторая\\x7F\n"},
         }) {
        SCOPED_TRACE(row.Name);
        const TToolRun run = Tool(row.Args);
        EXPECT_EQ(run.Code, 0) << run.Err;
        EXPECT_NE(run.Out.find(row.Expected), std::string::npos) << run.Out;
        for (const char raw : {'\x1b', '\x07', '\x7f', '\r'})
            EXPECT_EQ(run.Out.find(raw), std::string::npos) << run.Out;
    }

    // Error messages carry the user's own words: a bidi override there turns the rest of the line around.
    const TToolRun refused = Tool({"add", "P\u202Eexe.txt", "текст"});
    EXPECT_EQ(refused.Code, 1);
    EXPECT_NE(refused.Err.find("\\u202E"), std::string::npos) << refused.Err;
    EXPECT_EQ(refused.Err.find("\u202E"), std::string::npos) << refused.Err;
    const TToolRun wrong = Tool({"frob\x1b[2J"});
    EXPECT_NE(wrong.Err.find("frob\\e[2J"), std::string::npos) << wrong.Err;
    EXPECT_EQ(wrong.Err.find('\x1b'), std::string::npos) << wrong.Err;

    // The machine formats keep their own escaping, untouched by the terminal's.
    const TToolRun json = Tool({"list", "--format", "json"});
    EXPECT_NE(json.Out.find("\"text\": \"первая\\u001b[2J\\r\\nвторая"), std::string::npos) << json.Out;
    const TToolRun exported = Tool({"export", "-", "--format", "json"});
    EXPECT_EQ(exported.Out.find("\\e"), std::string::npos) << exported.Out;
}

}  // namespace

#endif
