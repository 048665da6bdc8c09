// ordelin run as a program: each command, each refusal, the exit codes, and what stands in the database
// afterwards.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

#include "archive/TZLBArchive.h"
#include "platform/LocalDate.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/TaskId.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/ToolRunner.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Slurp;
using TRun = testsupport::TToolRun;

class OrdelinRun : public ScratchFolderTest {
protected:
    void Put(const std::string& rel, const std::string& text) { std::ofstream(P(rel), std::ios::binary) << text; }

    // Runs the tool in the scratch folder on its database there, with stdin as given.
    TRun Tool(const std::vector<std::string>& args, const std::string& input = "") {
        testsupport::TToolCall call;
        call.Program = ORDELIN_TOOL;
        call.Args = args;
        call.Folder = root.string();
        call.Input = input;
        call.InFile = P("stdin");
        call.OutFile = P("stdout");
        call.ErrFile = P("stderr");
        return testsupport::RunTool(call);
    }
    // The ID that the tool printed for a new task.
    std::string Added(const std::string& program, const std::string& text) {
        const TRun r = Tool({"add", program, text});
        EXPECT_EQ(r.Code, 0) << r.Err;
        const std::size_t end = r.Out.find_last_of('\n', r.Out.size() - 2);
        return r.Out.substr(end + 1, r.Out.size() - end - 2);
    }
    // The database as the task store reads it.
    std::unique_ptr<TTaskSlots> Table() {
        auto slots = std::make_unique<TTaskSlots>();
        TZLBArchive archive;
        TTaskDatabase db(P("Ordelin.dat"), archive);
        EXPECT_TRUE(db.Load(*slots).Ok());
        return slots;
    }
    // Another writer: the task store itself, changing slot i's text as the window's edit in place does.
    void ChangeTextElsewhere(int i, const std::string& text) {
        auto slots = std::make_unique<TTaskSlots>();
        TZLBArchive archive;
        TTaskDatabase db(P("Ordelin.dat"), archive);
        ASSERT_TRUE(db.Load(*slots).Ok());
        StoreText((*slots)[i], text);
        ASSERT_TRUE(db.Save(*slots).Ok());
    }
    std::string Today() const { return ordelin::platform::FormatShortDate(ordelin::platform::TodayDayCount()); }
    std::string IdOf(int slot) { return TaskIdOf(slot, (*Table())[slot]); }
    // A todo.txt line of a task of Склад added today.
    std::string TodayTodo(const std::string& text) {
        return taskformats::IsoDate(ordelin::platform::TodayDayCount()) + " " + text + " +Склад";
    }
    // A line of the list of all programs, whose columns here are 8, 10, 9 and 13 characters wide.
    static std::string Row(const std::string& id, const std::string& date, const std::string& status,
                           const std::string& program, const std::string& text) {
        auto pad = [](const std::string& s, std::size_t width) {
            std::size_t chars = 0;
            for (char c : s) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            return s + std::string(width - chars + 2, ' ');
        };
        return pad(id, 8) + pad(date, 10) + pad(status, 9) + pad(program, 13) + text + "\n";
    }
};

TEST_F(OrdelinRun, WrongCommandLinesExitTwoWithTheReasonAndTheUsage) {
    // The mark case fails because a bare slot number is not enough for a command that changes a
    // task, though show accepts one; the export case has neither an extension nor --format to tell
    // the format.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"list", "a", "b"}, {"mark", "1", "--status", "done"}, {"export", "x"}}) {
        const TRun r = Tool(args);
        EXPECT_EQ(r.Code, 2);
        EXPECT_EQ(r.Out, "");
        // The blank line before the usage means a reason has to stand above it.
        EXPECT_NE(r.Err.find("\n\nИспользование:\n  ordelin programs\n"), std::string::npos) << r.Err;
    }
    // A wrong command line is turned down before any database is created.
    EXPECT_FALSE(fs::exists(P("Ordelin.dat")));
}

TEST_F(OrdelinRun, HelpGoesToStandardOutput) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"help"}, {"import", "--help"}}) {
        const TRun r = Tool(args);
        EXPECT_EQ(r.Code, 0);
        EXPECT_NE(r.Out.find("Использование"), std::string::npos);
        EXPECT_EQ(r.Err, "");
    }
    EXPECT_NE(Tool({"import", "--help"}).Out.find("--dry-run"), std::string::npos);
}

