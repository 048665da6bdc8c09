// File-system services on Windows: replacing with MoveFileExW, temporary files, folders and tests
// on paths with backslashes and drive letters.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "tests/windows/WinTestSupport.h"

namespace {

namespace fsys = ordelin::platform;
using wintest::OtherHandle;
using wintest::ReadBytes;
using wintest::ScratchFolder;
using wintest::WriteBytes;

// The new file takes the old one's place, also while a scanner holds the old one for a moment;
// a place that stays taken leaves both files as they were.
TEST(WinFileSystem, AtomicReplaceMovesOverTheOldFile) {
    struct Case {
        const char* What;
        DWORD HolderShare;  // the holder's sharing; ignored when HoldMs is 0
        int HoldMs;         // how long another program keeps the target open; -1: throughout
        bool Replaced;
    };
    // The 120 ms rows pass only if the replace succeeds although the target was open when it was
    // called; the last row never frees the target, so the call has to give up with an error.
    const std::vector<Case> cases = {
        {"target free", 0, 0, true},
        {"no target yet", 0, 0, true},
        {"scanner lets go soon, sharing delete", FILE_SHARE_READ | FILE_SHARE_DELETE, 120, true},
        {"reader lets go soon", FILE_SHARE_READ, 120, true},
        {"reader holds on", FILE_SHARE_READ, -1, false},
    };
    ScratchFolder folder("replace");
    const std::string source = folder / "ZLB1.tmp";
    const std::string target = folder / "Ordelin.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Written afresh each round, since a successful replace has used the source up and a
        // failed one has left it there.
        WriteBytes(source, "new archive");
        if (std::string(c.What) == "no target yet") {
            std::filesystem::remove(wintest::FsPath(target));
        } else {
            WriteBytes(target, "old archive");
        }
        std::thread release;
        {
            // A HoldMs of -1 opens the handle too, but starts no release thread, so the target
            // stays open during the whole attempt.
            auto holder = c.HoldMs != 0 ? std::make_unique<OtherHandle>(target, GENERIC_READ, c.HolderShare) : nullptr;
            if (holder) {
                ASSERT_TRUE(holder->IsOpen());
            }
            if (c.HoldMs > 0) {
                // The thread refers to the local holder, so it must be joined before this block
                // ends; ms is copied.
                release = std::thread([&holder, ms = c.HoldMs] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                    holder->Release();
                });
            }
            try {
                fsys::AtomicReplace(source, target);
                EXPECT_TRUE(c.Replaced);
            } catch (const fsys::FileError& e) {
                EXPECT_FALSE(c.Replaced) << e.what();
                // The error names the file that could not be replaced, not the source.
                EXPECT_EQ(e.Path(), target);
            }
            // Joined on both the success and the failure path: destroying a thread that is still
            // joinable ends the program.
            if (release.joinable()) release.join();
        }
        EXPECT_EQ(ReadBytes(target), c.Replaced ? "new archive" : "old archive");
        EXPECT_EQ(fsys::FileExists(source), !c.Replaced) << "the source stays when the move fails";
    }
}

