// Copies of the database found by what they hold, under each sync client's names, and what is passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "MergeFixtures.h"
#include "platform/PathText.h"
#include "taskstore/merge/ConflictCopies.h"
#include "tests/support/ScratchFolderTest.h"

using namespace mergefixtures;

namespace {

// Builds one candidate file beside a database for each table row and checks whether
// FindConflictCopies lists it. The row's TMake value selects how the file is made: a byte copy, a
// damaged or shortened one, a link, a folder or something unrelated. The same file is then given
// to IsDatabaseCopy, whose answer differs from the search for files that hold the database but are
// passed over for their name or as links. A last test puts two databases in one folder and checks
// that each gets only its own copies.
enum class TMake { Copy, OtherDatabase, Damaged, CutShort, Text, Folder, Empty, FakeTrailerHuge, HardLink, SymLink };

struct CopyRow {
    const char* Name;
    std::string File;  // relative to the database's folder
    TMake Make;
    // Whether the search lists the file. IsDatabaseCopy may still say yes when this is false.
    bool Found;
};

void PrintTo(const CopyRow& row, std::ostream* os) { *os << row.Name; }

// The first six rows show that the name does not have to follow a pattern: "копия списка.bin" is
// found by what it holds. The rows from SetAsideDamaged to LeftoverOfASave hold the same sound
// bytes and are passed over all the same, because of their names or, for the kept version, its
// folder.
const std::vector<CopyRow> CopyRows = {
    {"Syncthing", "Ordelin.sync-conflict-20270102-021341-LMQ4TQD.dat", TMake::Copy, true},
    {"Nextcloud", "Ordelin (conflicted copy 2027-01-02 093612).dat", TMake::Copy, true},
    {"NextcloudRussian", "Ordelin (конфликтующая копия 2027-01-02 093612).dat", TMake::Copy, true},
    {"Dropbox", "Ordelin (Ivan's conflicted copy 2027-01-02).dat", TMake::Copy, true},
    {"YandexDisk", "Ordelin (2).dat", TMake::Copy, true},
    {"HandCopyUnderAnyName", "копия списка.bin", TMake::Copy, true},
    {"AnotherDatabaseOfTheFolder", "Work.dat", TMake::OtherDatabase, false},
    {"DamagedCopy", "Ordelin (3).dat", TMake::Damaged, false},
    {"CopyCutShort", "Ordelin (4).dat", TMake::CutShort, false},
    {"TextFile", "notes.txt", TMake::Text, false},
    {"EmptyFile", "Ordelin (5).dat", TMake::Empty, false},
    {"FolderWithACopysName", "Ordelin (6).dat", TMake::Folder, false},
    {"HugeFileWithATrailerAtItsEnd", "big.iso", TMake::FakeTrailerHuge, false},
    {"SetAsideDamaged", "Ordelin.dat.damaged-20270101-120000", TMake::Copy, false},
    {"SetAsideFull", "Ordelin.dat.full-20270101-120000", TMake::Copy, false},
    {"KeptVersion", "Ordelin.versions/20270101-120000.dat", TMake::Copy, false},
    {"SyncthingStillWriting", ".syncthing.Ordelin.dat.tmp", TMake::Copy, false},
    {"NextcloudStillWriting", "Ordelin.dat.~1a2b.part", TMake::Copy, false},
    {"LeftoverOfASave", "ZLB1a2b.tmp", TMake::Copy, false},
    // The database itself under a second name is no copy: nothing to merge, and its name is the user's.
    {"HardLinkToTheDatabase", "copy.csv", TMake::HardLink, false},
    {"SymbolicLinkToTheDatabase", "Ordelin (7).dat", TMake::SymLink, false},
};

class CopiesFound : public ScratchFolderTest, public ::testing::WithParamInterface<CopyRow> {};

TEST_P(CopiesFound, ByContentUnderTheClientsName) {
    const CopyRow& row = GetParam();
    const std::string database = P("Ordelin.dat");
    WriteDatabase(database, {T("a"), T("b", tsDone)});
    // Built from the database's own folder part, because the search result is compared with this
    // path as a string.
    const std::string copy = ordelin::platform::FolderPartOf(database) + row.File;
    // The KeptVersion row lies in a subfolder, which has to exist before the file is written.
    std::filesystem::create_directories(std::filesystem::path(P(row.File)).parent_path());
    const std::string sound = Get("Ordelin.dat");
    switch (row.Make) {
    case TMake::Copy: PutUtf8(copy, sound); break;
    case TMake::OtherDatabase: WriteDatabase(copy, {T("a")}); break;
    case TMake::Damaged: {
        std::string bytes = sound;
        // Flips one bit in the middle and leaves the size and both ends of the file as they were.
        bytes[bytes.size() / 2] ^= 0x40;
        testsupport::WriteFileBytes(copy, bytes);
        break;
    }
    // The last 50 bytes are missing, so the file no longer ends as the database does.
    case TMake::CutShort: testsupport::WriteFileBytes(copy, sound.substr(0, sound.size() - 50)); break;
    case TMake::Text: testsupport::WriteFileBytes(copy, "купить молоко\n"); break;
    case TMake::Empty: testsupport::WriteFileBytes(copy, ""); break;
    case TMake::Folder: std::filesystem::create_directory(P(row.File)); break;
    case TMake::HardLink: std::filesystem::create_hard_link(database, copy); break;
    case TMake::SymLink: {
        std::error_code failed;
        // A relative target is resolved from the link's own folder, so the bare name reaches the
        // database beside it.
        std::filesystem::create_symlink("Ordelin.dat", copy, failed);
        // A system without symbolic links (Wine) has none beside the database either.
        if (failed) GTEST_SKIP() << "no symbolic links here: " << failed.message();
        break;
    }
    case TMake::FakeTrailerHuge: {
        // A sparse file past the bound that ends as the database does: never opened.
        testsupport::WriteFileBytes(copy, "");
        // Leaves room for the bytes appended next, so the file ends one byte past the bound. With
        // a database of 1000 bytes it is stretched to the bound less 999, and the append brings it
        // to the bound plus 1.
        std::filesystem::resize_file(copy, ConflictCopyMaxSize + 1 - static_cast<std::int64_t>(sound.size()));
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the search.
        std::ofstream(copy, std::ios::binary | std::ios::app) << sound;
        break;
    }
    }
    // What always stands beside the database is never taken for a copy.
    Put("Ordelin.dat.unp", sound);
    Put("Ordelin.lock", "");

    const std::vector<std::string> found = FindConflictCopies(database);
    // The whole list is compared, so in each row this also shows that Ordelin.dat.unp, with the
    // database's own bytes, is not listed.
    EXPECT_EQ(found, row.Found ? std::vector<std::string>{copy} : std::vector<std::string>{});
    // Content alone decides here. SetAsideFull is made by TMake::Copy and not found by the search,
    // yet IsDatabaseCopy must accept it; the damaged, shortened and huge files must be refused by
    // both.
    const bool holdsItsWorkFile = row.Make == TMake::Copy || row.Make == TMake::HardLink || row.Make == TMake::SymLink;
    EXPECT_EQ(IsDatabaseCopy(copy, database), row.Found || holdsItsWorkFile);
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique,
// hence the Name field and not the file name.
INSTANTIATE_TEST_SUITE_P(Names, CopiesFound, ::testing::ValuesIn(CopyRows),
                         [](const auto& info) { return std::string(info.param.Name); });

class OtherDatabaseCopies : public ScratchFolderTest {};

TEST_F(OtherDatabaseCopies, HoldTheirOwnWorkFile) {
    const std::string work = P("Work.dat");
    WriteDatabase(work, {T("w")});
    WriteDatabase(P("Ordelin.dat"), {T("o")});
    // A byte copy under a new name still carries the inner name of Work's work file, so it counts
    // as a copy of Work.dat and not of Ordelin.dat in the same folder.
    std::filesystem::copy_file(work, P("Work (2).dat"));
    EXPECT_EQ(FindConflictCopies(work), std::vector<std::string>{P("Work (2).dat")});
    EXPECT_TRUE(FindConflictCopies(P("Ordelin.dat")).empty());
}

}  // namespace
