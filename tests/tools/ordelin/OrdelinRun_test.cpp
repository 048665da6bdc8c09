// ordelin run as a program: each command, each refusal, the exit codes, and what stands in the database
// afterwards.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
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

namespace {

namespace fs = std::filesystem;

struct TRun {
    int Code;
    std::string Out, Err;
};

class OrdelinRun : public ScratchFolderTest {
protected:
    static std::string Quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Put(const std::string& rel, const std::string& text) { std::ofstream(P(rel), std::ios::binary) << text; }

    // Runs the tool in the scratch folder on its database there, with stdin as given.
    TRun Tool(const std::vector<std::string>& args, const std::string& input = "") {
        Put("stdin", input);
        std::string cmd = "cd " + Quote(root.string()) + " && " + Quote(ORDELIN_TOOL);
        for (const auto& a : args) cmd += " " + Quote(a);
        cmd += " <" + Quote(P("stdin")) + " >" + Quote(P("stdout")) + " 2>" + Quote(P("stderr"));
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(P("stdout")), Slurp(P("stderr"))};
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
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"list", "a", "b"}, {"mark", "1", "--status", "done"}, {"export", "x"}}) {
        const TRun r = Tool(args);
        EXPECT_EQ(r.Code, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find("\n\nИспользование:\n  ordelin programs\n"), std::string::npos) << r.Err;
    }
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
    EXPECT_EQ(Tool({"import", "-", "--format", "csv", "--dry-run"}, "text\r\nновое\r\n").Code, 0);
    EXPECT_FALSE(fs::exists(P("Ordelin.dat")));
}

TEST_F(OrdelinRun, AddListProgramsShow) {
    const TRun first = Tool({"add", "Склад", "Заказать картриджи"});
    ASSERT_EQ(first.Code, 0) << first.Err;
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
    EXPECT_EQ(TextOf((*Table())[1]), "Обновить\r\nстраницу") << "stored with the window's line breaks";
}

TEST_F(OrdelinRun, AddReadsTheTextFromStandardInput) {
    const TRun r = Tool({"add", "Отдел закупок", "-"}, "Позвонить поставщику\nуточнить сроки\n");
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(TextOf((*Table())[0]), "Позвонить поставщику\r\nуточнить сроки");
}

TEST_F(OrdelinRun, AddRefusesWhatTheWindowRefusesAndWhatWouldNotFit) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    };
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
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before);
}

TEST_F(OrdelinRun, MarkAndDeleteByTheIdsListPrinted) {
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
    const std::string a = Added("Склад", "первое"), b = Added("Склад", "второе"), c = Added("Склад", "третье");
    ASSERT_EQ(Tool({"delete", a}).Code, 0);  // the other writer
    std::string before = Slurp(P("Ordelin.dat"));
    TRun r = Tool({"mark", b, "--status", "done"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, std::string(TaskMessages::TaskNotFound) + ": " + b + "\n");
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before);

    const std::string fresh = "0" + b.substr(1);  // what a new list prints for "второе"
    ChangeTextElsewhere(0, "второе, исправленное");
    before = Slurp(P("Ordelin.dat"));
    r = Tool({"delete", fresh, "1" + c.substr(1)});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, std::string(TaskMessages::TaskNotFound) + ": " + fresh + "\n") << "the other ID still fits";
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before) << "one stale ID stops the whole command";
    EXPECT_EQ(Tool({"show", fresh}).Code, 1);
}