TEST_F(OrdelinRun, ReadingAMissingDatabaseShowsNothingAndMakesNoFile) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"programs"}, {"list"}, {"list", "Склад"}, {"export", "-", "--format", "json"}}) {
        const TRun r = Tool(args);
        EXPECT_EQ(r.Code, 0) << r.Err;
    }
    EXPECT_EQ(Tool({"export", "-", "--format", "json"}).Out, "[]\n");
    EXPECT_EQ(Tool({"list", "Склад"}).Out, "ID  Дата  Состояние  Текст\nДля программы \"Склад\" 0 заданий\n");
    EXPECT_EQ(Tool({"show", "0"}).Code, 1);
    const TRun mark = Tool({"delete", "0-000000"});
    EXPECT_EQ(mark.Code, 1);
    EXPECT_EQ(mark.Err, std::string(TaskMessages::TaskNotFound) + ": 0-000000\n");
    EXPECT_EQ(Tool({"import", "-", "--format", "csv", "--program", "Склад", "--dry-run"}, "text\r\nновое\r\n").Code, 0);
    EXPECT_FALSE(fs::exists(P("Ordelin.dat")));
}

TEST_F(OrdelinRun, AddListProgramsShow) {
    const TRun first = Tool({"add", "Склад", "Заказать картриджи"});
    ASSERT_EQ(first.Code, 0) << first.Err;
    // regex_match has to cover the whole output, which pins the ID alone on the last line, where
    // Added looks for it.
    EXPECT_TRUE(std::regex_match(first.Out, std::regex("Задание для программы \"Склад\" успешно добавлено в базу "
                                                       "данных\n0-[0-9a-f]{6}\n")))
        << first.Out;
    const std::string second = Added("Сайт компании", "Обновить\nстраницу");
    Added("Склад", "Проверить остатки");
    EXPECT_EQ(second.substr(0, 2), "1-");

    const TRun programs = Tool({"programs"});
    EXPECT_EQ(programs.Out, "Программа      Заданий\nСклад          2\nСайт компании  1\n");

    const TRun all = Tool({"list"});
    ASSERT_EQ(all.Code, 0);
    const std::string d = Today();
    // A line break inside a text is shown as ¶, so that each task keeps to one row.
    EXPECT_EQ(all.Out, "ID        Дата        Состояние  Программа      Текст\n" +
                           Row(IdOf(0), d, "активное", "Склад", "Заказать картриджи") +
                           Row(IdOf(1), d, "активное", "Сайт компании", "Обновить ¶ страницу") +
                           Row(IdOf(2), d, "активное", "Склад", "Проверить остатки"));
    const TRun one = Tool({"list", "Склад"});
    EXPECT_NE(one.Out.find("Для программы \"Склад\" 2 заданий\n"), std::string::npos);
    EXPECT_EQ(one.Out.find("Сайт"), std::string::npos);

    const TRun show = Tool({"show", second});
    EXPECT_EQ(show.Out, "Обновить\nстраницу\n");
    EXPECT_EQ(Tool({"show", "1"}).Out, "Обновить\nстраницу\n");
    // The break went in as LF, is stored as CRLF, and show turned it back into LF above.
    EXPECT_EQ(TextOf((*Table())[1]), "Обновить\r\nстраницу") << "stored with the window's line breaks";
}

TEST_F(OrdelinRun, AddReadsTheTextFromStandardInput) {
    const TRun r = Tool({"add", "Отдел закупок", "-"}, "Позвонить поставщику\nуточнить сроки\n");
    ASSERT_EQ(r.Code, 0) << r.Err;
    // The newline that ends the input is dropped, while the one inside the text is kept and stored
    // as CRLF.
    EXPECT_EQ(TextOf((*Table())[0]), "Позвонить поставщику\r\nуточнить сроки");
}

