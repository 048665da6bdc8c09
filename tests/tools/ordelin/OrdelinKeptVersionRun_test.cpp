// ordelin on a kept version: `--database` on a file inside Ordelin.versions lists it, says it is a kept
// version opened read-only, refuses a change, and leaves the versions folder exactly as it was.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "taskstore/TaskMessages.h"
#include "tests/support/ScratchFolderTest.h"

namespace fs = std::filesystem;

namespace {

// Runs the ordelin program through the shell in a scratch folder and checks that a database opened
// from Ordelin.versions can be listed but not changed. The two adds must come first, since they
// fill that folder. The test then takes a snapshot of it, lists each version, tries an add on the
// one that holds a task, and compares the folder with the snapshot.
class OrdelinKeptVersionRun : public ScratchFolderTest {
protected:
    struct TRun {
        int Code;
        std::string Out, Err;
    };
    static std::string Quote(const std::string& s) {
        std::string q = "'";
        // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
        // escaped quote and opens the string again: it's becomes 'it'\''s'.
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    TRun Tool(const std::vector<std::string>& args) {
        std::string cmd = "cd " + Quote(root.string()) + " && " + Quote(ORDELIN_TOOL);
        for (const auto& a : args) cmd += " " + Quote(a);
        cmd += " </dev/null >" + Quote(P("stdout")) + " 2>" + Quote(P("stderr"));
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, which has to be unpacked to get the exit code; -1
        // stands for a run that did not exit normally.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Get("stdout"), Get("stderr")};
    }
    std::map<std::string, std::string> Tree(const std::string& folder) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder))
            files[e.path().filename().string()] = Get(fs::relative(e.path(), root).string());
        return files;
    }
};

TEST_F(OrdelinKeptVersionRun, AVersionIsListedReadOnlyAndNeverWritten) {
    ASSERT_EQ(Tool({"add", "Склад", "первое"}).Code, 0);
    ASSERT_EQ(Tool({"add", "Склад", "второе"}).Code, 0);
    std::vector<std::string> versions;
    for (const auto& e : fs::directory_iterator(root / "Ordelin.versions"))
        if (e.path().extension() == ".dat") versions.push_back("Ordelin.versions/" + e.path().filename().string());
    // Each add keeps the database it replaces, so the newest state, with both tasks, is not among
    // the two.
    ASSERT_EQ(versions.size(), 2u);
    const auto before = Tree(P("Ordelin.versions"));

    // One holds the first task (the other is the empty database the first add made).
    int holdingFirst = 0;
    std::string version;
    for (const std::string& v : versions) {
        SCOPED_TRACE(v);
        const TRun r = Tool({"--database", v, "list"});
        EXPECT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(r.Err, TaskMessages::KeptVersionReadOnly(v) + "\n");
        if (r.Out.find("первое") != std::string::npos) {
            ++holdingFirst;
            version = v;
        }
    }
    EXPECT_EQ(holdingFirst, 1);
    TRun r{};
    r = Tool({"--database", version, "add", "Склад", "третье"});
    EXPECT_NE(r.Code, 0);
    // The maps hold names and bytes, so a file added, removed or rewritten by the lists or the
    // refused add would show here.
    EXPECT_EQ(Tree(P("Ordelin.versions")), before);
}

}  // namespace

#endif
