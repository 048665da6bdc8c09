// The merge of a sync client's copy into a full database, as a load before listing runs it: the load, the
// copy and its base read, the three-way merge of 1000 tasks each, the one save (keeping a version) and
// the copy moved into the versions folder. bench/compare.sh sets it against an apply that writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "BenchTasks.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TDatabaseSession.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/TaskSlots.h"
#include "taskstore/merge/TCopyMerge.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const TTaskSlots& slots) {
    // Written as Ordelin.dat and moved, so a copy holds the database's own work file.
    const fs::path staging = path.parent_path() / "staging";
    fs::create_directories(staging);
    TZLBArchive archive;
    TTaskDatabase database((staging / "Ordelin.dat").string(), archive);
    auto scratch = std::make_unique<TTaskSlots>();
    if (!database.Load(*scratch).Ok() || !database.Save(slots).Ok()) throw std::runtime_error("cannot write");
    fs::rename(staging / "Ordelin.dat", path);
    fs::remove_all(staging);
}

void BM_MergeCopyIntoFullDatabase(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("ordelin-merge-bench-" + std::to_string(::getpid()));
    const fs::path states = root / "states";
    const fs::path db = root / "db";
    fs::create_directories(states);
    bench::FillTaskTable(5);
    auto base = std::make_unique<TTaskSlots>(TaskSlots);
    auto ours = std::make_unique<TTaskSlots>(*base);
    auto theirs = std::make_unique<TTaskSlots>(*base);
    // Each side marks ten tasks, deletes five and adds five of its own: both stay full.
    for (int i = 0; i < 10; ++i) {
        (*ours)[i * 7].Status = tsDone;
        (*theirs)[500 + i * 7].Status = tsImportant;
    }
    for (int i = 0; i < 5; ++i) {
        EmptySlot((*ours)[100 + i]);
        EmptySlot((*theirs)[900 + i]);
    }
    for (int i = 0; i < 5; ++i) {
        (*ours)[100 + i] = (*base)[0];
        (*ours)[100 + i].Text.Assign("new here " + std::to_string(i));
        (*theirs)[900 + i] = (*base)[0];
        (*theirs)[900 + i].Text.Assign("new there " + std::to_string(i));
    }
    Write(states / "base.dat", *base);
    Write(states / "ours.dat", *ours);
    Write(states / "theirs.dat", *theirs);

    int merged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(db);
        fs::create_directories(db / "Ordelin.versions");
        fs::copy_file(states / "base.dat", db / "Ordelin.versions" / "20270102-010000.dat");
        fs::copy_file(states / "base.dat", db / "Ordelin.versions" / "20270102-010500.dat");
        fs::copy_file(states / "ours.dat", db / "Ordelin.dat");
        fs::copy_file(states / "theirs.dat", db / "Ordelin.sync-conflict-20270102-021341-LMQ4TQD.dat");
        TDatabaseSession session((db / "Ordelin.dat").string());
        session.KeepVersions();
        state.ResumeTiming();

        const TCopyMergeOutcome outcome = TCopyMerge().Run(session);
        merged += outcome.Saved && outcome.Merged == 1;
    }
    if (merged != static_cast<int>(state.iterations())) state.SkipWithError("a merge failed");
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_MergeCopyIntoFullDatabase)->Unit(benchmark::kMillisecond);

// The reference: an apply that changes the table, as the window's makes it through the session (ten tasks
// marked, the save keeping a version, then the load). Each round marks them the other way, so every save
// writes; an apply of a mark the tasks already have writes nothing and would be no measure.
void BM_ApplyThatWritesFullDatabase(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("ordelin-apply-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    bench::FillTaskTable(5);
    Write(root / "Ordelin.dat", TaskSlots);
    TDatabaseSession session((root / "Ordelin.dat").string());
    session.KeepVersions();
    auto slots = std::make_unique<TTaskSlots>();
    if (!session.Load(*slots).Ok()) throw std::runtime_error("cannot load");
    int saved = 0;
    std::uint8_t status = tsImportant;
    for (auto _ : state) {
        status = status == tsImportant ? tsDone : tsImportant;
        for (int i = 0; i < 10; ++i) (*slots)[i * 3].Status = status;
        saved += session.Save(*slots).Ok() && session.Load(*slots).Ok();
    }
    if (saved != static_cast<int>(state.iterations())) state.SkipWithError("an apply failed");
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_ApplyThatWritesFullDatabase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