TEST_F(OrdelinRun, ExportAndImportThroughFilesAndStandardStreams) {
    Added("Склад", "первое; с \"кавычками\", запятыми");
    Added("Сайт", "две\nстроки");
    ASSERT_EQ(Tool({"mark", IdOf(1), "--status", "done"}).Code, 0);
    for (const char* name : {"all.csv", "all.json", "all.txt", "all.ics"}) {
        SCOPED_TRACE(name);
        const TRun e = Tool({"export", name});
        ASSERT_EQ(e.Code, 0) << e.Err;
        EXPECT_EQ(e.Out, "Заданий записано: 2, файл \"" + std::string(name) + "\"\n");
        fs::create_directories(root / "copy");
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
    Put("in.txt", "2024-03-01 новое +Склад\n2024-03-01 смайл 😀 +Склад\n" + TodayTodo("уже есть") +
                      "\n2024-03-01 второе новое +Склад\n");
    const std::string before = Slurp(P("Ordelin.dat"));
    TRun r = Tool({"import", "in.txt", "--dry-run"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("Строка 2 (\"смайл 😀\"): символ \"😀\" не входит в кодовую страницу 1251\n"),
              std::string::npos);
    EXPECT_NE(r.Out.find("Строка 3 (\"уже есть\"): такое задание уже есть в базе данных, пропущено\n"),
              std::string::npos);
    EXPECT_NE(r.Out.find("Будет добавлено заданий: 2, пропущено: 1, нельзя добавить: 1\n"), std::string::npos);
    EXPECT_NE(r.Out.find("второе новое"), std::string::npos) << "the dry run lists what it would add";
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before);

    r = Tool({"import", "in.txt"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find(TaskMessages::ImportNothingAdded), std::string::npos);
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before);

    r = Tool({"import", "in.txt", "--partial"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("Добавлено заданий: 2, пропущено: 1, не добавлено: 1\n"), std::string::npos);
    EXPECT_EQ(TextOf((*Table())[2]), "второе новое");

    Put("bad.json", "[{\"text\": \"a\"},\n{\"text\" \"b\"}]");
    r = Tool({"import", "bad.json"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "Строка 2: ошибка JSON, ожидалось: «:»\n");
    r = Tool({"import", "missing.csv"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err.rfind(TaskMessages::CannotOpenFile, 0), 0u);
}

TEST_F(OrdelinRun, ADatabaseThatDidNotLoadRefusesEveryCommand) {
    fs::create_directories(root / "Ordelin.dat");
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"list"}, {"add", "Склад", "t"}, {"import", "-", "--format", "json"}}) {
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
    EXPECT_TRUE(std::regex_match(rows[0].first, std::regex("\\d{8}-\\d{6}(-\\d+)?"))) << rows[0].first;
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

    TRun r = Tool({"restore", "20000101-000000"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, TaskMessages::VersionNotFound("20000101-000000") + "\n");

    // A version whose bytes no longer pass its check is shown as damaged and never restored.
    std::string damaged = Slurp(P("Ordelin.versions/" + rows[1].first + ".dat"));
    damaged[damaged.size() / 2] ^= 0x20;
    Put("Ordelin.versions/" + rows[1].first + ".dat", damaged);
    EXPECT_EQ(VersionRows(Tool({"versions"}).Out)[1].second, TaskMessages::VersionDamaged);
    r = Tool({"restore", rows[1].first});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, TaskMessages::VersionCannotRestore(rows[1].first) + "\n");
    EXPECT_EQ(Slurp(P("Ordelin.dat")), before);

    // The window will not start on a damaged database: the command line brings the tasks back.
    Put("Ordelin.dat", "damaged");
    r = Tool({"restore", rows[0].first});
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
        std::string Detail;  // the beginning of the system's words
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
         TaskMessages::CannotCreateDatabase("noexist/Ordelin.dat"), "Cannot create file"},
        {"a full disk", "full/Ordelin.dat",
         [&]() -> std::string {
             if (!root) return "not root: no tmpfs of its own";
             fs::create_directories(mount);
             if (std::system(("mount -t tmpfs -o size=64k tmpfs " + Quote(mount) + " 2>/dev/null").c_str()) != 0)
                 return "no tmpfs can be mounted here";
             if (Tool({"--database", "full/Ordelin.dat", "add", "P", "первое"}).Code != 0)
                 return "the first add failed";
             // One page left: enough for the load's work file, not for the save's new archive beside it.
             Put("full/spare", std::string(4096, 'x'));
             quietly("dd if=/dev/zero of=" + Quote(mount + "/filler") + " bs=4k");
             fs::remove(mount + "/spare");
             return {};
         },
         [&] { quietly("umount " + Quote(mount)); }, TaskMessages::NotSavedDiskFull("full/Ordelin.dat"),
         "Cannot write file"},
        {"an immutable file", "Ordelin.dat",
         [&]() -> std::string {
             if (!root) return "not root: chattr +i needs it";
             if (Tool({"add", "P", "первое"}).Code != 0) return "the first add failed";
             if (std::system(("chattr +i " + Quote(P("Ordelin.dat")) + " 2>/dev/null").c_str()) != 0)
                 return "this file system keeps no immutable flag";
             return {};
         },
         [&] { quietly("chattr -i " + Quote(P("Ordelin.dat"))); }, TaskMessages::NotSavedRefused("Ordelin.dat"),
         "Cannot replace file"},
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
        EXPECT_EQ(r.Err.rfind(row.Start + " (" + row.Detail, 0), 0u) << r.Err;
        EXPECT_TRUE(r.Err.ends_with(")\n")) << r.Err;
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
