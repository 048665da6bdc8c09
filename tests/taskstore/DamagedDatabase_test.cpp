// Where a damaged database is kept, and which failures to open count as damage.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "archive/EZLBError.h"
#include "platform/FileError.h"
#include "taskstore/DamagedDatabase.h"
#include "tests/support/ScratchFolder.h"

namespace {

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime work out whether summer time applies. A fixed 0 could shift the hour in zones
    // where it does.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

}  // namespace

TEST(DamagedDatabaseName, SaysWhatItIsAndWhen) {
    const std::time_t now = LocalTime(2026, 12, 15, 14, 30, 0);
    EXPECT_EQ(DamagedDatabaseName("/d/Ordelin.dat", now, [](const std::string&) { return false; }),
              "/d/Ordelin.dat.damaged-20261215-143000");
    // One-digit parts must be padded with zeros: 2 January, 03:04:05 becomes 20270102-030405.
    const std::time_t early = LocalTime(2027, 1, 2, 3, 4, 5);
    EXPECT_EQ(DamagedDatabaseName("Ordelin.dat", early, [](const std::string&) { return false; }),
              "Ordelin.dat.damaged-20270102-030405");
}

TEST(DamagedDatabaseName, NeverTakesAnEarlierOnesName) {
    const std::time_t now = LocalTime(2026, 12, 15, 14, 30, 0);
    std::set<std::string> taken;
    // The time stands still, so the names differ by a counter alone: the first has no suffix, and
    // the next ones end in -2, -3 and -4.
    for (int i = 0; i < 4; ++i) {
        const std::string name =
            DamagedDatabaseName("/d/Ordelin.dat", now, [&](const std::string& n) { return taken.count(n) > 0; });
        EXPECT_TRUE(taken.insert(name).second) << name;
    }
    EXPECT_EQ(taken.count("/d/Ordelin.dat.damaged-20261215-143000-2"), 1u);
    EXPECT_EQ(taken.count("/d/Ordelin.dat.damaged-20261215-143000-4"), 1u);
}

TEST(DamagedDatabaseAside, RenamesBesideAndKeepsEveryEarlierCopy) {
    testsupport::ScratchFolder folder;
    const std::string path = folder.File("Ordelin.dat");
    std::set<std::string> kept;
    // The three rounds can fall within the same second, so the names may have to differ by the
    // counter. Sets are used below because the test relies on no order among the copies.
    for (const char* contents : {"first", "second", "third"}) {
        folder.Write("Ordelin.dat", contents);
        const std::string keptAs = SetDamagedDatabaseAside(path);
        EXPECT_EQ(keptAs.rfind(path + ".damaged-", 0), 0u) << keptAs;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(kept.insert(keptAs).second);
    }
    std::set<std::string> contents;
    for (const std::string& keptAs : kept) {
        // Reads the copies back to show that the renames kept the contents and that none replaced
        // another.
        std::ifstream in(keptAs, std::ios::binary);
        contents.insert(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second", "third"}));
}

TEST(ClassifyOpenFailure, OnlyTheArchivesOwnVerdictsCountAsDamage) {
    testsupport::ScratchFolder folder;
    folder.Write("file.dat", "x");
    // Something that exists under the name but is no regular file, so "not found" from the archive
    // must not be taken for Missing.
    std::filesystem::create_directory(folder.File("dir.dat"));
    const ordelin::platform::FileError ioError("Cannot read file", folder.File("file.dat"), 5, "I/O error");
    struct Case {
        std::string Name;
        std::string Message;
        bool ArchiveError;
        TZLBErrorKind Kind;
        TOpenFailure Expected;
    };
    using K = TZLBErrorKind;
    // Missing needs a path with nothing there, and Damaged needs the kind Corrupted or FileList.
    // CorruptData, a failing file layer and an unspecific error give Unreadable, which says
    // nothing about the state of the database.
    const Case cases[] = {
        {"none.dat", "Archive file not found", true, K::NotFound, TOpenFailure::Missing},
        {"file.dat", "The archive file appears to be corrupted", true, K::Corrupted, TOpenFailure::Damaged},
        {"file.dat", "Unable to read archive file list", true, K::FileList, TOpenFailure::Damaged},
        {"file.dat", "Unable to open file (x)", true, K::FileLayer, TOpenFailure::Unreadable},
        {"file.dat", "The archive file appears to be corrupted", false, K::Other, TOpenFailure::Unreadable},
        // The kind decides, not the words.
        {"file.dat", "The archive file appears to be corrupted", true, K::Other, TOpenFailure::Unreadable},
        {"file.dat", "File (0) is corrupt", true, K::CorruptData, TOpenFailure::Unreadable},
        {"dir.dat", "Archive file not found", true, K::NotFound, TOpenFailure::Unreadable},
        {"dir.dat", "Unable to open file (x)", true, K::FileLayer, TOpenFailure::Unreadable},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File(c.Name);
        // Rows without ArchiveError throw away Kind and pass a plain runtime_error, so the same
        // words from another source must not count as damage.
        const TOpenFailure got = c.ArchiveError ? ClassifyOpenFailure(path, EZLBError(c.Kind, c.Message))
                                                : ClassifyOpenFailure(path, std::runtime_error(c.Message));
        EXPECT_EQ(got, c.Expected) << c.Name << ": " << c.Message;
    }
    EXPECT_EQ(ClassifyOpenFailure(folder.File("file.dat"), ioError), TOpenFailure::Unreadable);
}
