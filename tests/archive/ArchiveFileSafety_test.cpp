// The archive component where the archive is not simply a file: a link to it, a dangling link, a
// read-only file, a FIFO, a name taken while a new archive was being built, links planted in the
// destination of an extraction, a folder with a backslash in its name, links met while listing files.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"

namespace fs = std::filesystem;
using namespace ztest;

namespace {

// Checks what creating, rewriting, opening and extracting an archive do to links, modes and
// neighbouring files on a POSIX system. The tests prepare such paths in the scratch folder root,
// and MakeArchive, ReplaceMember and MemberOf each use a TZLBArchive of their own, so only the
// file on disk carries state from one to the next. MemberOf reads a result back by a separate
// extraction. ZlbFilesIn looks for working files left behind and has to find none, after a success
// and after a refusal alike.
class ArchiveFileSafety : public ScratchTest {
protected:
    void TearDown() override {
        // Cancels the timer that OpenTellsAbsenceFromFailure starts. Left pending, its SIGALRM
        // would end the whole test process during some later test.
        alarm(0);
        ScratchTest::TearDown();
    }
    // An archive with one member a.txt holding Content, at Path.
    void MakeArchive(const std::string& Path, const std::string& Content) {
        // The source is staged apart and removed afterwards, so no a.txt is left in root. Path
        // must be a free name, since CreateArchive refuses a taken one.
        fs::create_directories(root / "stage");
        TZLBArchive a;
        a.CreateArchive(Path);
        AddMember(a, P("stage/a.txt"), Bytes(Content.begin(), Content.end()));
        a.CloseArchive();
        fs::remove_all(root / "stage");
    }
    // The member a.txt of the archive at Path, extracted apart.
    std::string MemberOf(const std::string& Path) {
        fs::remove_all(root / "check");
        fs::create_directories(root / "check");
        TZLBArchive a;
        a.OpenArchive(Path);
        a.ExtractArchive(P("check") + "/");
        const std::string bytes = Get("check/a.txt");
        fs::remove_all(root / "check");
        return bytes;
    }
    // Replaces member a.txt of the archive at Path with Content.
    void ReplaceMember(const std::string& Path, const std::string& Content) {
        Put("a.txt", Content);
        TZLBArchive a;
        a.OpenArchive(Path);
        a.ReplaceFile(P("a.txt"), 0);
        a.CloseArchive();
    }
    // Looks in this one folder only and matches the capital prefix ZLB exactly, so db.zlb itself
    // is not counted.
    std::vector<std::string> ZlbFilesIn(const fs::path& folder) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind("ZLB", 0) == 0) out.push_back(e.path().string());
        return out;
    }
};

