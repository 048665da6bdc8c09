// ordelin-archive run as a program: output, exit codes and what it leaves on disk.
#include <gtest/gtest.h>

// Runs the tool through a POSIX shell; on Windows the cross-platform comparison script runs it instead.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/TZLBArchive.h"
#include "platform/File.h"
#include "taskstore/TaskMessages.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/ToolRunner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Slurp;

struct ToolResult {
    int code;
    std::string out, err;
};

// Each test works in its own scratch folder, where the archives, the input files and the tool's
// captured output all live.
class ToolRun : public ScratchFolderTest {
protected:
    // The base class must run first because it prepares root. The tmp folder has to exist before
    // the first run, and TmpIsEmpty would throw if it were missing.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::create_directories(root / "tmp");
    }

    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // tool started next sees the whole content. Binary mode keeps the bytes exact.
    void Put(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(P(rel)).parent_path());
        std::ofstream(P(rel), std::ios::binary) << text;
    }
    // Runs the tool with its temporary folder inside the scratch folder.
    ToolResult Tool(const std::vector<std::string>& args) {
        testsupport::TToolCall call;
        call.Program = ORDELIN_ARCHIVE_TOOL;
        call.Args = args;
        // Pointing TMPDIR here lets TmpIsEmpty notice a temporary file the tool leaves behind.
        call.Environment = {{"TMPDIR", P("tmp")}};
        call.OutFile = P("stdout");
        call.ErrFile = P("stderr");
        const testsupport::TToolRun r = testsupport::RunTool(call);
        return {r.Code, r.Out, r.Err};
    }
    bool TmpIsEmpty() const { return fs::is_empty(root / "tmp"); }
};

TEST_F(ToolRun, WrongCommandLinesPrintUsage) {
    // The rows are no command, an unknown command, a missing archive, an index that is not a
    // number and an unknown level. They end with code 2, while a well-formed command that fails
    // ends with 1.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate", "x"}, {"list"}, {"replace", "a", "one", "f"}, {"add", "a", "f", "--level", "best"}}) {
        const ToolResult r = Tool(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("usage: ordelin-archive list ARCHIVE\n", 0), 0u) << r.err;
    }
}

