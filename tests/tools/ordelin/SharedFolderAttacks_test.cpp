// What one member of a group can try against another's saves in the folder they share, with two real
// users: swapping the work file for a link to the saver's private file, reading the work files and
// scratch folders as they appear, and putting a versions folder of their own (or a link to one) in place.
// Nothing of the saver's leaks and nothing they were told saved is lost. Needs the administrator to make
// the users; skipped with a line otherwise.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "taskstore/TaskMessages.h"
#include "tests/support/SharedFolderUsers.h"
#include "tests/support/ToolRunner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::ShellQuote;
using testsupport::Slurp;

// Whenever a work file stands there, puts a link to target in its place, then takes the link away again a
// moment later and waits a little so that saves also get through between swaps; until the stop file appears. Prints how
// many swaps it made.
constexpr const char* SwapScript = R"(
import os, sys, time
work, target, spare, stop = sys.argv[1:5]
swaps = 0
while not os.path.exists(stop):
    if not os.path.lexists(work) or os.path.islink(work):
        continue
    try:
        os.symlink(target, spare)
        os.rename(spare, work)
        swaps += 1
    except OSError:
        continue
    time.sleep(0.02)
    try:
        if os.readlink(work) == target:
            os.unlink(work)
    except OSError:
        pass
    time.sleep(0.1)
print(swaps)
)";

// Opens every file that appears below the folders until the stop file appears; prints each file it could
// read that held the marker (as UTF-8, Windows-1251 or UTF-16), then "seen N" for the names it met.
constexpr const char* ReadScript = R"(
import os, sys
marker, stop = sys.argv[1], sys.argv[2]
folders = sys.argv[3:]
forms = [marker.encode('utf-8'), marker.encode('utf-16-le')]
leaks, seen, opened = set(), set(), set()
while not os.path.exists(stop):
    for top in folders:
        for here, dirs, files in os.walk(top):
            for name in files:
                path = os.path.join(here, name)
                seen.add(path)
                try:
                    with open(path, 'rb') as f:
                        data = f.read()
                except OSError:
                    continue
                opened.add(path)
                if any(form in data for form in forms):
                    leaks.add(path)
for path in sorted(leaks):
    print('leak', path)
for path in sorted(opened):
    print('opened', path)
print('seen', len(seen))
)";

class SharedFolderAttacks : public testsupport::SharedFolderUsersTest {
protected:
    int As(const std::string& user, const std::string& args, const std::string& environment = "") {
        return RunAs(user, ORDELIN_TOOL, "--database " + ShellQuote(Db()) + " " + args, environment);
    }
    int ShellAs(const std::string& user, const std::string& script) {
        return RunAs(user, "/bin/sh", "-c " + ShellQuote(script));
    }
    // Every file below folder with its bytes, by name relative to it.
    static std::map<std::string, std::string> Tree(const std::string& folder) {
        std::map<std::string, std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                tree[fs::relative(entry.path(), folder).string()] = ReadFileBytes(entry.path().string());
        return tree;
    }
    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
        return n;
    }
};

TEST_F(SharedFolderAttacks, AWorkFileSwappedForALinkToThePrivateFileNeverBringsItIn) {
    const std::string secret = "the first member's private line 7781\n";
    const std::string privateFolder = P("private");
    const std::string privateFile = privateFolder + "/secret.txt";
    ASSERT_EQ(testsupport::Shell("mkdir -m 700 " + ShellQuote(privateFolder)), 0);
    Put("private/secret.txt", secret);
    ASSERT_EQ(testsupport::Shell("chmod 600 " + ShellQuote(privateFile) + " && chown -R " + Users->First + " " +
                                 ShellQuote(privateFolder)),
              0);
    ASSERT_EQ(As(Users->First, "add P first"), 0) << Slurp(P("err"));
    std::vector<std::string> told = {"first"};

    const pid_t swapper =
        StartAs(Users->Second, SwapScript, {Shared + "/Ordelin.dat.unp", privateFile, Shared + "/spare", P("stop")}, 20,
                P("swaps"));
    ASSERT_GT(swapper, 0);
    std::set<std::string> held = {ReadFileBytes(Db())};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int i = 0; i < 60 && std::chrono::steady_clock::now() < until; ++i) {
        const std::string task = "task" + std::to_string(i);
        if (As(Users->First, "add P " + task) == 0) told.push_back(task);
        held.insert(ReadFileBytes(Db()));
    }
    Put("stop", "");
    EXPECT_EQ(Wait(swapper), 0);
    const std::string swaps = Slurp(P("swaps"));
    EXPECT_GT(std::atoi(swaps.c_str()), 0) << "the link was never put in place";

    EXPECT_EQ(ReadFileBytes(privateFile), secret);
    // Every state the database was seen in, opened as an archive: none holds the private line.
    int n = 0;
    for (const std::string& bytes : held) {
        const std::string name = "held" + std::to_string(n++);
        Put(name + ".dat", bytes);
        ASSERT_EQ(testsupport::Shell(ShellQuote(ORDELIN_ARCHIVE_TOOL) + " extract " + ShellQuote(P(name + ".dat")) +
                                     " " + ShellQuote(P(name)) + " >/dev/null 2>&1"),
                  0);
        for (const auto& [file, content] : Tree(P(name)))
            EXPECT_EQ(content.find("private line"), std::string::npos) << name << "/" << file;
    }
    // Once the other member stops, saving works again and every task told saved is there.
    ASSERT_EQ(As(Users->First, "add P after"), 0) << Slurp(P("err"));
    told.push_back("after");
    ASSERT_EQ(As(Users->First, "list P"), 0) << Slurp(P("err"));
    const std::string listed = Slurp(P("out"));
    EXPECT_EQ(listed.find("private line"), std::string::npos) << listed;
    for (const std::string& task : told) EXPECT_NE(listed.find(task), std::string::npos) << task << "\n" << listed;
}