TEST_F(ArchiveFileSafety, ARewriteGoesThroughTheLinksAndKeepsThem) {
    fs::create_directories(root / "share");
    MakeArchive(P("share/db.zlb"), "first");
    fs::create_symlink("share/db.zlb", root / "db.zlb");  // relative, as a user makes it
    fs::create_symlink(root / "db.zlb", root / "again.zlb");
    // New files usually lose group write to the umask (0666 under 022 becomes 0644), so finding
    // 0664 after a rewrite shows that the mode was carried over.
    fs::permissions(root / "share" / "db.zlb", static_cast<fs::perms>(0664));
    // Some file systems refuse user attributes; a failure here only switches off the attribute
    // checks below. The three bytes are stored without a terminating zero.
    const bool attributes = ::setxattr(P("share/db.zlb").c_str(), "user.sync", "yes", 3, 0) == 0;

    struct Row {
        const char* Why;
        std::function<void()> Rewrite;
        std::string Expected;
    };
    // The rows share one archive and depend on their order: the second leaves "third" in a.txt,
    // and the last adds only b.txt, so a.txt must still read "third".
    const std::vector<Row> rows{
        {"replace through a link", [this] { ReplaceMember(P("db.zlb"), "second"); }, "second"},
        {"replace through two links", [this] { ReplaceMember(P("again.zlb"), "third"); }, "third"},
        {"add through a link",
         [this] {
             Put("b.txt", "b");
             TZLBArchive a;
             a.OpenArchive(P("db.zlb"));
             a.AddFile(P("b.txt"));
         },
         "third"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        row.Rewrite();
        EXPECT_TRUE(fs::is_symlink(root / "db.zlb"));
        EXPECT_TRUE(fs::is_symlink(root / "again.zlb"));
        EXPECT_EQ(MemberOf(P("share/db.zlb")), row.Expected);
        EXPECT_EQ(fs::status(root / "share" / "db.zlb").permissions(), static_cast<fs::perms>(0664));
        if (attributes) {
            // The zeroed buffer supplies the terminator that the stored value lacks.
            char value[8] = {};
            EXPECT_EQ(::getxattr(P("share/db.zlb").c_str(), "user.sync", value, sizeof value), 3);
            EXPECT_EQ(std::string(value), "yes");
        }
        EXPECT_TRUE(ZlbFilesIn(root).empty());
        EXPECT_TRUE(ZlbFilesIn(root / "share").empty());
    }
    TZLBArchive a;
    a.OpenArchive(P("db.zlb"));
    EXPECT_EQ(a.GetFileCount(), 2);
}

TEST_F(ArchiveFileSafety, AReadOnlyArchiveIsNeverReplaced) {
    MakeArchive(P("db.zlb"), "kept");
    // The folder stays writable, and POSIX would let a new file be renamed over a read-only one.
    // The refusal therefore has to come from looking at the archive's own mode.
    fs::permissions(root / "db.zlb", static_cast<fs::perms>(0444));
    const Bytes before = ReadAll(P("db.zlb"));
    Put("a.txt", "changed");
    Put("b.txt", "b");
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "ReplaceFile" : "AddFile");
        TZLBArchive a;
        a.OpenArchive(P("db.zlb"));
        try {
            if (replace)
                a.ReplaceFile(P("a.txt"), 0);
            else
                a.AddFile(P("b.txt"));
            ADD_FAILURE() << "a read-only archive was rewritten";
        } catch (const EZLBError& e) {
            EXPECT_EQ(e.Kind(), TZLBErrorKind::ReadOnly);
            EXPECT_EQ(std::string(e.what()), "Archive file is read-only (" + P("db.zlb") + ")");
        }
        EXPECT_EQ(ReadAll(P("db.zlb")), before);
        EXPECT_EQ(a.GetFileCount(), 1);
        EXPECT_TRUE(ZlbFilesIn(root).empty());
    }
}

TEST_F(ArchiveFileSafety, NothingIsCreatedOverADanglingLinkOrAFileThatAppeared) {
    // The link's target does not exist, so a check that follows links would call the name free.
    // CreateArchive has to notice the link itself.
    fs::create_symlink(root / "unmounted" / "db.zlb", root / "db.zlb");
    TZLBArchive a;
    EXPECT_EQ(ErrorOf([&] { a.CreateArchive(P("db.zlb")); }), "File already exists");
    EXPECT_TRUE(fs::is_symlink(root / "db.zlb"));
    EXPECT_FALSE(fs::exists(root / "unmounted"));

    // The name was free when the new archive was started, and taken before its first add.
    a.CreateArchive(P("new.zlb"));
    Put("new.zlb", "someone else's");
    Put("a.txt", "member");
    // Some error is required, but its wording is left open. What matters is that the add leaves
    // the file now holding the name untouched.
    EXPECT_FALSE(ErrorOf([&] { a.AddFile(P("a.txt")); }).empty());
    EXPECT_EQ(Get("new.zlb"), "someone else's");
    EXPECT_TRUE(ZlbFilesIn(root).empty());
}