TEST_F(OrdelinRun, AddRefusesWhatTheWindowRefusesAndWhatWouldNotFit) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    };
    // An empty argument and empty standard input get the same refusal. The two length cases are
    // one over the limit, 256 against 255 and 100 against 99, so they catch a limit that is off by
    // one.
    const std::vector<TCase> cases = {
        {{"add", "Склад", ""}, std::string(TaskMessages::EnterTaskText) + "\n"},
        {{"add", "Склад", "-"}, std::string(TaskMessages::EnterTaskText) + "\n"},
        {{"add", "", "текст"}, std::string(TaskMessages::EnterProgramName) + "\n"},
        {{"add", "Склад", "смайл 😀"}, "Задание не добавлено: символ \"😀\" не входит в кодовую страницу 1251\n"},
        {{"add", "Склад", std::string(256, 'a')}, "Задание не добавлено: текст длиннее 255 символов (256)\n"},
        {{"add", std::string(100, 'P'), "t"}, "Задание не добавлено: название программы длиннее 99 символов (100)\n"},
    };
    for (const TCase& c : cases) {
        const TRun r = Tool(c.Args);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_FALSE(fs::exists(P("Ordelin.dat"))) << "a refused add makes no database";
}

TEST_F(OrdelinRun, AFullTableRefusesTheAddAndTheImport) {
    std::string json = "[";
    // The running number keeps the thousand texts apart, so none can be skipped as a task already
    // present.
    for (int i = 0; i < 1000; ++i)
        json += (i ? "," : "") + std::string("{\"program\": \"П\", \"text\": \"") + std::to_string(i) + "\"}";
    Put("full.json", json + "]");
    ASSERT_EQ(Tool({"import", "full.json"}).Code, 0);
    const std::string before = Slurp(P("Ordelin.dat"));
    const TRun add = Tool({"add", "П", "ещё одно"});
    EXPECT_EQ(add.Code, 1);
    EXPECT_EQ(add.Err, std::string(TaskMessages::DatabaseFull) + "\n");
    Put("one.json", "[{\"program\": \"П\", \"text\": \"ещё\"}]");
    const TRun import = Tool({"import", "one.json"});
    EXPECT_EQ(import.Code, 1);
    EXPECT_NE(import.Err.find(TaskMessages::DatabaseFull), std::string::npos);
    // Comparing bytes also catches a save that rewrites the file with the same tasks.
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before);
}

TEST_F(OrdelinRun, MarkAndDeleteByTheIdsListPrinted) {
    // The declarators are evaluated from left to right, so the tasks take slots 0, 1 and 2 in that
    // order.
    const std::string a = Added("Склад", "первое"), b = Added("Склад", "второе"), c = Added("Склад", "третье");
    TRun r = Tool({"mark", a, c, "--status", "important"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, std::string(TaskMessages::Marked) + "\n");
    auto slots = Table();
    EXPECT_EQ((*slots)[0].Status, tsImportant);
    EXPECT_EQ((*slots)[1].Status, tsActive);
    EXPECT_EQ((*slots)[2].Status, tsImportant);
    EXPECT_NE(Tool({"list", "--status", "important"}).Out.find("третье"), std::string::npos);
    EXPECT_EQ(Tool({"list", "--status", "important"}).Out.find("второе"), std::string::npos);

    // Marking the other two left this task's slot and record alone, so its ID from before still
    // fits.
    r = Tool({"delete", b});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, std::string(TaskMessages::Deleted) + "\n");
    slots = Table();
    EXPECT_EQ(TextOf((*slots)[1]), "третье") << "the slots closed up";
    EXPECT_FALSE(IsLiveSlot((*slots)[2]));
}

// Between the list and the mark, another writer deleted a task (so the slots moved) or changed one:
// the IDs the list printed no longer match, and nothing is changed.
TEST_F(OrdelinRun, ATaskChangedByAnotherWriterSinceTheListIsRefused) {
    // Once the first task is deleted, "второе" moves to slot 0 and "третье" to slot 1. ID b still
    // names slot 1, whose task no longer matches the digits after the dash, so the mark is refused
    // and does not hit "третье".
    const std::string a = Added("Склад", "первое"), b = Added("Склад", "второе"), c = Added("Склад", "третье");
    ASSERT_EQ(Tool({"delete", a}).Code, 0);  // the other writer
    std::string before = Slurp(P("Ordelin.dat"));
    TRun r = Tool({"mark", b, "--status", "done"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, std::string(TaskMessages::TaskNotFound) + ": " + b + "\n");
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before);

    // The digits after the dash depend on the task and not on its slot, so swapping the leading
    // slot number gives the ID after the move.
    const std::string fresh = "0" + b.substr(1);  // what a new list prints for "второе"
    ChangeTextElsewhere(0, "второе, исправленное");
    before = Slurp(P("Ordelin.dat"));
    // The second ID is right for "третье" in slot 1, so the refusal can come from the first one
    // alone.
    r = Tool({"delete", fresh, "1" + c.substr(1)});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, std::string(TaskMessages::TaskNotFound) + ": " + fresh + "\n") << "the other ID still fits";
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before) << "one stale ID stops the whole command";
    EXPECT_EQ(Tool({"show", fresh}).Code, 1);
}