// A rename keeps what is there already; delete and rename take either slash.
TEST(WinFileSystem, RenameAndRemove) {
    ScratchFolder folder("rename");
    WriteBytes(folder / "a", "A");
    WriteBytes(folder / "b", "B");
    fsys::RenameFile(folder.Path() + "/a", folder / "c");
    EXPECT_EQ(ReadBytes(folder / "c"), "A");
    try {
        fsys::RenameFile(folder / "c", folder / "b");
        // Reached only when nothing was thrown. ADD_FAILURE does not stop the test, so the content
        // of "b" is still checked below.
        ADD_FAILURE() << "renamed over an existing file";
    } catch (const fsys::FileError& e) {
        EXPECT_EQ(static_cast<DWORD>(e.Code()), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    EXPECT_EQ(ReadBytes(folder / "b"), "B");
    fsys::RemoveFile(folder.Path() + "/b");
    // "b" is already gone: the Try form answers false where RemoveFile, just below, throws.
    EXPECT_FALSE(fsys::TryRemoveFile(folder / "b"));
    try {
        fsys::RemoveFile(folder / "b");
        ADD_FAILURE() << "removed a missing file";
    } catch (const fsys::FileError& e) {
        EXPECT_EQ(static_cast<DWORD>(e.Code()), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    {
        // The share mode leaves out FILE_SHARE_DELETE, which blocks deletion while the handle is
        // open. The block ends before the next attempt on "c", which then succeeds.
        OtherHandle holder(folder / "c", GENERIC_READ, FILE_SHARE_READ);
        EXPECT_FALSE(fsys::TryRemoveFile(folder / "c")) << "an open file without delete sharing stays";
    }
    EXPECT_TRUE(fsys::TryRemoveFile(folder / "c"));
}

// GetTempFileName's files: "ZLB" and up to four hex digits, ".tmp", created empty and never twice.
TEST(WinFileSystem, TemporaryFilesStartWithTheirPrefix) {
    ScratchFolder folder("temp");
    // regex_match must cover the whole name, so anything before the prefix or after the extension
    // fails; icase lets the system choose the case of the digits.
    const std::regex form("ZLB[0-9A-F]{1,4}\\.tmp", std::regex::icase);
    std::set<std::string> names;
    for (const std::string& where : {folder.Path(), folder.Path() + "\\", folder.Path() + "/"}) {
        for (int i = 0; i < 10; ++i) {
            const std::string t = fsys::CreateTempFile(where, "ZLB");
            const std::string name = wintest::Utf8(wintest::FsPath(t).filename().wstring());
            EXPECT_TRUE(std::regex_match(name, form)) << t;
            // Compares the folders themselves, not their spelling, so the three ways of writing
            // the path all count as the same place.
            EXPECT_TRUE(std::filesystem::equivalent(wintest::FsPath(t).parent_path(), wintest::FsPath(folder.Path())))
                << t;
            EXPECT_TRUE(fsys::FileExists(t));
            EXPECT_EQ(std::filesystem::file_size(wintest::FsPath(t)), 0u);
            names.insert(name);
        }
    }
    // Three spellings times ten files. None is deleted in between, so a repeated name would leave
    // the set smaller than 30.
    EXPECT_EQ(names.size(), 30u);
    try {
        fsys::CreateTempFile(folder / "missing", "ZLB");
        ADD_FAILURE() << "created in a missing folder";
    } catch (const fsys::FileError& e) {
        EXPECT_NE(e.Code(), 0);
    }

    const std::string tmp = fsys::TempDirectory();
    EXPECT_EQ(tmp, wintest::SystemTempFolder());
    // The closing backslash lets a caller append a file name directly.
    EXPECT_EQ(tmp.back(), '\\');
    EXPECT_TRUE(fsys::DirectoryExists(tmp));
}

// Existence tests, folder creation and listing on Windows paths.
TEST(WinFileSystem, FoldersAndTestsOnWindowsPaths) {
    ScratchFolder folder("paths");
    WriteBytes(folder / "file", "x");
    // Paths that start with a backslash lie on the current directory's drive.
    wintest::InFolder inside(folder.Path());
    // The paths without a drive below resolve against the current directory, so the test cannot go
    // on unless the folder was entered.
    ASSERT_TRUE(inside.Entered());
    // Relies on the scratch path starting with a letter and a colon. The two pieces joined give
    // the full path again, and the second starts with its backslash.
    const std::string drive = folder.Path().substr(0, 2);  // "C:"
    const std::string noDrive = folder.Path().substr(2);   // "\users\...\Задачи"
    struct Case {
        std::string Path;
        bool Created;  // CreateDirectories gives true and the folder is there
    };
    // Missing parents are created as well: the first row makes a, then b, then c. The rows with
    // "file" fail because a plain file already has that name, either as the last part or as a
    // parent. The folders made here are used again below.
    for (const Case& c : std::vector<Case>{{folder / "a\\b\\c", true},
                                           {folder.Path() + "/d/e/", true},
                                           {folder / "f\\g\\", true},
                                           {drive + noDrive + "\\h", true},
                                           {noDrive + "\\i", true},
                                           {folder / "file\\sub", false},
                                           {folder / "file", false},
                                           {"", false}}) {
        EXPECT_EQ(fsys::CreateDirectories(c.Path), c.Created) << c.Path;
        EXPECT_EQ(fsys::DirectoryExists(c.Path), c.Created) << c.Path;
    }
    struct Exists {
        std::string Path;
        bool File, Dir;
    };
    // Each test is true only for its own kind, so no row has both. A path leading through a plain
    // file, like a missing or an empty one, gives false from both and no exception.
    for (const Exists& c : std::vector<Exists>{{folder / "file", true, false},
                                               {folder.Path() + "/file", true, false},
                                               {noDrive + "\\file", true, false},
                                               {folder / "a", false, true},
                                               {folder / "a\\", false, true},
                                               {drive + "\\", false, true},
                                               {folder / "missing", false, false},
                                               {folder / "file\\inside", false, false},
                                               {"", false, false}}) {
        EXPECT_EQ(fsys::FileExists(c.Path), c.File) << c.Path;
        EXPECT_EQ(fsys::DirectoryExists(c.Path), c.Dir) << c.Path;
    }

    WriteBytes(folder / "a\\Ёж.txt", "1");
    std::set<std::pair<std::string, bool>> seen;
    for (const std::string& where : {folder / "a", folder / "a\\", folder.Path() + "/a/"}) {
        // Without this, names left from the previous spelling would hide an entry missing from the
        // next listing.
        seen.clear();
        for (const auto& e : fsys::ListDirectory(where)) seen.emplace(e.Name, e.IsDirectory);
        // "b" is there from the creation table above. The set must match exactly, so the "." and
        // ".." entries may not be reported, and only the direct children appear, not "c" inside
        // "b".
        EXPECT_EQ(seen, (std::set<std::pair<std::string, bool>>{{"b", true}, {"Ёж.txt", false}})) << where;
    }
    // An empty folder gives an empty list, while a missing one throws, so a caller can tell the
    // two apart.
    EXPECT_TRUE(fsys::ListDirectory(folder / "a\\b\\c").empty());
    EXPECT_THROW(fsys::ListDirectory(folder / "missing"), fsys::FileError);
}

}  // namespace

#endif  // _WIN32