TEST_F(ArchiveFileSafety, AddAndReplaceNeedAnArchiveOpenedOrCreated) {
    // A tar file ends in zero blocks: its last 36 bytes match the all-zero trailer of "no archive".
    const std::string tar = "user data" + std::string(1024, '\0');
    Put("data.tar", tar);
    Put("a.txt", "member");
    TZLBArchive a;
    // A refused create must not leave the component aimed at the taken file, or the add that
    // follows could rewrite the user's data.
    EXPECT_EQ(ErrorOf([&] { a.CreateArchive(P("data.tar")); }), "File already exists");
    EXPECT_EQ(ErrorOf([&] { a.AddFile(P("a.txt")); }), "No archive is currently open");
    EXPECT_EQ(Get("data.tar"), tar);

    fs::remove(root / "missing.zlb");
    EXPECT_EQ(ErrorOf([&] { a.OpenArchive(P("data.tar")); }), "The archive file appears to be corrupted");
    EXPECT_EQ(ErrorOf([&] { a.AddFile(P("a.txt")); }), "No archive is currently open");
    // After a missing file the component keeps the name and counts zero members, yet ReplaceFile
    // must still refuse and must not build an archive under that name.
    EXPECT_EQ(ErrorOf([&] { a.OpenArchive(P("missing.zlb")); }), "Archive file not found");
    EXPECT_EQ(ErrorOf([&] { a.ReplaceFile(P("a.txt"), 0); }), "No archive is currently open");
    EXPECT_EQ(Get("data.tar"), tar);
    EXPECT_FALSE(fs::exists(root / "missing.zlb"));
    EXPECT_TRUE(ZlbFilesIn(root).empty());
}

TEST_F(ArchiveFileSafety, OpenTellsAbsenceFromFailure) {
    Put("a.txt", "x");
    ASSERT_EQ(mkfifo(P("fifo.zlb").c_str(), 0644), 0);
    // Each link names the other, so following either one ends in a loop error and not in absence.
    fs::create_symlink(root / "loop2", root / "loop1");
    fs::create_symlink(root / "loop1", root / "loop2");
    fs::create_symlink(root / "gone", root / "dangling.zlb");
    alarm(20);  // a FIFO opened plainly waits for ever
    // The first three rows meet an obstacle: a FIFO, a link loop, and a path that goes through the
    // plain file a.txt as if it were a folder. The last two find nothing at the end of the path. A
    // dangling link counts as absent here, although CreateArchive treats it as taken.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"fifo.zlb", "Unable to open file (" + P("fifo.zlb") + ")"},
        {"loop1", "Unable to open file (" + P("loop1") + ")"},
        {"a.txt/inside", "Unable to open file (" + P("a.txt/inside") + ")"},
        {"dangling.zlb", "Archive file not found"},
        {"missing.zlb", "Archive file not found"},
    };
    for (const auto& [name, message] : rows) {
        SCOPED_TRACE(name);
        TZLBArchive a;
        EXPECT_EQ(ErrorOf([&] { a.OpenArchive(P(name)); }), message);
    }
}

TEST_F(ArchiveFileSafety, ExtractionNeverWritesThroughALinkInTheDestination) {
    fs::create_directories(root / "in" / "docs");
    fs::create_directories(root / "outside");
    fs::create_directories(root / "dest");
    Put("in/victim.txt", "from the archive");
    Put("in/docs/b.txt", "b");
    {
        TZLBArchive a;
        a.SetSavePaths(true);
        a.CreateArchive(P("db.zlb"));
        a.AddFile(P("in/victim.txt"));
        a.AddFile(P("in/docs/b.txt"));
    }
    Put("outside/victim.txt", "precious");
    fs::create_symlink(root / "outside" / "victim.txt", root / "dest" / "victim.txt");

    TZLBArchive a;
    a.OpenArchive(P("db.zlb"));
    // ExtractWithPath is still off, so both members land directly in dest although their folders
    // were stored. The link waiting there has to give way to a regular file, not be written
    // through.
    a.ExtractArchive(P("dest") + "/");
    EXPECT_EQ(Get("outside/victim.txt"), "precious");
    EXPECT_FALSE(fs::is_symlink(root / "dest" / "victim.txt"));
    EXPECT_EQ(Get("dest/victim.txt"), "from the archive");
    EXPECT_EQ(Get("dest/b.txt"), "b");

    // With stored folders: a link standing as a folder on the way leads out and is refused.
    const std::string stored = root.relative_path().string() + "/in/docs";
    // The stored folder is the absolute one without its leading slash: a root of /tmp/t gives
    // tmp/t/in/docs below dest2. Real folders are made down to "in", and only docs is a link.
    fs::create_directories(root / "dest2" / fs::path(stored).parent_path());
    fs::create_directory_symlink(root / "outside", root / "dest2" / stored);
    a.SetExtractWithPath(true);
    EXPECT_EQ(ErrorOf([&] { a.ExtractArchive(P("dest2") + "/"); }), "Unable to create destination path");
    EXPECT_EQ(Get("outside/victim.txt"), "precious");
    EXPECT_FALSE(fs::exists(root / "outside" / "b.txt"));
}