TEST_F(OrdelinRun, ExportAndImportThroughFilesAndStandardStreams) {
    // Quotes, a semicolon, a comma and, in the next task, a line break are what the export formats
    // have to escape to bring both tasks back whole.
    Added("Склад", "первое; с \"кавычками\", запятыми");
    Added("Сайт", "две\nстроки");
    ASSERT_EQ(Tool({"mark", IdOf(1), "--status", "done"}).Code, 0);
    for (const char* name : {"all.csv", "all.json", "all.txt", "all.ics"}) {
        SCOPED_TRACE(name);
        // No --format here: the extension of the name picks it.
        const TRun e = Tool({"export", name});
        ASSERT_EQ(e.Code, 0) << e.Err;
        EXPECT_EQ(e.Out, "Заданий записано: 2, файл \"" + std::string(name) + "\"\n");
        fs::create_directories(root / "copy");
        // Each format gets a database of its own; in a shared one the second import would find its
        // tasks there already and skip them.
        const TRun i = Tool({"import", name, "--database", "copy/" + std::string(name) + ".dat"});
        ASSERT_EQ(i.Code, 0) << i.Err;
        EXPECT_EQ(i.Out, "Добавлено заданий: 2, пропущено: 0, не добавлено: 0\n");
    }
    const TRun csv = Tool({"export", "-", "--format", "csv", "--separator", ";", "Склад"});
    EXPECT_EQ(csv.Out.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.Out.find("program;status;date;text\r\nСклад;active;"), std::string::npos);
    EXPECT_EQ(csv.Out.find("Сайт"), std::string::npos);

    // Standard input, and a second import of the same tasks adds nothing.
    const TRun again = Tool({"import", "-", "--format", "ics"}, Slurp(P("all.ics")));
    EXPECT_EQ(again.Code, 0);
    EXPECT_NE(again.Out.find("Добавлено заданий: 0, пропущено: 2, не добавлено: 0\n"), std::string::npos);
}

