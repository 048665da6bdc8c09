// Several real ordelin processes adding tasks for a few seconds against one database, each in a setting
// that used to lose confirmed changes: a lock that cannot be had, the database reached by two paths, a
// sync client that renames a newer file over it, and one that rewrites it in place piece by piece. Every
// change a writer was told is saved must be on disk at the end (for the sync clients: every delivery, and
// the tasks that were there before), and the figures are printed for the record.
// ORDELIN_STRESS_TOOL, when set, names another build of the tool to run instead (an older one, to compare).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive/TZLBArchive.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskFields.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/ToolRunner.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Writers = 4;
constexpr auto RunFor = std::chrono::milliseconds(3000);

// The shell quoting and whole-file read every tool test shares.
using testsupport::Slurp;
const auto& Quote = testsupport::ShellQuote;

std::string ToolPath() {
    const char* other = std::getenv("ORDELIN_STRESS_TOOL");
    return other && *other ? other : ORDELIN_TOOL;
}

// The live texts of the database at path, read apart from the writers; empty when it cannot be read.
std::set<std::string> TextsIn(const std::string& path) {
    auto slots = std::make_unique<TTaskSlots>();
    TZLBArchive archive;
    TTaskDatabase db(path, archive);
    db.LockTimeoutMs = 20000;
    std::set<std::string> texts;
    if (!db.Load(*slots).Ok()) return texts;
    for (const TTaskRecord& slot : *slots)
        if (IsLiveSlot(slot)) texts.insert(TextOf(slot));
    return texts;
}

// Makes a copy of the database at `from` with one more task, in a folder of its own, and returns its path.
std::string DeliveryFrom(const std::string& from, const std::string& folder, const std::string& text) {
    fs::create_directories(folder);
    const std::string copy = folder + "/Ordelin.dat";
    fs::remove(copy);
    fs::copy_file(from, copy);
    auto slots = std::make_unique<TTaskSlots>();
    TZLBArchive archive;
    TTaskDatabase db(copy, archive);
    // A sync client delivers the other computer's whole file: a copy that does not load as it stands (a new
    // database made, a damaged one set aside) is no delivery, and is left out rather than sent.
    if (db.Load(*slots).Kind != TLoadKind::Loaded) return {};
    const int free = slots->FirstFree();
    if (free < 0) return {};
    TTaskRecord task{};
    StoreProgramName(task, "S");
    StoreText(task, text);
    (*slots)[free] = task;
    if (!db.Save(*slots).Ok()) return {};
    return copy;
}

struct StressRow {
    const char* Name;
    // Prepares the folder (the database holds the seed tasks already) and says which path writer w uses.
    std::function<void(const fs::path& root)> Prepare;
    std::function<std::string(const fs::path& root, int writer)> PathOf;
    // A sync client beside the writers: runs until stop, returns the texts it delivered.
    std::function<std::vector<std::string>(const fs::path& root, const std::atomic<bool>& stop)> Sync;
};

void PrintTo(const StressRow& row, std::ostream* os) { *os << row.Name; }

std::string Db(const fs::path& root) { return (root / "Ordelin.dat").string(); }

