// Two writers at once, as real processes: two loops of ordelin add and mark against one database. At the
// end every change a process was told is saved is in the file; a change it was told failed may or may not
// be. The figures are printed for the record.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "archive/TZLBArchive.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskFields.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/ToolRunner.h"

namespace {

constexpr int Writers = 2;
constexpr int AddsPerWriter = 30;

using testsupport::Slurp;

class TwoWriters : public ScratchFolderTest {
protected:
    // One run of the tool in the folder; its exit code, and its standard output in out.
    int Tool(int writer, const std::vector<std::string>& args, std::string& out) {
        testsupport::TToolCall call;
        call.Program = ORDELIN_TOOL;
        call.Args = args;
        call.Folder = root.string();
        call.OutFile = P("out" + std::to_string(writer));
        call.ErrFile = P("err" + std::to_string(writer));
        const testsupport::TToolRun r = testsupport::RunTool(call);
        out = r.Out;
        return r.Code;
    }

    // A writer's loop: adds its own tasks and marks every second one done, writing each outcome down.
    void Writer(int writer) {
        std::ofstream log(P("log" + std::to_string(writer)));
        std::vector<std::pair<std::string, std::string>> added;  // text, ID
        for (int i = 0; i < AddsPerWriter; ++i) {
            const std::string text = "w" + std::to_string(writer) + "-" + std::to_string(i);
            std::string out;
            const int code = Tool(writer, {"add", "P" + std::to_string(writer), text}, out);
            log << "add " << text << " " << code << "\n";
            if (code == 0) {
                const std::size_t end = out.find_last_of('\n', out.size() - 2);
                added.emplace_back(text, out.substr(end + 1, out.size() - end - 2));
            }
            if (i % 2 == 1 && !added.empty()) {
                const auto [markText, id] = added.back();
                added.pop_back();
                const int marked = Tool(writer, {"mark", id, "--status", "done"}, out);
                log << "mark " << markText << " " << marked << "\n";
            }
        }
        log.flush();
    }
};

TEST_F(TwoWriters, EveryChangeToldSavedIsOnDisk) {
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        const pid_t child = ::fork();
        if (child == 0) {
            Writer(w);
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    auto slots = std::make_unique<TTaskSlots>();
    TZLBArchive archive;
    TTaskDatabase db(P("Ordelin.dat"), archive);
    ASSERT_TRUE(db.Load(*slots).Ok());
    std::map<std::string, int> onDisk;  // text, status
    for (const TTaskRecord& slot : *slots)
        if (IsLiveSlot(slot)) onDisk[TextOf(slot)] = slot.Status;

    int tried = 0, confirmed = 0, refused = 0, lost = 0;
    for (int w = 0; w < Writers; ++w) {
        std::istringstream log(Slurp(P("log" + std::to_string(w))));
        std::string verb, text;
        int code = 0;
        while (log >> verb >> text >> code) {
            ++tried;
            if (code != 0) {
                ++refused;
                continue;
            }
            ++confirmed;
            const auto found = onDisk.find(text);
            const bool kept = found != onDisk.end() && (verb == "add" || found->second == tsDone);
            if (!kept) {
                ++lost;
                ADD_FAILURE() << verb << " " << text << " was told saved but is not on disk";
            }
        }
    }
    std::cout << "two writers: operations tried " << tried << ", confirmed " << confirmed << ", told not saved "
              << refused << ", confirmed but lost " << lost << "\n";
    EXPECT_EQ(tried, Writers * (AddsPerWriter + AddsPerWriter / 2));
    EXPECT_GT(confirmed, 0);
    EXPECT_EQ(lost, 0);
}

}  // namespace

#endif