TEST_F(ToolRun, AddThenListShowsEveryField) {
    Put("in/n.txt", "123456789");
    std::string text;
    // Four hundred nearly equal lines compress well, which the check of Stored below depends on.
    // The nine digits of n.txt are kept at 9 bytes instead.
    for (int i = 0; i < 400; ++i) text += "задача " + std::to_string(i) + "\n";
    Put("in/задача.txt", text);
    ToolResult r = Tool({"add", P("db.zlb"), P("in/n.txt"), P("in/задача.txt"), "--level", "maximum"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "") << "quiet on success when stderr is no terminal";

    TZLBArchive a;
    a.OpenArchive(P("db.zlb"));
    TZLBFileEntry e;
    a.GetFileEntry(1, e);
    ASSERT_EQ(e.Stored, 0);

    r = Tool({"list", P("db.zlb")});
    ASSERT_EQ(r.code, 0) << r.err;
    char crc[9];
    // Eight digits with leading zeros and the closing NUL fill the nine chars exactly.
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(e.CRC));
    // cbf43926 is the well-known CRC-32 check value of the text 123456789, so the first row does
    // not depend on the archive code for its expected result. The CRC and stored size of the
    // second row are read back through TZLBArchive.
    EXPECT_EQ(r.out, "0\tn.txt\t\t9\t9\t0\tcbf43926\t1\t0\n1\tзадача.txt\t\t" + std::to_string(text.size()) + "\t" +
                         std::to_string(e.StoredSize) + "\t9\t" + crc + "\t0\t3\n");

    // Adding to the existing archive, with the folder kept.
    Put("in/sub/p.txt", "p");
    r = Tool({"add", P("db.zlb"), P("in/sub/p.txt"), "--save-paths"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Tool({"list", P("db.zlb")});
    // The folder is saved in full, from the root of the file system, with backslashes and a
    // closing one. The expected text is therefore the scratch path with its slashes turned round.
    std::string stored = P("in/sub/");
    for (char& c : stored)
        if (c == '/') c = '\\';
    EXPECT_NE(r.out.find("2\tp.txt\t" + stored + "\t1\t1\t"), std::string::npos) << r.out;

    // n.txt is already member 0 with an empty folder, so adding it again must fail and leave the
    // archive the same byte for byte.
    const std::string before = Slurp(P("db.zlb"));
    r = Tool({"add", P("db.zlb"), P("in/n.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "File already exists\n");
    EXPECT_EQ(Slurp(P("db.zlb")), before);
}

TEST_F(ToolRun, TestChecksEveryMemberAndLeavesNothing) {
    Put("in/a.txt", std::string(5000, 'a'));
    Put("in/b.bin", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f");
    Put("in/c.txt", "c");
    ASSERT_EQ(Tool({"add", P("db.zlb"), P("in/a.txt"), P("in/b.bin"), P("in/c.txt")}).code, 0);
    ToolResult r = Tool({"test", P("db.zlb")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "OK\n");
    EXPECT_TRUE(TmpIsEmpty());

    // Member 1 changed, the archive's own CRC brought up to date: only the member check sees it.
    std::string bytes = Slurp(P("db.zlb"));
    TZLBArchive a;
    a.OpenArchive(P("db.zlb"));
    TZLBFileEntry e;
    a.GetFileEntry(1, e);
    // The member has to be stored uncompressed: then the flipped bit changes its content only, and
    // the failure comes from the CRC comparison and not from the decompressor.
    ASSERT_EQ(e.Stored, 1);
    bytes[static_cast<std::size_t>(e.DataOffset) + 3] ^= 0x40;
    // The archive's CRC covers everything except the last 36 bytes and sits in the first four of
    // those. It must be computed after the flip above, or the archive check would fail before the
    // member check is reached.
    const uLong c = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size() - 36));
    const std::uint32_t c32 = static_cast<std::uint32_t>(c);
    std::memcpy(bytes.data() + bytes.size() - 36, &c32, 4);
    std::ofstream(P("bad.zlb"), std::ios::binary) << bytes;
    r = Tool({"test", P("bad.zlb")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "File (1) is corrupt\n");
    EXPECT_TRUE(TmpIsEmpty());

    // This time the archive's CRC is not brought up to date, so the message speaks of the whole
    // archive and names no member.
    bytes[0] ^= 1;
    std::ofstream(P("worse.zlb"), std::ios::binary) << bytes;
    r = Tool({"test", P("worse.zlb")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "The archive file appears to be corrupted\n");
    r = Tool({"test", P("absent.zlb")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Archive file not found\n");
}

TEST_F(ToolRun, ExtractAndReplace) {
    Put("in/w.dat", "first version");
    Put("in/docs/d.txt", "document");
    ASSERT_EQ(Tool({"add", P("db.zlb"), P("in/w.dat"), P("in/docs/d.txt"), "--save-paths"}).code, 0);

    struct Case {
        std::vector<std::string> extra;
        std::string file;
    };
    // Dropping the leading slash turns the absolute saved folder into a relative one: /a/in/docs
    // is expected as out1/a/in/docs.
    const std::string docs = P("in/docs").substr(1);  // the saved folder, under the target
    // The archive holds saved folders in both cases. Without --with-paths they are ignored and
    // d.txt lands directly in the target, which the tool has to create itself.
    for (const Case& c :
         std::vector<Case>{{{}, "out0/d.txt"}, {{"--with-paths", "--check-crc"}, "out1/" + docs + "/d.txt"}}) {
        std::vector<std::string> args = {"extract", P("db.zlb"), P(c.file.substr(0, 4))};  // no trailing separator
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolResult r = Tool(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Slurp(P(c.file)), "document") << c.file;
    }

    Put("in/w.dat", "second, longer version");
    // Index 1 exists, but it is d.txt while the file given is w.dat, and the replacement is
    // refused. Index 0, whose name matches, succeeds below.
    ToolResult r = Tool({"replace", P("db.zlb"), "1", P("in/w.dat")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "File not found in archive\n");
    r = Tool({"replace", P("db.zlb"), "0", P("in/w.dat"), "--level", "fastest"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(Tool({"extract", P("db.zlb"), P("out2") + "/"}).code, 0);
    EXPECT_EQ(Slurp(P("out2/w.dat")), "second, longer version");
    EXPECT_EQ(Slurp(P("out2/d.txt")), "document");
    // This lists the scratch folder itself, where the archive lies, because a temporary file
    // written beside the archive would not show up in tmp.
    const std::vector<std::string> left = [&] {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(root)) v.push_back(e.path().filename().string());
        return v;
    }();
    for (const auto& f : left) EXPECT_NE(f.rfind("ZLB", 0), 0u) << "temporary file left: " << f;
}

TEST_F(ToolRun, NamesWithControlCharactersCannotForgeRowsOrDriveTheTerminal) {
    // Stored names are whatever the archive holds: one is written here as a forged archive would hold it.
    Put("in/plain.txt", "p");
    ASSERT_EQ(Tool({"add", P("db.zlb"), P("in/plain.txt")}).code, 0);
    Put("in/x", "x");
    ASSERT_EQ(Tool({"add", P("db.zlb"), P("in/x")}).code, 0);
    // Member 1 renamed to a name holding a newline, a tab and an escape sequence, registry written anew.
    const std::string bytes = Slurp(P("db.zlb"));
    {
        // The data up to RegistryOffset is copied unchanged and the altered registry is written
        // straight after it, so the offsets held in the entries still point at their members. The
        // entry must be set before WriteRegistry runs.
        TZLBArchive a;
        a.OpenArchive(P("db.zlb"));
        TZLBFileEntry e;
        a.GetFileEntry(1, e);
        e.FileName.Assign("x\n9\tfake\x1b[2J");
        a.SetFileEntry(1, e);
        ordelin::platform::File temp(P("forged.zlb"), ordelin::platform::FileOpen::CreateTruncate);
        temp.Write(bytes.data(), static_cast<std::size_t>(a.ArchiveInfo().RegistryOffset));
        a.WriteRegistry(temp);
        temp.Close();
    }
    const ToolResult r = Tool({"list", P("forged.zlb")});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // An unescaped line feed in the name would split member 1 into two rows and make three in all.
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows[1].rfind("1\tx\\n9\\tfake\\e[2J\t", 0), 0u) << rows[1];
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);

    // Messages carry names too.
    const ToolResult bad = Tool({"list", P("no\nsuch\x1b[2J")});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, "Archive file not found\n");
    const ToolResult unreadable = Tool({"add", P("db.zlb"), P("in/missing\n\x1b[2J")});
    EXPECT_EQ(unreadable.code, 1);
    // The name comes from the command line here, not from an archive, and is escaped in the same
    // way.
    EXPECT_EQ(unreadable.err, "Unable to open file (" + P("in/missing") + "\\n\\e[2J)\n");
}

TEST_F(ToolRun, AddAndReplaceKeepALinkedArchiveAndItsMode) {
    fs::create_directories(root / "share");
    Put("in/w.dat", "first");
    ASSERT_EQ(Tool({"add", P("share/db.zlb"), P("in/w.dat")}).code, 0);
    // Group write is a bit that a newly created file lacks under the usual umask, so a rewrite
    // that does not carry the mode over shows up below.
    fs::permissions(root / "share" / "db.zlb", static_cast<fs::perms>(0664));
    fs::create_symlink(root / "share" / "db.zlb", root / "db.zlb");

    Put("in/w.dat", "second");
    ToolResult r = Tool({"replace", P("db.zlb"), "0", P("in/w.dat")});
    EXPECT_EQ(r.code, 0) << r.err;
    Put("in/more.txt", "more");
    r = Tool({"add", P("db.zlb"), P("in/more.txt")});
    EXPECT_EQ(r.code, 0) << r.err;

    // Renaming a new file over the path given would replace the link with a regular file and leave
    // the archive in share as it was. Extracting from share below confirms that the target
    // received both changes.
    EXPECT_TRUE(fs::is_symlink(root / "db.zlb"));
    EXPECT_EQ(fs::status(root / "share" / "db.zlb").permissions(), static_cast<fs::perms>(0664));
    ASSERT_EQ(Tool({"extract", P("share/db.zlb"), P("out") + "/"}).code, 0);
    EXPECT_EQ(Slurp(P("out/w.dat")), "second");
    EXPECT_EQ(Slurp(P("out/more.txt")), "more");

    // A read-only archive is left alone, and a dangling link gets no new archive.
    fs::permissions(root / "share" / "db.zlb", static_cast<fs::perms>(0444));
    const std::string before = Slurp(P("share/db.zlb"));
    // On POSIX a rename needs write permission on the folder and not on the file, so the file's
    // mode alone would not stop a replacement. The message gives the path as typed, which is the
    // link and not its target.
    r = Tool({"replace", P("db.zlb"), "0", P("in/w.dat")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Archive file is read-only (" + P("db.zlb") + ")\n");
    EXPECT_EQ(Slurp(P("share/db.zlb")), before);
    // The link's target lies in a folder that does not exist. A check that follows links would
    // report the path as free, yet the link itself must count as an existing file, and the missing
    // folder must not be created.
    fs::create_symlink(root / "unmounted" / "db.zlb", root / "dangling.zlb");
    r = Tool({"add", P("dangling.zlb"), P("in/w.dat")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "File already exists\n");
    EXPECT_FALSE(fs::exists(root / "unmounted"));
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
}

TEST_F(ToolRun, AHostileMemberNameIsRefusedAsSuchNotAsDamage) {
    Put("in/x", "x");
    ASSERT_EQ(Tool({"add", P("db.zlb"), P("in/x")}).code, 0);
    const std::string bytes = Slurp(P("db.zlb"));
    struct Row {
        const char* Why;
        std::string Name, Path;
        bool WithPaths;
        std::string Shown;  // the name as the message gives it
    };
    // The first three rows put the fault in the name, where a backslash or a drive letter counts
    // on every platform. The last has a harmless name and a stored folder that climbs, which
    // matters only when folders are used.
    for (const Row& row : std::vector<Row>{{"a climb out", "../evil", "", false, "../evil"},
                                           {"a folder in the name", "a\\b", "", false, "a\\b"},
                                           {"a drive", "c:x", "", false, "c:x"},
                                           {"a stored folder that climbs", "x", "..\\..\\", true, "..\\..\\x"}}) {
        SCOPED_TRACE(row.Why);
        {
            TZLBArchive a;
            a.OpenArchive(P("db.zlb"));
            TZLBFileEntry e;
            a.GetFileEntry(0, e);
            e.FileName.Assign(row.Name);
            e.FilePath.Assign(row.Path);
            a.SetFileEntry(0, e);
            ordelin::platform::File temp(P("forged.zlb"), ordelin::platform::FileOpen::CreateTruncate);
            temp.Write(bytes.data(), static_cast<std::size_t>(a.ArchiveInfo().RegistryOffset));
            a.WriteRegistry(temp);
            temp.Close();
        }
        // The target is emptied for each row so that a file from an earlier row cannot affect the
        // check that nothing was written.
        fs::remove_all(root / "out");
        fs::create_directories(root / "out");
        std::vector<std::string> extract = {"extract", P("forged.zlb"), P("out")};
        if (row.WithPaths) extract.push_back("--with-paths");
        const std::string message = TaskMessages::ArchiveNameRefused(0, row.Shown, "File (0) is corrupt") + "\n";
        for (const auto& args : {extract, std::vector<std::string>{"test", P("forged.zlb")}}) {
            // The row with the stored folder runs extract only, since the test command is not
            // given --with-paths.
            if (!row.WithPaths || args[0] == "extract") {
                const ToolResult r = Tool(args);
                EXPECT_EQ(r.code, 1) << args[0];
                EXPECT_EQ(r.err, message) << args[0];
            }
        }
        EXPECT_TRUE(fs::is_empty(root / "out"));
        // A name of ../evil taken from out would land here, outside the folder checked above.
        EXPECT_FALSE(fs::exists(root / "evil"));
        EXPECT_TRUE(TmpIsEmpty());
    }
}

TEST_F(ToolRun, ANameCodePage1251CannotHoldIsRefusedBeforeTheArchiveChanges) {
    Put("in/задача.txt", "a");
    Put("in/é.txt", "b");
    ASSERT_EQ(Tool({"add", P("db.zlb"), P("in/задача.txt")}).code, 0);
    const std::string before = Slurp(P("db.zlb"));
    // The first file is already in the archive, yet the message is about the second: the names are
    // all checked before duplicates are looked for or anything is written. In the expected message
    // é, which the code page lacks, appears as a question mark.
    const ToolResult add = Tool({"add", P("db.zlb"), P("in/задача.txt"), P("in/é.txt")});
    EXPECT_EQ(add.code, 1);
    EXPECT_EQ(add.err, TaskMessages::ArchiveNameNotCp1251(P("in/é.txt"), "?.txt") + "\n");
    const ToolResult replace = Tool({"replace", P("db.zlb"), "0", P("in/é.txt")});
    EXPECT_EQ(replace.code, 1);
    EXPECT_EQ(replace.err, TaskMessages::ArchiveNameNotCp1251(P("in/é.txt"), "?.txt") + "\n");
    EXPECT_EQ(Slurp(P("db.zlb")), before);
    // With no archive there beforehand, the refusal must not leave a new one behind.
    const ToolResult fresh = Tool({"add", P("new.zlb"), P("in/é.txt")});
    EXPECT_EQ(fresh.code, 1);
    EXPECT_FALSE(fs::exists(P("new.zlb")));
    const ToolResult list = Tool({"list", P("db.zlb")});
    EXPECT_NE(list.out.find("\tзадача.txt\t"), std::string::npos) << list.out;
}

}  // namespace

#endif  // _WIN32