TEST_F(OrdelinRun, ImportReportsEveryTaskBeforeWritingAndDryRunChangesNothing) {
    Added("Склад", "уже есть");
    // One line for each outcome and a last good one: two new tasks, one with a character outside
    // the code page, one already present. That gives the 2, 1 and 1 of the summaries below.
    Put("in.txt", "2024-03-01 новое +Склад\n2024-03-01 смайл 😀 +Склад\n" + TodayTodo("уже есть") +
                      "\n2024-03-01 второе новое +Склад\n");
    const std::string before = Slurp(P("Ordelin.dat"));
    TRun r = Tool({"import", "in.txt", "--dry-run"});
    // The dry run foretells the real one: a line that cannot be added means exit code 1. Refusals
    // go to standard error, skipped tasks to standard output.
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("Строка 2 (\"смайл 😀\"): символ \"😀\" не входит в кодовую страницу 1251\n"),
              std::string::npos);
    EXPECT_NE(r.Out.find("Строка 3 (\"уже есть\"): такое задание уже есть в базе данных, пропущено\n"),
              std::string::npos);
    EXPECT_NE(r.Out.find("Будет добавлено заданий: 2, пропущено: 1, нельзя добавить: 1\n"), std::string::npos);
    EXPECT_NE(r.Out.find("второе новое"), std::string::npos) << "the dry run lists what it would add";
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before);

    // Without --partial a single bad line holds back the good ones too.
    r = Tool({"import", "in.txt"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find(TaskMessages::ImportNothingAdded), std::string::npos);
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before);

    r = Tool({"import", "in.txt", "--partial"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("Добавлено заданий: 2, пропущено: 1, не добавлено: 1\n"), std::string::npos);
    // Slot 0 holds the task from before and slot 1 the first new one, so the good line after the
    // bad one lands in slot 2.
    EXPECT_EQ(TextOf((*Table())[2]), "второе новое");

    Put("bad.json", "[{\"text\": \"a\"},\n{\"text\" \"b\"}]");
    r = Tool({"import", "bad.json"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "Строка 2: ошибка JSON, ожидалось: «:»\n");
    r = Tool({"import", "missing.csv"});
    EXPECT_EQ(r.Code, 1);
    // rfind from position 0 tests for a prefix; what follows the message is left open.
    EXPECT_EQ(r.Err.rfind(TaskMessages::CannotOpenFile, 0), 0u);
}

// One .ics a task, named by its UID, for folder-based calendar tools; the folder reads back as one file.
TEST_F(OrdelinRun, SplitExportAndFolderImport) {
    Added("Склад", "одно");
    Added("Склад", "одно");
    Added("Дом", "другое");
    const TRun e = Tool({"export", "vdir", "--split"});
    ASSERT_EQ(e.Code, 0) << e.Err;
    EXPECT_EQ(e.Out, "Заданий записано: 3, файл \"vdir\"\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(P("vdir"))) names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 3u) << "tasks that share everything still get a file each";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string data = Slurp(P("vdir/" + name));
        EXPECT_NE(data.find("UID:" + name.substr(0, name.size() - 4) + "\r\n"), std::string::npos);
        EXPECT_EQ(data.find("BEGIN:VTODO"), data.rfind("BEGIN:VTODO")) << "one task a file";
    }
    EXPECT_EQ(Tool({"export", "x.csv", "--split"}).Code, 2);

    // A calendar tool marks one done in its file; the folder's import finds all three and changes that one.
    const std::string first = P("vdir/" + names[0]);
    std::string data = Slurp(first);
    data.replace(data.find("STATUS:NEEDS-ACTION"), 19, "STATUS:COMPLETED");
    Put("vdir/" + names[0], data);
    const TRun i = Tool({"import", "vdir"});
    ASSERT_EQ(i.Code, 0) << i.Err;
    EXPECT_NE(i.Out.find("Добавлено заданий: 0, обновлено: 1, пропущено: 2, не добавлено: 0\n"), std::string::npos)
        << i.Out;
    fs::create_directories(root / "copy");
    const TRun copy = Tool({"import", "vdir", "--database", "copy/Ordelin.dat"});
    ASSERT_EQ(copy.Code, 0) << copy.Err;
    EXPECT_EQ(copy.Out, "Добавлено заданий: 3, пропущено: 0, не добавлено: 0\n");
}

// An export is the user's file to share: a new one takes the umask's mode, an old one keeps its own, a link
// is written through to its end. The umask is set in this process, so the tool's process inherits it.
TEST_F(OrdelinRun, ExportFilesTakeTheUmasksModeOrKeepTheirOwn) {
    Added("Склад", "одно");
    struct TModeRow {
        const char* Name;
        mode_t Umask;
        std::optional<mode_t> Existing;  // the mode of a file already at the target, if any
        bool ThroughLink;
        mode_t Expected;
    };
    const TModeRow rows[] = {
        {"NewUnderUsualUmask", 022, std::nullopt, false, 0644},
        {"NewUnderGroupUmask", 002, std::nullopt, false, 0664},
        {"NewUnderPrivateUmask", 077, std::nullopt, false, 0600},
        {"OldKeepsItsMode", 022, 0640, false, 0640},
        {"OldPrivateStaysPrivate", 000, 0600, false, 0600},
        {"LinkToOldKeepsItsEndsMode", 022, 0604, true, 0604},
        {"LinkToNothingMakesItsEndWithTheUmask", 027, std::nullopt, true, 0640},
    };
    int n = 0;
    for (const TModeRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string name = "mode" + std::to_string(n++) + ".csv";
        const std::string end = row.ThroughLink ? "end-" + name : name;
        if (row.Existing) {
            Put(end, "old");
            ASSERT_EQ(::chmod(P(end).c_str(), *row.Existing), 0);
        }
        if (row.ThroughLink) fs::create_symlink(end, root / name);
        const mode_t old = ::umask(row.Umask);
        const TRun e = Tool({"export", name});
        ::umask(old);
        ASSERT_EQ(e.Code, 0) << e.Err;
        struct stat st {};
        ASSERT_EQ(::stat(P(end).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, row.Expected);
        EXPECT_NE(Slurp(P(end)).find("одно"), std::string::npos);
        EXPECT_EQ(fs::is_symlink(root / name), row.ThroughLink);
    }

    // Each file of a split export is a new file like any other.
    const mode_t old = ::umask(022);
    const TRun split = Tool({"export", "vdir", "--split"});
    ::umask(old);
    ASSERT_EQ(split.Code, 0) << split.Err;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(P("vdir"))) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(fs::status(entry.path()).permissions() & fs::perms::mask,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// Taskwarrior's JSON is named by --format alone, since its files are .json like Ordelin's own.
TEST_F(OrdelinRun, TaskwarriorBothWays) {
    Added("Склад", "отчёт");
    ASSERT_EQ(Tool({"mark", IdOf(0), "--status", "important"}).Code, 0);
    const TRun e = Tool({"export", "tw.json", "--format", "taskwarrior"});
    ASSERT_EQ(e.Code, 0) << e.Err;
    const std::string data = Slurp(P("tw.json"));
    EXPECT_NE(data.find("\"description\":\"отчёт\",\"project\":\"Склад\",\"status\":\"pending\""), std::string::npos)
        << data;
    EXPECT_NE(data.find("\"priority\":\"H\""), std::string::npos);
    const TRun again = Tool({"import", "tw.json", "--format", "taskwarrior"});
    ASSERT_EQ(again.Code, 0) << again.Err;
    EXPECT_EQ(again.Out.substr(again.Out.find("Добавлено")), "Добавлено заданий: 0, пропущено: 1, не добавлено: 0\n");
}

// A file that names no program needs --program; a status changed in another tool comes back.
TEST_F(OrdelinRun, ImportTakesTheProgramGivenAndUpdatesStatuses) {
    Put("todo.txt", "купить хлеб\n");
    TRun r = Tool({"import", "todo.txt"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find(TaskMessages::ImportNoProgram), std::string::npos);
    r = Tool({"import", "todo.txt", "--program", "Дом"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "Добавлено заданий: 1, пропущено: 0, не добавлено: 0\n");
    EXPECT_EQ(ProgramNameOf((*Table())[0]), "Дом");

    const std::string today = taskformats::IsoDate(ordelin::platform::TodayDayCount());
    Put("done.txt", "x " + today + " " + today + " купить хлеб +Дом\n");
    r = Tool({"import", "done.txt", "--dry-run"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("Строка 1 (\"купить хлеб\"): задание уже есть, состояние изменено на \"выполнено\"\n"),
              std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("Будет добавлено заданий: 0, обновлено: 1, пропущено: 0, нельзя добавить: 0\n"),
              std::string::npos);
    EXPECT_EQ((*Table())[0].Status, tsActive);
    r = Tool({"import", "done.txt"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("Добавлено заданий: 0, обновлено: 1, пропущено: 0, не добавлено: 0\n"), std::string::npos);
    EXPECT_EQ((*Table())[0].Status, tsDone);
    EXPECT_FALSE(IsLiveSlot((*Table())[1])) << "never added a second time";
    EXPECT_EQ(Tool({"import", "todo.txt", "--program", ""}).Code, 2);
}

TEST_F(OrdelinRun, ADatabaseThatDidNotLoadRefusesEveryCommand) {
    // A folder under the database's name exists but cannot be read as a file, unlike a missing
    // database, which counts as empty.
    fs::create_directories(root / "Ordelin.dat");
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"list"}, {"add", "Склад", "t"}, {"import", "-", "--format", "json"}}) {
        // An empty JSON array is valid input, so the import has no other reason to fail.
        const TRun r = Tool(args, "[]");
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err, TaskMessages::FolderInPlace(P("Ordelin.dat")) + "\n");
    }
}

// The version names of the list "ordelin versions" printed, newest first, with the last column of each row.
std::vector<std::pair<std::string, std::string>> VersionRows(const std::string& out) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        // The name ends at the first space and the last column starts after the last one, so that
        // column has to be a single word for the comparisons to hold.
        const std::size_t last = line.find_last_of(' ');
        rows.emplace_back(line.substr(0, line.find(' ')), line.substr(last + 1));
    }
    return rows;
}

TEST_F(OrdelinRun, VersionsListsWhatEachSaveKeptAndRestoreBringsOneBack) {
    TRun r = Tool({"versions"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, std::string(TaskMessages::NoVersions) + "\n");
    EXPECT_FALSE(fs::exists(P("Ordelin.dat")));

    Added("Склад", "первое");
    Added("Склад", "второе");
    r = Tool({"versions"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out.substr(0, r.Out.find('\n')).substr(0, 12), "Версия");
    auto rows = VersionRows(r.Out);
    // Newest first: the database with one task, then the new empty one the first add made.
    ASSERT_EQ(rows.size(), 2u) << r.Out;
    EXPECT_EQ(rows[0].second, "1");
    EXPECT_EQ(rows[1].second, "0");
    EXPECT_TRUE(std::regex_match(rows[0].first, std::regex("\\d{8}-\\d{6}(-\\d+)?(_[A-Z2-7]{6})?"))) << rows[0].first;
    EXPECT_TRUE(fs::exists(P("Ordelin.versions/" + rows[0].first + ".dat")));

    r = Tool({"restore", rows[0].first});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("заданий: 1"), std::string::npos) << r.Out;
    const auto table = Table();
    EXPECT_EQ(std::count_if(table->begin(), table->end(), IsLiveSlot), 1);
    EXPECT_EQ(TextOf((*Table())[0]), "первое");
    // The database the restore replaced, with its two tasks, is the newest version now.
    rows = VersionRows(Tool({"versions"}).Out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].second, "2");
}

TEST_F(OrdelinRun, RestoreRefusesAnUnknownOrDamagedVersionAndWorksOverADamagedDatabase) {
    Added("Склад", "первое");
    Added("Склад", "второе");
    const auto rows = VersionRows(Tool({"versions"}).Out);
    ASSERT_EQ(rows.size(), 2u);
    const std::string before = Slurp(P("Ordelin.dat"));

    // The name has the right form, so it is the lookup that fails and not the command line.
    TRun r = Tool({"restore", "20000101-000000"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, TaskMessages::VersionNotFound("20000101-000000") + "\n");

    // A version whose bytes no longer pass its check is shown as damaged and never restored.
    std::string damaged = Slurp(P("Ordelin.versions/" + rows[1].first + ".dat"));
    // Flipping one bit in the middle leaves the length as it was, so the damage shows in the
    // content alone.
    damaged[damaged.size() / 2] ^= 0x20;
    Put("Ordelin.versions/" + rows[1].first + ".dat", damaged);
    // Nothing was saved since the first listing, so index 1 is still the same version.
    EXPECT_EQ(VersionRows(Tool({"versions"}).Out)[1].second, TaskMessages::VersionDamaged);
    r = Tool({"restore", rows[1].first});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, TaskMessages::VersionCannotRestore(rows[1].first) + "\n");
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before);

    // The window will not start on a damaged database: the command line brings the tasks back.
    Put("Ordelin.dat", "damaged");
    r = Tool({"restore", rows[0].first});
    // The damage is reported on standard error, yet the command succeeds.
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Err.find("Файл базы данных был поврежден"), std::string::npos) << r.Err;
    EXPECT_EQ(TextOf((*Table())[0]), "первое");
}

