// The archive component on Windows where the file is not simply there to replace: a file with the
// read-only attribute, a new archive whose name was taken meanwhile, what counts as missing.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/windows/WinTestSupport.h"
// After the support header, whose windows.h would otherwise rename ReplaceFile.
#include "archive/TZLBArchive.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

namespace {

namespace fsys = ordelin::platform;
using wintest::ReadBytes;
using wintest::ScratchFolder;
using wintest::Wide;
using wintest::WriteBytes;

// An empty result means f returned normally, so callers detect failure by a non-empty text. An
// exception not derived from std::exception passes through and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

bool NoTemporaryFiles(const std::string& folder) {
    for (const std::string& name : wintest::NamesIn(folder))
        if (name.rfind("ZLB", 0) == 0) return false;
    return true;
}

TEST(WinArchiveFileSafety, AReadOnlyArchiveIsNeverReplaced) {
    ScratchFolder folder("readonly");
    const std::string db = folder / "db.zlb";
    WriteBytes(folder / "a.txt", "first");
    {
        // The scope ends this archive object before the attribute is set and the reference bytes
        // are read.
        TZLBArchive a;
        a.CreateArchive(db);
        a.AddFile(folder / "a.txt");
    }
    ASSERT_TRUE(SetFileAttributesW(Wide(db).c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string before = ReadBytes(db);
    // New content for a.txt, so that a replacement which did go through would show in the
    // archive's bytes. b.txt is a name the archive does not hold, so AddFile cannot fail merely
    // for a duplicate.
    WriteBytes(folder / "a.txt", "second");
    WriteBytes(folder / "b.txt", "b");
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "ReplaceFile" : "AddFile");
        TZLBArchive a;
        a.OpenArchive(db);
        // Only EZLBError is caught; an error of another type leaves the loop and fails the test
        // too.
        try {
            if (replace)
                a.ReplaceFile(folder / "a.txt", 0);
            else
                a.AddFile(folder / "b.txt");
            ADD_FAILURE() << "a read-only archive was rewritten";
        } catch (const EZLBError& e) {
            EXPECT_EQ(e.Kind(), TZLBErrorKind::ReadOnly);
        }
        EXPECT_EQ(ReadBytes(db), before);
        EXPECT_TRUE(NoTemporaryFiles(folder.Path()));
    }
    EXPECT_TRUE(fsys::IsReadOnlyFile(db));
    // DeleteFileW refuses a file with this attribute, so it comes off before the scratch folder
    // goes.
    SetFileAttributesW(Wide(db).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(fsys::IsReadOnlyFile(db));
}

TEST(WinArchiveFileSafety, ANewArchiveNeverReplacesAFileThatAppeared) {
    ScratchFolder folder("noreplace");
    const std::string db = folder / "db.zlb";
    WriteBytes(folder / "a.txt", "member");
    TZLBArchive a;
    a.CreateArchive(db);
    // The name is taken after CreateArchive but before the first member is added, the gap in which
    // another program could claim it.
    WriteBytes(db, "someone else's");
    EXPECT_FALSE(ErrorOf([&] { a.AddFile(folder / "a.txt"); }).empty());
    EXPECT_EQ(ReadBytes(db), "someone else's");
    EXPECT_TRUE(NoTemporaryFiles(folder.Path()));

    // The move itself refuses a taken name (MoveFileExW without MOVEFILE_REPLACE_EXISTING).
    WriteBytes(folder / "new", "new");
    EXPECT_THROW(fsys::RenameFile(folder / "new", db), fsys::FileError);
    EXPECT_EQ(ReadBytes(db), "someone else's");
    // A refused rename must leave the source in place as well, or the new bytes would be lost.
    EXPECT_EQ(ReadBytes(folder / "new"), "new");
}

TEST(WinArchiveFileSafety, MissingOnlyWhenTheSystemSaysSo) {
    ScratchFolder folder("query");
    WriteBytes(folder / "file", "x");
    EXPECT_EQ(fsys::QueryPath(folder / "file"), fsys::PathKind::RegularFile);
    EXPECT_EQ(fsys::QueryPath(folder.Path()), fsys::PathKind::Directory);
    EXPECT_EQ(fsys::QueryPath(folder / "missing"), fsys::PathKind::Missing);           // ERROR_FILE_NOT_FOUND
    EXPECT_EQ(fsys::QueryPath(folder / "no\\such\\folder"), fsys::PathKind::Missing);  // ERROR_PATH_NOT_FOUND
    // An error other than the two above must not come back as Missing, or a caller could take the
    // name for a free one.
    EXPECT_THROW(fsys::QueryPath(folder / "bad<name>"), fsys::FileError);              // ERROR_INVALID_NAME
}

}  // namespace

#endif