TEST_F(SharedFolderAttacks, TheOtherMemberReadsNoTaskFromWorkFilesOrScratchFolders) {
    const std::string marker = "PIN-card-4321";
    const std::string temp = P("tmp");
    ASSERT_EQ(testsupport::Shell("mkdir -m 1777 " + ShellQuote(temp)), 0);
    const std::string env = "TMPDIR=" + ShellQuote(temp);
    ASSERT_EQ(As(Users->First, "add P " + marker, env), 0) << Slurp(P("err"));
    ASSERT_EQ(As(Users->First, "add P second", env), 0) << Slurp(P("err"));
    ASSERT_EQ(As(Users->First, "add P third", env), 0) << Slurp(P("err"));
    // The database stays as Ordelin made it, the first member's alone: a task in any file the other
    // member can open is a leak.

    const pid_t reader = StartAs(Users->Second, ReadScript, {marker, P("stop"), Shared, temp}, 30, P("read"));
    ASSERT_GT(reader, 0);
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(As(Users->First, "list P", env), 0) << Slurp(P("err"));
        ASSERT_NE(Slurp(P("out")).find(marker), std::string::npos);
        ASSERT_EQ(As(Users->First, "versions", env), 0) << Slurp(P("err"));
    }
    Put("stop", "");
    EXPECT_EQ(Wait(reader), 0);
    const std::string read = Slurp(P("read"));
    ASSERT_NE(read.find("seen "), std::string::npos) << read;
    // The lock file is the group's to share; any other file they could open would show them a task
    // (compressed or not), and a task in plain text in any of them is the leak itself.
    std::istringstream lines(read);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("leak ", 0), 0u) << "a task read by the other member: " << line;
        if (line.rfind("opened ", 0) == 0) {
            EXPECT_EQ(line.substr(7), Lock()) << "opened by the other member";
        }
    }
}

// B makes what stands at Ordelin.versions; A's saves keep nothing there, remove nothing there, and each run
// says so once.
struct TForeignVersions {
    const char* Name;
    const char* Make;  // run by B in the shared folder; "$F" holds 25 files named like old versions
    bool Link;
};

class ForeignVersionsFolder : public SharedFolderAttacks, public ::testing::WithParamInterface<TForeignVersions> {};

void PrintTo(const TForeignVersions& row, std::ostream* os) { *os << row.Name; }

TEST_P(ForeignVersionsFolder, KeepsAndPrunesNothingThereAndSaysSoOncePerRun) {
    const TForeignVersions& row = GetParam();
    const std::string made = std::string(row.Make) +
                             "; for s in 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34;"
                             " do echo old > \"$F/20200101-0000$s.dat\" || exit 1; done";
    ASSERT_EQ(ShellAs(Users->Second, made), 0) << Slurp(P("err"));
    const std::string theirs = Shared + (row.Link ? "/theirs" : "/Ordelin.versions");
    const auto before = Tree(theirs);
    ASSERT_EQ(before.size(), 25u);
    // Made before the first save, which would otherwise make the folder itself.
    ASSERT_EQ(As(Users->First, "add P first"), 0) << Slurp(P("err"));

    const std::string folder = Shared + "/Ordelin.versions";
    const std::string message =
        row.Link ? TaskMessages::VersionsFolderNotOwn(folder) : TaskMessages::VersionsFolderNotWritable(folder);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(As(Users->First, "add P more" + std::to_string(run)), 0) << Slurp(P("err"));
        const std::string said = Slurp(P("out")) + Slurp(P("err"));
        EXPECT_EQ(Count(said, message), 1u) << said;
    }
    EXPECT_EQ(Tree(theirs), before);
    ASSERT_EQ(As(Users->First, "list P"), 0);
    EXPECT_NE(Slurp(P("out")).find("more2"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    OfTheOtherMember, ForeignVersionsFolder,
    ::testing::Values(TForeignVersions{"FolderTheyMadeReadOnly", "F=Ordelin.versions; mkdir -m 755 $F", false},
                      TForeignVersions{"LinkToAFolderOfTheirs",
                                       "F=theirs; mkdir -m 2775 $F && ln -s $F Ordelin.versions", true}),
    [](const ::testing::TestParamInfo<TForeignVersions>& info) { return std::string(info.param.Name); });

}  // namespace

#endif