// Failures the tool cannot mend: each says in Russian what went wrong and what to do, and ends with the
// system's own words in parentheses. The full disk (a small tmpfs) and the immutable file need root; a
// row the machine cannot set up says so and is left out.
TEST_F(OrdelinRun, AFailedSaveOrLoadSaysWhyAndWhatToDo) {
    struct Row {
        const char* Name;
        std::string Database;                  // as given on the command line
        std::function<std::string()> Prepare;  // empty when ready, else why the row cannot run here
        std::function<void()> CleanUp;
        std::string Start;   // the Russian part of the message
        std::string Detail;  // the beginning of the system's words; empty: none follow
    };
    const bool root = geteuid() == 0;
    const std::string mount = P("full");
    // The clean-ups run whether or not their row got that far: a failure there only means nothing was set.
    const auto quietly = [](const std::string& command) {
        const int status = std::system((command + " 2>/dev/null").c_str());
        (void)status;
    };
    const std::vector<Row> rows = {
        {"a folder that does not exist", "noexist/Ordelin.dat", [] { return std::string(); }, [] {},
         // Without its folder the lock cannot be had: the load only reads, and the add is refused in words
         // that name the folder; the system has nothing of its own to add.
         TaskMessages::NotSavedLockFolderMissing("noexist"), ""},
        {"a full disk", "full/Ordelin.dat",
         [&]() -> std::string {
             if (!root) return "not root: no tmpfs of its own";
             fs::create_directories(mount);
             if (std::system(
                     ("mount -t tmpfs -o size=64k tmpfs " + testsupport::ShellQuote(mount) + " 2>/dev/null").c_str()) !=
                 0)
                 return "no tmpfs can be mounted here";
             if (Tool({"--database", "full/Ordelin.dat", "add", "P", "первое"}).Code != 0)
                 return "the first add failed";
             // One page left: enough for the load's work file, not for the save's new archive beside it.
             Put("full/spare", std::string(4096, 'x'));
             quietly("dd if=/dev/zero of=" + testsupport::ShellQuote(mount + "/filler") + " bs=4k");
             fs::remove(mount + "/spare");
             return {};
         },
         [&] { quietly("umount " + testsupport::ShellQuote(mount)); },
         TaskMessages::NotSavedDiskFull("full/Ordelin.dat"), "Cannot write file"},
        {"an immutable file", "Ordelin.dat",
         [&]() -> std::string {
             if (!root) return "not root: chattr +i needs it";
             if (Tool({"add", "P", "первое"}).Code != 0) return "the first add failed";
             if (std::system(("chattr +i " + testsupport::ShellQuote(P("Ordelin.dat")) + " 2>/dev/null").c_str()) != 0)
                 return "this file system keeps no immutable flag";
             return {};
         },
         [&] { quietly("chattr -i " + testsupport::ShellQuote(P("Ordelin.dat"))); },
         TaskMessages::NotSavedRefused("Ordelin.dat"), "Cannot replace file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string cannot = row.Prepare();
        struct Guard {
            const std::function<void()>& CleanUp;
            ~Guard() { CleanUp(); }
        } guard{row.CleanUp};
        if (!cannot.empty()) {
            std::cout << "[ SKIPPED  ] " << row.Name << ": " << cannot << '\n';
            continue;
        }
        const std::string before = Slurp(P(row.Database));
        const TRun r = Tool({"--database", row.Database, "add", "P", "второе"});
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Out, "");
        if (row.Detail.empty()) {
            EXPECT_TRUE(r.Err.ends_with(row.Start + "\n")) << r.Err;
        } else {
            EXPECT_EQ(r.Err.rfind(row.Start + " (" + row.Detail, 0), 0u) << r.Err;
            EXPECT_TRUE(r.Err.ends_with(")\n")) << r.Err;
        }
        EXPECT_EQ(Slurp(P(row.Database)), before);
    }
}

