// Files on Windows: the sharing each open asks for, Win32 error codes, and UTF-8 names.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/FileError.h"
#include "tests/windows/WinTestSupport.h"

namespace {

namespace fsys = ordelin::platform;
using wintest::OtherHandle;
using wintest::ScratchFolder;
using wintest::TryOpen;

// The other side's open shares everything, so a refusal in the first test can come only from the
// share mode our own handle asked for.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// While our file is open, what another program may do with it.
TEST(WinFile, SharingShutsOthersOutAsAsked) {
    struct Case {
        const char* What;
        fsys::FileOpen Mode;
        fsys::FileShare Share;
        DWORD OtherRead, OtherWrite;  // ERROR_SUCCESS: allowed
    };
    // The last two columns are what a second open for reading and one for writing must return.
    // With DenyWrite the read open gives ERROR_SUCCESS and the write open ERROR_SHARING_VIOLATION;
    // with DenyAll both are refused.
    const std::vector<Case> cases = {
        {"archive read: others read, nobody writes", fsys::FileOpen::Read, fsys::FileShare::DenyWrite, ERROR_SUCCESS,
         ERROR_SHARING_VIOLATION},
        {"temporary file: nobody else at all", fsys::FileOpen::ReadWrite, fsys::FileShare::DenyAll,
         ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},
        {"created exclusive", fsys::FileOpen::CreateTruncate, fsys::FileShare::DenyAll, ERROR_SHARING_VIOLATION,
         ERROR_SHARING_VIOLATION},
        {"shared", fsys::FileOpen::ReadWrite, fsys::FileShare::All, ERROR_SUCCESS, ERROR_SUCCESS},
    };
    ScratchFolder folder("share");
    const std::string path = folder / "Ordelin.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Written anew for each row, because the CreateTruncate row empties the file and the Read
        // and ReadWrite rows need one that exists.
        wintest::WriteBytes(path, "data");
        {
            fsys::File f(path, c.Mode, c.Share);
            EXPECT_EQ(TryOpen(path, GENERIC_READ, kShareAll), c.OtherRead);
            EXPECT_EQ(TryOpen(path, GENERIC_WRITE, kShareAll), c.OtherWrite);
            // Close comes before the brace, so the destructor then runs on a File that is already
            // closed.
            f.Close();
        }
        // A share mode of 0 fits no other handle that has read, write or delete access, so one
        // left behind by our File would show up here as a sharing violation.
        EXPECT_EQ(TryOpen(path, GENERIC_READ | GENERIC_WRITE, 0), static_cast<DWORD>(ERROR_SUCCESS))
            << "nothing is held after Close";
    }
}

// Another program got there first: our open is refused when the two requests do not fit.
TEST(WinFile, OpensThatClashWithAnotherProgramFail) {
    struct Case {
        const char* What;
        DWORD OtherAccess, OtherShare;
        fsys::FileOpen Mode;
        fsys::FileShare Share;
        bool Opens;
    };
    // Windows checks both directions: each side's access must be allowed by the other side's share
    // mode. In the second row our read is allowed, but DenyWrite does not tolerate the writer
    // already there, so the open fails. In the last row we share everything, yet the holder's
    // share of 0 refuses our read.
    const std::vector<Case> cases = {
        {"reader that lets others read", GENERIC_READ, FILE_SHARE_READ, fsys::FileOpen::Read,
         fsys::FileShare::DenyWrite, true},
        {"writer that lets others read and write", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
         fsys::FileOpen::Read, fsys::FileShare::DenyWrite, false},
        {"reader that lets nobody write", GENERIC_READ, FILE_SHARE_READ, fsys::FileOpen::ReadWrite,
         fsys::FileShare::DenyAll, false},
        {"exclusive holder", GENERIC_READ, 0, fsys::FileOpen::Read, fsys::FileShare::All, false},
    };
    ScratchFolder folder("clash");
    const std::string path = folder / "a.zlb";
    wintest::WriteBytes(path, "data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        OtherHandle other(path, c.OtherAccess, c.OtherShare);
        // Without the other handle a row that expects a refusal would prove nothing, so the test
        // stops here.
        ASSERT_TRUE(other.IsOpen());
        try {
            // Getting past this line and landing in the catch each check Opens, so a refusal that
            // fails to come is reported as well as one that should not have come.
            fsys::File f(path, c.Mode, c.Share);
            EXPECT_TRUE(c.Opens);
        } catch (const fsys::FileError& e) {
            EXPECT_FALSE(c.Opens);
            EXPECT_EQ(e.Code(), ERROR_SHARING_VIOLATION);
        }
    }
}

