// Where an export may land: never on the database's own files, whatever name reaches them, never in place
// of a folder, FIFO or device node; through a link to the file at its end.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "platform/FileError.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/TaskFiles.h"
#include "tests/support/ScratchFolderTest.h"

namespace {

namespace fs = std::filesystem;

struct TTargetRow {
    const char* Name;
    // Makes what stands at the target (the database "Ordelin.dat" already stands in the folder) and returns
    // the path given to the export; empty to skip the row on this machine.
    std::function<std::string(const fs::path&)> Make;
    std::optional<TExportRefusal> Refusal;  // nullopt: the export is written
};

void PrintTo(const TTargetRow& row, std::ostream* os) { *os << row.Name; }

const std::string DatabaseBytes = "ZLB the database as it stood";

// The table is built before a test has its scratch folder, so each row carries a function that the
// test calls later with the folder's path.
std::vector<TTargetRow> TargetRows() {
    using K = TExportRefusal;
    // The rows capture this helper by value because they outlive the function that builds them.
    auto at = [](const fs::path& root, const char* rel) { return (root / rel).string(); };
    return {
        {"DatabaseByItsName", [at](const fs::path& r) { return at(r, "Ordelin.dat"); }, K::DatabaseFile},
        {"DatabaseByAnotherSpelling",
         [](const fs::path& r) {
             // The folder has to exist: the system walks through "sub" before ".." leads back out
             // of it.
             fs::create_directory(r / "sub");
             return (r / "sub" / ".." / "." / "Ordelin.dat").string();
         },
         K::DatabaseFile},
        {"HardLinkToTheDatabase",
         [at](const fs::path& r) {
             // A hard link has no target to follow and its name says nothing; just the file's
             // identity gives the database away.
             fs::create_hard_link(r / "Ordelin.dat", r / "other.csv");
             return at(r, "other.csv");
         },
         K::DatabaseFile},
        {"SymlinkToTheDatabase",
         [at](const fs::path& r) {
             // The link's target is relative and is resolved from the folder the link stands in,
             // not from the current folder.
             fs::create_symlink("Ordelin.dat", r / "link.csv");
             return at(r, "link.csv");
         },
         K::DatabaseFile},
        {"AVersion",
         [at](const fs::path& r) {
             fs::create_directory(r / "Ordelin.versions");
             // This file stands in a subfolder under a name of its own, so comparing the target
             // with the database's path would not find it.
             testsupport::WriteFileBytes(at(r, "Ordelin.versions/2027-01-02_10-00-00.dat"), DatabaseBytes);
             return at(r, "Ordelin.versions/2027-01-02_10-00-00.dat");
         },
         K::DatabaseFile},
        {"TheWorkFile",
         [at](const fs::path& r) {
             testsupport::WriteFileBytes(at(r, "Ordelin.dat.unp"), DatabaseBytes);
             return at(r, "Ordelin.dat.unp");
         },
         K::DatabaseFile},
        {"TheLockFile",
         [at](const fs::path& r) {
             testsupport::WriteFileBytes(at(r, "Ordelin.lock"), "");
             return at(r, "Ordelin.lock");
         },
         K::DatabaseFile},
        {"AFolder",
         [at](const fs::path& r) {
             fs::create_directory(r / "folder.csv");
             return at(r, "folder.csv");
         },
         K::NotAFile},
        {"AFifo",
         [at](const fs::path& r) {
             // Opening a FIFO for writing waits until someone reads it, so an export that opened
             // first and checked later would hang the test here.
             if (::mkfifo(at(r, "fifo.csv").c_str(), 0600) != 0) return std::string();
             return at(r, "fifo.csv");
         },
         K::NotAFile},
        {"ADeviceNode",
         [at](const fs::path& r) {
             // The node of /dev/null, made here: only root may, and the real one is never put at risk.
             if (::mknod(at(r, "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return std::string();
             return at(r, "null");
         },
         K::NotAFile},
        {"ALinkToAFolder",
         [at](const fs::path& r) {
             // The path itself is a link, so the refusal depends on looking at what stands at its
             // end.
             fs::create_directory(r / "elsewhere");
             fs::create_directory_symlink("elsewhere", r / "to-folder.csv");
             return at(r, "to-folder.csv");
         },
         K::NotAFile},
        {"ANewName", [at](const fs::path& r) { return at(r, "new.csv"); }, std::nullopt},
        {"AnOldExport",
         [at](const fs::path& r) {
             // The old content is longer than the new one, so a write that did not cut the file
             // would leave a tail and fail the comparison.
             testsupport::WriteFileBytes(at(r, "old.csv"), "old export");
             return at(r, "old.csv");
         },
         std::nullopt},
    };
}

class ExportTarget : public ScratchFolderTest, public ::testing::WithParamInterface<TTargetRow> {};

TEST_P(ExportTarget, RefusesTheDatabasesFilesAndWhatIsNotAPlainFile) {
    // The database must be there before Make runs, as some rows link to it.
    Put("Ordelin.dat", DatabaseBytes);
    const std::string path = GetParam().Make(root);
    if (path.empty()) GTEST_SKIP() << "this machine cannot make the file of the row (mknod needs root)";
    if (GetParam().Refusal) {
        // lstat looks at the link and not at its target, so a link swapped for a plain file shows
        // as a changed inode or mode.
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0) << path;
        try {
            WriteExportFile(path, "exported", P("Ordelin.dat"));
            FAIL() << "written to " << path;
        } catch (const EExportRefused& e) {
            EXPECT_EQ(e.Kind, *GetParam().Refusal);
            // The message has to name the path as the caller gave it, with "sub/.." still in it,
            // not the file it leads to.
            const std::string expected = e.Kind == TExportRefusal::DatabaseFile ? TaskMessages::ExportIsDatabase(path)
                                                                                : TaskMessages::ExportNotAFile(path);
            EXPECT_EQ(std::string(e.what()), expected);
        }
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the thing at the path was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
    } else {
        WriteExportFile(path, "exported", P("Ordelin.dat"));
        // Get takes a name inside the scratch folder; the rows that are written lie directly in
        // it.
        EXPECT_EQ(Get(fs::path(path).filename().string()), "exported");
    }
    // Checked after a refusal and after a successful export alike.
    EXPECT_EQ(Get("Ordelin.dat"), DatabaseBytes);
    // rfind with position 0 is a test for a prefix: it gives 0 when the name begins with the word
    // and npos otherwise. A temporary file left in the folder under such a name fails the test,
    // whether the export was refused or written.
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().rfind("ordelin-export", 0), std::string::npos)
            << "left behind: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Rows, ExportTarget, ::testing::ValuesIn(TargetRows()),
                         [](const auto& info) { return std::string(info.param.Name); });

class ExportFile : public ScratchFolderTest {};

// Replacing the target by renaming a new file over the given path would destroy the link, so both
// the link and the content at its end are checked.
TEST_F(ExportFile, ThroughALinkWritesTheFileAtItsEndAndKeepsTheLink) {
    Put("Ordelin.dat", DatabaseBytes);
    fs::create_directory(root / "real");
    Put("real/tasks.csv", "old");
    fs::create_symlink("real/tasks.csv", root / "tasks.csv");
    WriteExportFile(P("tasks.csv"), "exported", P("Ordelin.dat"));
    EXPECT_TRUE(fs::is_symlink(root / "tasks.csv"));
    EXPECT_EQ(Get("real/tasks.csv"), "exported");

    // A link whose end is not there yet makes that end, as the database's own links do.
    fs::create_symlink("real/later.csv", root / "later.csv");
    // The link dangles at this point: its folder "real" exists, but later.csv does not.
    WriteExportFile(P("later.csv"), "later", P("Ordelin.dat"));
    EXPECT_TRUE(fs::is_symlink(root / "later.csv"));
    EXPECT_EQ(Get("real/later.csv"), "later");
}

}  // namespace

#endif