// A copy that a sync client left beside the database is merged by the next command that reads it; the
// command tells of it on standard error and goes on with the merged table.
TEST_F(OrdelinRun, ACopyBesideTheDatabaseIsMergedAndTheCommandGoesOn) {
    Added("Склад", "общая");
    fs::create_directories(P("other"));
    fs::copy_file(P("Ordelin.dat"), P("other/Ordelin.dat"));
    Added("Склад", "здесь");
    {
        // The other computer adds a task to its file, which still holds the work file Ordelin.dat.unp.
        auto slots = std::make_unique<TTaskSlots>();
        TZLBArchive archive;
        TTaskDatabase db(P("other/Ordelin.dat"), archive);
        ASSERT_TRUE(db.Load(*slots).Ok());
        StoreProgramName((*slots)[1], "Склад");
        StoreText((*slots)[1], "там");
        ASSERT_TRUE(db.Save(*slots).Ok());
    }
    fs::rename(P("other/Ordelin.dat"), P("Ordelin (2).dat"));

    const TRun r = Tool({"list", "Склад"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Err.find("Внесены изменения с другого компьютера (файл \"Ordelin (2).dat\"): добавлено 1, изменено 0"),
              std::string::npos)
        << r.Err;
    for (const char* text : {"общая", "здесь", "там"}) EXPECT_NE(r.Out.find(text), std::string::npos) << r.Out;
    EXPECT_FALSE(fs::exists(P("Ordelin (2).dat")));
    EXPECT_TRUE(fs::exists(P("Ordelin.versions/merged Ordelin (2).dat")));
    EXPECT_EQ(Tool({"list", "Склад"}).Err, "") << "merged once";
}

}  // namespace
#endif