// Failures carry the Win32 code and the system's own words, with the path in quotes.
TEST(WinFile, FailuresCarryWin32Codes) {
    ScratchFolder folder("codes");
    // The folder gives the access-denied row its target: Windows refuses a plain file open on a
    // directory with that code.
    std::filesystem::create_directories(wintest::FsPath(folder / "папка"));
    struct Case {
        std::string Path;
        fsys::FileOpen Mode;
        DWORD Code;
    };
    // A missing file in an existing folder and a missing folder on the way have different codes.
    // The ReadWrite row also shows that this mode does not create the file, and the question mark
    // is a character Windows forbids in names.
    const std::vector<Case> cases = {
        {folder / "missing", fsys::FileOpen::Read, ERROR_FILE_NOT_FOUND},
        {folder / "missing", fsys::FileOpen::ReadWrite, ERROR_FILE_NOT_FOUND},
        {folder / "папка", fsys::FileOpen::Read, ERROR_ACCESS_DENIED},
        {folder / "no folder\\x", fsys::FileOpen::CreateTruncate, ERROR_PATH_NOT_FOUND},
        {folder / "a?b", fsys::FileOpen::CreateTruncate, ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        try {
            fsys::File f(c.Path, c.Mode);
            ADD_FAILURE() << "opened";
        } catch (const fsys::FileError& e) {
            EXPECT_EQ(static_cast<DWORD>(e.Code()), c.Code);
            EXPECT_EQ(e.Path(), c.Path);
            const std::string what = e.what();
            EXPECT_NE(what.find("\"" + c.Path + "\": "), std::string::npos) << what;
            // The closing quote, colon and space are three characters, so the reason starts three
            // past the match. In a message like "x": R the match is at 2, the reason at 5 and the
            // size is 6.
            EXPECT_GT(what.size(), what.find("\": ") + 3) << "a reason follows: " << what;
            // Windows message texts usually end in a line break, which must not reach what().
            EXPECT_NE(what.back(), '\n') << what;
        }
    }
}

// Names are UTF-8 on our side and reach the system as the same characters, forward slashes or back.
TEST(WinFile, Utf8NamesAndEitherSlash) {
    ScratchFolder folder("names");
    for (const std::string& name : {std::string("Ordelin.dat.unp"), std::string("задачи на неделю.txt"),
                                    std::string("Ёлка №1.dat"), std::string("mixed/slash.txt")}) {
        SCOPED_TRACE(name);
        // Opening a file does not create its folder, as the path-not-found row above shows, so the
        // name with a slash needs its folder made first.
        if (name.find('/') != std::string::npos)
            std::filesystem::create_directories(wintest::FsPath(folder / name).parent_path());
        const std::string path = folder.Path() + "/" + name;
        {
            fsys::File f(path, fsys::FileOpen::CreateTruncate, fsys::FileShare::DenyAll);
            // The name doubles as the content. Its size counts UTF-8 bytes, not characters, and
            // the Cyrillic names have more of the former.
            f.Write(name.data(), name.size());
            EXPECT_EQ(f.Size(), static_cast<std::int64_t>(name.size()));
            f.Flush();
            f.Close();
        }
        // Looked up by the test helper before our own class reads it back: a name garbled the same
        // way on writing and reading would otherwise go unnoticed.
        EXPECT_EQ(wintest::ReadBytes(path), name);
        fsys::File f(path, fsys::FileOpen::Read);
        std::string back(name.size(), '\0');
        EXPECT_EQ(f.Read(back.data(), back.size()), name.size());
        EXPECT_EQ(back, name);
    }
}

}  // namespace

#endif  // _WIN32
