// Writes the seed corpus of the fuzz targets into a folder: archive/, database/, workfile/ and formats/
// hold small sound inputs made by the archive component, the task store and the exports themselves.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveImage.h"
#include "tests/support/FakeTaskView.h"
#include "tests/support/ScratchFolder.h"
#include "TaskRecords.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskSlots.h"
#include "taskstore/formats/TaskExport.h"

using namespace reliability;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// main fills both before the seed functions run, since each path they build starts from one of
// them.
std::string g_out;
std::string g_work;
int g_count = 0;

// A kind and name used twice would go to the same path and still be counted twice, so callers
// build distinct names from a running number and the options.
void Seed(const std::string& kind, const std::string& name, const std::string& bytes) {
    WriteFileBytes(g_out + "/" + kind + "/" + name, bytes);
    ++g_count;
}

// An archive written by the component from the given members (name, contents).
std::string Written(const std::vector<std::pair<std::string, std::string>>& members, TFileCompressionLevel level,
                    bool savePaths = false) {
    const std::string path = g_work + "/a.zlb";
    // Each call reuses this path. Removing a file that is not there is no error, so the first call
    // passes too.
    fs::remove(path);
    fs::create_directories(g_work + "/src/sub");
    TZLBArchive a;
    a.SetCompressionLevel(level);
    a.SetSavePaths(savePaths);
    a.CreateArchive(path);
    for (const auto& [name, content] : members) {
        const std::string source = g_work + "/src/" + name;
        WriteFileBytes(source, content);
        a.AddFile(source);
    }
    // Closed before the file is read back, so that the bytes returned are those of the finished
    // archive.
    a.CloseArchive();
    return ReadFileBytes(path);
}

// The same archive with the fuzz target's settings in the trailer's reserved bytes.
std::string WithOptions(std::string bytes, unsigned options) {
    // This is the byte from which the archive target reads its options. Changing it leaves the CRC
    // as it was, which the target recomputes itself. The index needs at least ZLBTrailerSize
    // bytes, or the subtraction wraps round.
    bytes[bytes.size() - ZLBTrailerSize + 21] = static_cast<char>(options);
    return bytes;
}

void ArchiveSeeds() {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + " of a log that repeats itself\n";
    const std::vector<std::pair<std::string, std::string>> sets[] = {
        {{"notes.txt", "0123456789"}},
        {{"a.log", text}},
        {{"notes.txt", "0123456789"}, {"a.log", text}},
        {{"empty.bin", ""}, {"Ordelin.dat.unp", RecordsImage({MakeRecord("P", "one")})}},
    };
    int n = 0;
    for (const auto& members : sets) {
        for (const TFileCompressionLevel level : {fcMaximum, fcNone}) {
            // Written once per set and level, as the options change just one byte. They are bit
            // sums: 7 is 1 + 2 + 4, and 44 is 4 + 8 + 32, where the target takes (44 >> 4) & 3 = 2
            // as the level.
            const std::string bytes = Written(members, level);
            // 28, 44 and 60: replaced through the faster deflate at the fastest, default and maximum level.
            for (const unsigned options : {0u, 2u, 4u, 7u, 28u, 44u, 60u})
                Seed("archive", "written-" + std::to_string(n) + "-opt" + std::to_string(options),
                     WithOptions(bytes, options));
            ++n;
        }
    }
    Seed("archive", "with-paths-opt1", WithOptions(Written({{"sub/b.txt", "in a folder"}}, fcMaximum, true), 1));
    ArchiveImage empty;
    Seed("archive", "no-members", empty.Bytes());
    ArchiveImage plain;
    // Covers a registry that is not compressed, with member 0 stored plain. Option 6 is 2 + 4:
    // check the CRC and replace that member.
    plain.CompressRegistry = false;
    plain.AddMember("x.txt", "plain registry, stored member", false);
    plain.AddMember("y.txt", text, true);
    Seed("archive", "plain-registry-opt6", WithOptions(plain.Bytes(), 6));
}

void DatabaseAndWorkFileSeeds() {
    const std::string folder = g_work + "/db";
    fs::create_directories(folder);
    const std::string path = folder + "/Ordelin.dat";
    TaskSlots.Reset();
    FakeTaskView view;
    view.Name = "P";
    TZLBArchive archive;
    TTaskStore store(view, archive);
    store.LoadDatabase(path);  // a first start makes the database
    Seed("database", "new", ReadFileBytes(path));

    const std::vector<std::vector<TTaskRecord>> tables = {
        {MakeRecord("P", "first task")},
        {MakeRecord("P", "купить хлеб"), MakeRecord("Ordelin", "second\r\nline", tsImportant, 45400.0),
         MakeRecord("P", "done", tsDone, 45500.0)},
        [] {
            // 21 records: programs Q and P in turn, statuses 0 to 5 repeating, dates 45000 to
            // 45019, and a last one without a program name.
            std::vector<TTaskRecord> t;
            for (int i = 0; i < 20; ++i)
                t.push_back(MakeRecord(i % 2 ? "P" : "Q", "task " + std::to_string(i), i % 6, 45000.0 + i));
            t.push_back(MakeRecord("", "no program"));
            return t;
        }(),
    };
    int n = 0;
    for (const auto& table : tables) {
        // Saving and exporting both read TaskSlots, so records left from the table before would
        // otherwise get into a shorter one's seeds.
        TaskSlots.EmptyAll();
        for (std::size_t i = 0; i < table.size(); ++i) TaskSlots[static_cast<int>(i)] = table[i];
        store.SaveDatabase(path);
        Seed("database", "saved-" + std::to_string(n), ReadFileBytes(path));
        // Bare records without an archive round them, because the work file target wraps its input
        // in one itself.
        Seed("workfile", "records-" + std::to_string(n), RecordsImage(table));
        // The formats target reads its format from the first byte, the file from the rest.
        for (const TTaskFormat format : {tfCsv, tfJson, tfTodoTxt, tfICalendar}) {
            TExportOptions options;
            options.Format = format;
            options.Today = 45500;
            // The target uses the first byte, modulo the number of formats, as an index into
            // ExchangeFormats(), so the enum's values must agree with that order for the data to
            // be read in its own format.
            Seed("formats", std::string(TaskFormatName(format)) + "-" + std::to_string(n),
                 std::string(1, static_cast<char>(format)) + ExportTasks(TaskSlots, options).Data);
        }
        ++n;
    }
    Seed("workfile", "empty", "");
    // Three whole records and 16 more bytes, too few for a fourth, so the target expects just
    // three filled slots.
    Seed("workfile", "records-and-a-piece", RecordsImage(tables[1]) + "a trailing piece");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output-folder\n", argv[0]);
        return 1;
    }
    g_out = argv[1];
    // Existing folders are accepted and not emptied, so seeds of other names from an earlier run
    // stay.
    for (const char* kind : {"archive", "database", "workfile", "formats"}) fs::create_directories(g_out + "/" + kind);
    // Has to outlive both seed functions, which work in its folder.
    ScratchFolder work;
    g_work = work.Path();
    ArchiveSeeds();
    DatabaseAndWorkFileSeeds();
    // With the tables above this is 80: 59 archive, 4 database, 5 workfile and 12 formats seeds.
    std::printf("%d seeds in %s\n", g_count, g_out.c_str());
    return 0;
}
