// The archive component on Windows: who may touch the file while it is read, the rewritten archive
// moved over the old one, its "ZLB" temporary files, and paths with drive letters and backslashes.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/windows/WinTestSupport.h"
// After the support header, whose windows.h would otherwise rename ReplaceFile.
#include "archive/TZLBArchive.h"

namespace {

using wintest::FsPath;
using wintest::ReadBytes;
using wintest::ScratchFolder;
using wintest::TryOpen;
using wintest::WriteBytes;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kOk = ERROR_SUCCESS;

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

std::vector<std::string> TempFilesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& name : wintest::NamesIn(folder))
        if (name.rfind("ZLB", 0) == 0) out.push_back(name);
    return out;
}

std::string Field(const ordelin::platform::TShortString<255>& f) { return std::string(f.View()); }

// The code page 1251 bytes of a UTF-8 text, as Windows itself converts them.
std::string Cp1251Of(const std::string& utf8) {
    const std::wstring w = wintest::Wide(utf8);
    const int n = WideCharToMultiByte(1251, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(1251, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

class WinArchive : public ::testing::Test {
protected:
    WinArchive() : Folder("archive") {}

    // An archive of two members, the second large enough that its extraction reports progress.
    void MakeArchive() {
        WriteBytes(Folder / "a.txt", "first member");
        WriteBytes(Folder / "b.bin", RandomBytes(300000, 5));
        TZLBArchive a;
        a.CreateArchive(Archive());
        a.AddFile(Folder / "a.txt");
        a.AddFile(Folder / "b.bin");
    }
    std::string Archive() const { return Folder / "Ordelin.dat"; }

    ScratchFolder Folder;
};

// While the archive is read, others may read it but not write it; between operations nothing is held.
TEST_F(WinArchive, ReadingShutsOutWritersOnly) {
    MakeArchive();
    struct Seen {
        DWORD Read = 0xFFFFFFFF, Write = 0xFFFFFFFF;
    };
    Seen opening, extracting;
    TZLBArchive a;
    a.OnArchiveOpened = [&](TZLBArchive&) {
        opening = {TryOpen(Archive(), GENERIC_READ, kShareAll), TryOpen(Archive(), GENERIC_WRITE, kShareAll)};
    };
    a.OnProgress = [&](const std::string& msg, int) {
        if (msg.rfind("Extracting b.bin", 0) == 0)
            extracting = {TryOpen(Archive(), GENERIC_READ, kShareAll), TryOpen(Archive(), GENERIC_WRITE, kShareAll)};
    };
    ASSERT_TRUE(a.OpenArchive(Archive()));
    EXPECT_EQ(opening.Read, kOk);
    EXPECT_EQ(opening.Write, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(TryOpen(Archive(), GENERIC_READ | GENERIC_WRITE, 0), kOk) << "nothing held after the open";

    std::filesystem::create_directories(FsPath(Folder / "out"));
    a.ExtractArchive(Folder / "out\\");
    EXPECT_EQ(extracting.Read, kOk);
    EXPECT_EQ(extracting.Write, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(TryOpen(Archive(), GENERIC_READ | GENERIC_WRITE, 0), kOk) << "nothing held after the extraction";
    EXPECT_EQ(TryOpen(Folder / "out\\b.bin", GENERIC_READ | GENERIC_WRITE, 0), kOk) << "nor the extracted file";
    EXPECT_EQ(ReadBytes(Folder / "out\\b.bin"), ReadBytes(Folder / "b.bin"));
}

// Another program writing the archive keeps us out: the open fails and names the file.
TEST_F(WinArchive, ArchiveHeldByAWriterCannotBeOpened) {
    MakeArchive();
    for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        SCOPED_TRACE(share);
        wintest::OtherHandle writer(Archive(), GENERIC_WRITE, share);
        ASSERT_TRUE(writer.IsOpen());
        TZLBArchive a;
        EXPECT_EQ(ErrorOf([&] { a.OpenArchive(Archive()); }), "Unable to open file (" + Archive() + ")");
        EXPECT_EQ(a.GetFileCount(), 0);
    }
    TZLBArchive a;
    EXPECT_TRUE(a.OpenArchive(Archive())) << "once the writer has gone";
    EXPECT_EQ(a.GetFileCount(), 2);
}

// The new archive is built in a "ZLB" file beside the old one, which only this process may open,
// and then moved over the old archive; no temporary file stays behind, whatever happens.
TEST_F(WinArchive, RewriteMovesTheNewArchiveOverTheOld) {
    MakeArchive();
    WriteBytes(Folder / "c.bin", RandomBytes(200000, 9));
    TZLBArchive a;
    ASSERT_TRUE(a.OpenArchive(Archive()));
    std::vector<std::string> tempsSeen;
    DWORD tempOpen = kOk;
    a.OnProgress = [&](const std::string& msg, int) {
        if (msg.rfind("Updating ", 0) != 0 || !tempsSeen.empty()) return;
        tempsSeen = TempFilesIn(Folder.Path());
        if (tempsSeen.size() == 1) tempOpen = TryOpen(Folder / tempsSeen[0], GENERIC_READ, kShareAll);
    };

    a.AddFile(Folder / "c.bin");
    ASSERT_EQ(tempsSeen.size(), 1u);
    EXPECT_TRUE(std::regex_match(tempsSeen[0], std::regex("ZLB[0-9A-F]{1,4}\\.tmp", std::regex::icase)))
        << tempsSeen[0];
    EXPECT_EQ(tempOpen, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(TempFilesIn(Folder.Path()).empty());
    EXPECT_EQ(a.GetFileCount(), 3);

    WriteBytes(Folder / "a.txt", "first member, longer now");
    a.OnProgress = nullptr;
    a.ReplaceFile(Folder / "a.txt", 0);
    EXPECT_TRUE(TempFilesIn(Folder.Path()).empty());

    TZLBArchive check;
    ASSERT_TRUE(check.OpenArchive(Archive()));
    EXPECT_EQ(check.GetFileCount(), 3);
    std::filesystem::create_directories(FsPath(Folder / "out"));
    check.SetCheckCRC(true);
    check.ExtractArchive(Folder / "out\\");
    for (const char* name : {"a.txt", "b.bin", "c.bin"})
        EXPECT_EQ(ReadBytes(Folder / "out" + "\\" + name), ReadBytes(Folder / name)) << name;
}

// While another program keeps the old archive open, it cannot be replaced: the add fails, the file
// on disk and the registry in memory stay as they were, and the temporary file goes.
TEST_F(WinArchive, ArchiveHeldOpenIsNotReplaced) {
    MakeArchive();
    const std::string before = ReadBytes(Archive());
    WriteBytes(Folder / "c.txt", "third member");
    TZLBArchive a;
    ASSERT_TRUE(a.OpenArchive(Archive()));
    for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_DELETE}}) {
        SCOPED_TRACE(share);
        wintest::OtherHandle reader(Archive(), GENERIC_READ, share);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_NE(ErrorOf([&] { a.AddFile(Folder / "c.txt"); }), "");
        EXPECT_NE(ErrorOf([&] { a.ReplaceFile(Folder / "a.txt", 0); }), "");
        EXPECT_EQ(a.GetFileCount(), 2);
        EXPECT_EQ(a.FindFile("c.txt"), -1);
        EXPECT_TRUE(TempFilesIn(Folder.Path()).empty());
    }
    EXPECT_EQ(ReadBytes(Archive()), before);
    a.AddFile(Folder / "c.txt");
    EXPECT_EQ(a.GetFileCount(), 3);
    EXPECT_NE(ReadBytes(Archive()), before);
}

// MakeTempFileName: an empty file named by GetTempFileName with the prefix "ZLB", beside the archive.
TEST_F(WinArchive, TemporaryFileNames) {
    TZLBArchive a;
    a.CreateArchive(Archive());
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        std::string name;
        a.MakeTempFileName(name);
        const std::filesystem::path p = FsPath(name);
        EXPECT_EQ(p.parent_path(), FsPath(Folder.Path())) << name;
        EXPECT_TRUE(std::regex_match(wintest::Utf8(p.filename().wstring()),
                                     std::regex("ZLB[0-9A-F]{1,4}\\.tmp", std::regex::icase)))
            << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(p));
        EXPECT_EQ(std::filesystem::file_size(p), 0u);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

// With SavePaths on, a member keeps its folder without the drive, in backslashes and code page 1251,
// and is found again from any drive letter and in any case of A to Z.
TEST(WinArchivePaths, SavedPathsDropTheDrive) {
    ScratchFolder scratch("paths");
    const std::string temp = wintest::SystemTempFolder();
    const std::string drive = temp.substr(0, 2);  // "C:"
    // A folder of its own straight under the drive's root, standing in for C:\data.
    const std::string top =
        "\\ordelin-data-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
    struct Cleanup {
        std::string Path;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(FsPath(Path), ec);
        }
    } cleanup{drive + top};
    // A path that starts with a backslash lies on the current directory's drive.
    wintest::InFolder onDrive(temp);
    ASSERT_TRUE(onDrive.Entered());
    std::filesystem::create_directories(FsPath(drive + top + "\\data"));
    std::filesystem::create_directories(FsPath(drive + top + "\\Задачи"));
    WriteBytes(drive + top + "\\data\\a.txt", "member a");
    WriteBytes(drive + top + "\\Задачи\\b.txt", "member b");

    struct Case {
        std::string Given;   // as passed to AddFile
        std::string Folder;  // the folder kept, in UTF-8; stored in code page 1251
        std::string Name;
        std::string FoundAs;  // FindFile of another spelling finds it
    };
    const std::vector<Case> cases = {
        {drive + top + "\\data\\a.txt", top + "\\data\\", "a.txt", "Z:" + top + "\\DATA\\A.TXT"},
        {drive + top + "/data/a.txt", top + "\\data\\", "a.txt", "D:" + top + "\\data\\a.txt"},
        {top + "\\data\\a.txt", top + "\\data\\", "a.txt", drive + top + "\\Data\\a.TXT"},
        {drive + top + "\\Задачи\\b.txt", top + "\\Задачи\\", "b.txt", "E:" + top + "\\Задачи\\B.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Given);
        const std::string archive = scratch / "x.zlb";
        std::filesystem::remove(FsPath(archive));
        TZLBArchive a;
        a.SetSavePaths(true);
        a.CreateArchive(archive);
        a.AddFile(c.Given);
        TZLBFileEntry e;
        a.GetFileEntry(0, e);
        EXPECT_EQ(Field(e.FilePath), Cp1251Of(c.Folder));
        EXPECT_EQ(Field(e.FileName), c.Name);
        EXPECT_EQ(a.FindFile(c.FoundAs), 0);
        EXPECT_EQ(a.FindFile(drive + top + "\\other\\" + c.Name), -1);
        EXPECT_EQ(ErrorOf([&] { a.AddFile(c.Given); }), "File already exists");

        // Extracted with paths, the folder comes back below the destination.
        const std::string out = scratch / "out";
        std::filesystem::remove_all(FsPath(out));
        a.SetExtractWithPath(true);
        a.SetCheckCRC(true);
        a.ExtractArchive(out + "\\");
        EXPECT_EQ(ReadBytes(out + c.Folder + c.Name), ReadBytes(c.Given));
        EXPECT_FALSE(ReadBytes(c.Given).empty());
    }

    // Without SavePaths only the name is kept, and only the bare name finds it.
    TZLBArchive a;
    a.CreateArchive(scratch / "y.zlb");
    a.AddFile(drive + top + "\\data\\a.txt");
    TZLBFileEntry e;
    a.GetFileEntry(0, e);
    EXPECT_EQ(Field(e.FilePath), "");
    EXPECT_EQ(Field(e.FileName), "a.txt");
    EXPECT_EQ(a.FindFile("A.TXT"), 0);
    EXPECT_EQ(a.FindFile(drive + top + "\\data\\a.txt"), -1);
}

// The destination folder may be given with backslashes, forward slashes, or without a final separator.
TEST_F(WinArchive, ExtractionFolderSpellings) {
    MakeArchive();
    for (const std::string& dest : {Folder / "o1\\", Folder.Path() + "/o2/", Folder / "o3", Folder / "o4\\\\"}) {
        SCOPED_TRACE(dest);
        TZLBArchive a;
        ASSERT_TRUE(a.OpenArchive(Archive()));
        a.ExtractArchive(dest);
        std::string folder = dest;
        while (folder.back() == '\\' || folder.back() == '/') folder.pop_back();
        EXPECT_EQ(ReadBytes(folder + "\\a.txt"), "first member");
        EXPECT_EQ(ReadBytes(folder + "\\b.bin"), ReadBytes(Folder / "b.bin"));
    }
}

}  // namespace

#endif  // _WIN32