// Renames a newer database (one more task) over the file, as a sync client delivers the other computer's.
std::vector<std::string> RenamingSync(const fs::path& root, const std::atomic<bool>& stop) {
    std::vector<std::string> delivered;
    for (int n = 0; !stop; ++n) {
        const std::string text = "sync-" + std::to_string(n);
        const std::string made = DeliveryFrom(Db(root), (root / "sync").string(), text);
        if (made.empty()) continue;
        fs::rename(made, Db(root));
        delivered.push_back(text);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return delivered;
}

// Writes a newer database into the file where it stands, a few bytes at a time.
std::vector<std::string> InPlaceSync(const fs::path& root, const std::atomic<bool>& stop) {
    for (int n = 0; !stop; ++n) {
        const std::string made = DeliveryFrom(Db(root), (root / "sync").string(), "inplace-" + std::to_string(n));
        if (made.empty()) continue;
        const std::string bytes = Slurp(made);
        const int fd = ::open(Db(root).c_str(), O_WRONLY);
        if (fd < 0) continue;
        for (std::size_t at = 0; at < bytes.size(); at += 24) {
            const std::size_t piece = std::min<std::size_t>(24, bytes.size() - at);
            if (::pwrite(fd, bytes.data() + at, piece, static_cast<off_t>(at)) < 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return {};  // what it wrote in place may be overwritten by a writer's rename: only the seed is sure
}

const StressRow StressRows[] = {
    {"LockIsAFolder",
     [](const fs::path& root) {
         fs::remove(root / "Ordelin.lock");
         fs::create_directory(root / "Ordelin.lock");
     },
     [](const fs::path& root, int) { return Db(root); }, nullptr},
    {"TwoPathsThroughALink",
     [](const fs::path& root) {
         fs::create_directory(root / "data");
         fs::create_symlink("../Ordelin.dat", root / "data/Ordelin.dat");
     },
     [](const fs::path& root, int writer) { return writer % 2 == 0 ? Db(root) : (root / "data/Ordelin.dat").string(); },
     nullptr},
    {"SyncClientRenamesOverIt", [](const fs::path&) {}, [](const fs::path& root, int) { return Db(root); },
     RenamingSync},
    {"SyncClientRewritesInPlace", [](const fs::path&) {}, [](const fs::path& root, int) { return Db(root); },
     InPlaceSync},
};

class WritersStress : public ScratchFolderTest, public ::testing::WithParamInterface<StressRow> {
protected:
    // A writer's loop: adds its own tasks until the time is up, writing each outcome down.
    void Writer(int writer, const std::string& path) {
        std::ofstream log(P("log" + std::to_string(writer)));
        const Clock::time_point end = Clock::now() + RunFor;
        for (int i = 0; Clock::now() < end; ++i) {
            const std::string text = "w" + std::to_string(writer) + "-" + std::to_string(i);
            const std::string cmd = Quote(ToolPath()) + " --database " + Quote(path) + " add P " + text +
                                    " >/dev/null 2>>" + Quote(P("err" + std::to_string(writer)));
            const int status = std::system(cmd.c_str());
            log << text << " " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n";
        }
    }
};

TEST_P(WritersStress, NoConfirmedChangeIsLost) {
    const StressRow& row = GetParam();
    // The seed: tasks that every later file must still hold.
    for (const char* seed : {"seed-1", "seed-2"}) {
        const std::string cmd =
            Quote(ToolPath()) + " --database " + Quote(Db(root)) + " add P " + seed + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    row.Prepare(root);

    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        const std::string path = row.PathOf(root, w);
        const pid_t child = ::fork();
        if (child == 0) {
            Writer(w, path);
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    std::atomic<bool> stop{false};
    std::vector<std::string> delivered;
    std::thread sync;
    if (row.Sync) sync = std::thread([&] { delivered = row.Sync(root, stop); });
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    stop = true;
    if (sync.joinable()) sync.join();

    fs::remove_all(root / "Ordelin.lock");  // so the check below can read with the lock
    const std::set<std::string> onDisk = TextsIn(Db(root));
    int tried = 0, confirmed = 0, lost = 0;
    for (int w = 0; w < Writers; ++w) {
        std::istringstream log(Slurp(P("log" + std::to_string(w))));
        std::string text;
        int code = 0;
        while (log >> text >> code) {
            ++tried;
            if (code != 0) continue;
            ++confirmed;
            // A sync client's own rename may put back a file without a writer's task: its doing, not ours.
            if (!onDisk.count(text) && row.Sync == nullptr) ++lost;
        }
    }
    int deliveriesLost = 0;
    for (const std::string& text : delivered)
        if (!onDisk.count(text)) ++deliveriesLost;
    int setAside = 0;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) ++setAside;
    std::cout << row.Name << ": adds tried " << tried << ", confirmed " << confirmed << ", confirmed but lost " << lost
              << "; deliveries " << delivered.size() << ", lost " << deliveriesLost << "; set aside " << setAside
              << "\n";
    EXPECT_GT(tried, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(setAside, 0);
    // What the folder holds at the end tells, when a check fails, which writer's files were left there.
    std::string files;
    for (const auto& entry : fs::directory_iterator(root)) files += " " + entry.path().filename().string();
    EXPECT_TRUE(onDisk.count("seed-1") && onDisk.count("seed-2")) << "the tasks that were there are gone;" << files;
    EXPECT_EQ(deliveriesLost, 0) << files;
}

INSTANTIATE_TEST_SUITE_P(Settings, WritersStress, ::testing::ValuesIn(StressRows),
                         [](const ::testing::TestParamInfo<StressRow>& info) { return std::string(info.param.Name); });

}  // namespace

#endif