TEST_F(ArchiveFileSafety, ABackslashInAFolderNameIsPartOfTheName) {
    // A backslash is an ordinary character in names on this system, so this makes one folder and
    // not tasks inside my.
    const std::string folder = P("my\\tasks");
    fs::create_directories(folder);
    MakeArchive(folder + "/db.zlb", "first");
    ReplaceMember(folder + "/db.zlb", "second");
    TZLBArchive a;
    a.OpenArchive(folder + "/db.zlb");
    a.ExtractArchive(folder + "/");
    EXPECT_EQ(Get("my\\tasks/a.txt"), "second");
    EXPECT_FALSE(fs::exists(root / "my"));
    EXPECT_TRUE(ZlbFilesIn(folder).empty());
    // A stored folder still turns its backslashes into this system's separators.
    std::vector<TZLBFileEntry> entries{Entry("c.txt", 1, 1, 0, Crc(std::string("c")), 1, "\\sub\\deeper\\")};
    WriteAll(P("stored.zlb"), BuildArchive(Bytes{'c'}, entries));
    TZLBArchive b;
    b.SetExtractWithPath(true);
    b.OpenArchive(P("stored.zlb"));
    b.ExtractArchive(folder + "/");
    EXPECT_EQ(Get("my\\tasks/sub/deeper/c.txt"), "c");
}

TEST_F(ArchiveFileSafety, BuildFileListNeverTakesALinkToAFolderForAFile) {
    fs::create_directories(root / "x" / "sub");
    Put("x/a.txt", "a");
    Put("x/sub/b.txt", "b");
    fs::create_directory_symlink(root / "x" / "sub", root / "x" / "sublink");
    fs::create_directory_symlink(root / "x", root / "x" / "sub" / "up");  // would loop if followed
    struct Row {
        bool SavePaths, RecursePaths;
        std::vector<std::string> Expected;
    };
    const std::string x = P("x");
    // Folders are listed only with SavePaths on. A link to a folder then appears under its own
    // name but is not entered, so sublink is expected and sublink/b.txt is not. The link sub/up
    // shows up only when recursion reaches sub.
    for (const Row& row :
         std::vector<Row>{{false, false, {x + "/a.txt"}},
                          {false, true, {x + "/a.txt", x + "/sub/b.txt"}},
                          {true, false, {x + "/a.txt", x + "/sub", x + "/sublink"}},
                          {true, true, {x + "/a.txt", x + "/sub", x + "/sub/b.txt", x + "/sub/up", x + "/sublink"}}}) {
        SCOPED_TRACE(std::to_string(row.SavePaths) + std::to_string(row.RecursePaths));
        TZLBArchive a;
        a.SetSavePaths(row.SavePaths);
        a.SetRecursePaths(row.RecursePaths);
        std::vector<std::string> list;
        a.BuildFileList(x + "/", list);
        // The order in which a folder is read is unspecified, so the list is sorted, and Expected
        // has to be written in sorted order too.
        std::sort(list.begin(), list.end());
        EXPECT_EQ(list, row.Expected);
    }
}

}  // namespace

#endif
