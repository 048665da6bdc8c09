// One user operation on a full database: the apply (save, then load) over 1000 tasks of Russian text, and
// the same apply when it changes nothing (the load alone), next to the floor set by zlib itself: level 9
// compression and decompression of the same 368,000 bytes, and the lower floor of libdeflate, which the
// store's save and load use.
#include <benchmark/benchmark.h>

#include <zlib.h>

#ifdef ORDELIN_BENCH_LIBDEFLATE
#include "LibdeflateFloor.h"
#endif

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchTasks.h"
#include "archive/TZLBArchive.h"
#include "taskstore/ITaskView.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskSlots.h"

namespace {

// A program box that keeps its text and list.
class BenchBox : public IProgramBox {
public:
    std::string Name;
    std::vector<std::string> Names;

    std::string Text() const override { return Name; }
    void SetText(const std::string& text) override { Name = text; }
    int ItemCount() const override { return static_cast<int>(Names.size()); }
    std::string Item(int index) const override { return Names[static_cast<std::size_t>(index)]; }
    void ClearItems() override { Names.clear(); }
    void AddItem(const std::string& text) override { Names.push_back(text); }
};

// Just enough of a window: it keeps the lists, ticks the first lines and swallows message boxes.
class BenchView : public ITaskView {
public:
    BenchBox Program, To;
    std::vector<std::string> Captions;
    std::vector<bool> Checked;
    int Messages = 0;

    IProgramBox& NameBox() override { return Program; }
    IProgramBox& ToBox() override { return To; }
    std::string TaskText() const override { return {}; }
    int TaskItemCount() const override { return static_cast<int>(Captions.size()); }
    std::string TaskItemCaption(int index) const override { return Captions[static_cast<std::size_t>(index)]; }
    bool TaskItemChecked(int index) const override { return Checked[static_cast<std::size_t>(index)]; }
    int SelectedTaskItem() const override { return -1; }
    void ClearTaskItems() override {
        Captions.clear();
        Checked.clear();
    }
    void AddTaskItem(const std::string& caption, int) override {
        Captions.push_back(caption);
        Checked.push_back(Captions.size() <= 10);  // the user ticks the first ten lines
    }
    int TaskListWidth() const override { return 600; }
    void SetTaskColumnWidth(int) override {}
    // Marks the ticked lines important, then active, and so on: every round changes ten tasks, so every
    // save writes. With Alternate off every round marks them important, and from the second round on the
    // apply changes nothing.
    int ActionIndex() const override { return Alternate && (++FRound % 2 == 0) ? 0 : 1; }
    bool Alternate = true;
    std::string StatusText() const override { return {}; }
    void SetStatusText(const std::string&) override {}
    void SetProgress(int) override {}
    void ShowMessage(const std::string&) override { ++Messages; }

private:
    mutable int FRound = 0;
};

class BenchFolder {
public:
    BenchFolder() : FOld(std::filesystem::current_path()) {
        FPath = std::filesystem::temp_directory_path() / ("ordelin-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(FPath);
        std::filesystem::current_path(FPath);
    }
    ~BenchFolder() {
        std::filesystem::current_path(FOld);
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }

private:
    std::filesystem::path FOld, FPath;
};

void BM_ApplyOnFullDatabase(benchmark::State& state) {
    BenchFolder folder;
    BenchView view;
    TZLBArchive archive;
    TTaskStore store(view, archive);
    view.Program.Name = bench::TaskPrograms[0];
    const std::string db = TTaskStore::DatabasePath();
    store.LoadDatabase(db);  // first start: a new database
    bench::FillTaskTable(static_cast<int>(state.range(0)));
    store.SaveDatabase(db);
    store.LoadDatabase(db);
    if (!store.Loaded() || view.Messages != 0) throw std::runtime_error("the database did not load");

    for (auto _ : state) store.cmdDeleteClick();

    if (view.Messages != static_cast<int>(state.iterations()) || !store.Loaded())
        state.SkipWithError("an apply failed");
    state.counters["listed"] = static_cast<double>(view.Captions.size());
    state.counters["archive_bytes"] = static_cast<double>(std::filesystem::file_size(db));
    state.SetBytesProcessed(state.iterations() * TTaskSlots::Count * 368);
}
BENCHMARK(BM_ApplyOnFullDatabase)->Arg(5)->Arg(1)->ArgName("programs")->Unit(benchmark::kMillisecond);

// An apply that changes nothing (the ticked tasks are already important): the save finds the table equal
// to the file's and writes nothing, so the round is the load alone.
void BM_ApplyThatChangesNothing(benchmark::State& state) {
    BenchFolder folder;
    BenchView view;
    view.Alternate = false;
    TZLBArchive archive;
    TTaskStore store(view, archive);
    store.OnBeforeReplace = TVersionStore::KeepBeforeReplace();
    view.Program.Name = bench::TaskPrograms[0];
    const std::string db = TTaskStore::DatabasePath();
    store.LoadDatabase(db);
    bench::FillTaskTable(static_cast<int>(state.range(0)));
    store.SaveDatabase(db);
    store.LoadDatabase(db);
    store.cmdDeleteClick();  // the one apply that changes the ten tasks
    const auto written = std::filesystem::last_write_time(db);
    const std::size_t versions = TVersionStore(db).List(false).size();

    for (auto _ : state) store.cmdDeleteClick();

    if (!store.Loaded() || std::filesystem::last_write_time(db) != written ||
        TVersionStore(db).List(false).size() != versions)
        state.SkipWithError("an apply that changes nothing wrote the database");
    state.SetBytesProcessed(state.iterations() * TTaskSlots::Count * 368);
}
BENCHMARK(BM_ApplyThatChangesNothing)->Arg(5)->Arg(1)->ArgName("programs")->Unit(benchmark::kMillisecond);

// The same apply as the window makes it: every save first keeps the file it replaces in Ordelin.versions
// (a copy, the listing and the pruning of a folder already holding the 20 recent versions) and the undo
// history takes the table saved.
void BM_ApplyOnFullDatabaseWithVersions(benchmark::State& state) {
    BenchFolder folder;
    BenchView view;
    TZLBArchive archive;
    TTaskStore store(view, archive);
    store.OnBeforeReplace = TVersionStore::KeepBeforeReplace();
    view.Program.Name = bench::TaskPrograms[0];
    const std::string db = TTaskStore::DatabasePath();
    store.LoadDatabase(db);
    bench::FillTaskTable(static_cast<int>(state.range(0)));
    store.SaveDatabase(db);
    store.LoadDatabase(db);
    // The steady state: the folder is full, so each save also removes the oldest version.
    for (int i = 0; i < TVersionStore::KeptRecent(); ++i) store.cmdDeleteClick();
    if (!store.Loaded()) throw std::runtime_error("the database did not load");
    const int before = view.Messages;

    for (auto _ : state) store.cmdDeleteClick();

    if (view.Messages - before != static_cast<int>(state.iterations()) || !store.Loaded())
        state.SkipWithError("an apply failed");
    const auto versions = TVersionStore(db).List(false);
    if (versions.size() != static_cast<std::size_t>(TVersionStore::KeptRecent()))
        state.SkipWithError("the versions were not kept as the rule says");
    state.counters["versions"] = static_cast<double>(versions.size());
    state.counters["version_bytes"] = static_cast<double>(std::filesystem::file_size(versions.front().Path));
    state.SetBytesProcessed(state.iterations() * TTaskSlots::Count * 368);
}
BENCHMARK(BM_ApplyOnFullDatabaseWithVersions)->Arg(5)->Arg(1)->ArgName("programs")->Unit(benchmark::kMillisecond);

// The floor: what zlib alone takes for the same table image, at the level the save uses.
void BM_ZlibLevel9Floor(benchmark::State& state) {
    bench::FillTaskTable(static_cast<int>(state.range(0)));
    std::vector<unsigned char> image(TTaskSlots::Count * 368);
    std::memcpy(image.data(), &TaskSlots[0], image.size());
    std::vector<unsigned char> packed(compressBound(image.size()));
    std::vector<unsigned char> unpacked(image.size());
    uLongf packedSize = 0;
    for (auto _ : state) {
        packedSize = packed.size();
        if (compress2(packed.data(), &packedSize, image.data(), image.size(), 9) != Z_OK)
            state.SkipWithError("deflate");
        uLongf unpackedSize = unpacked.size();
        if (uncompress(unpacked.data(), &unpackedSize, packed.data(), packedSize) != Z_OK)
            state.SkipWithError("inflate");
        benchmark::DoNotOptimize(unpacked.data());
    }
    if (unpacked != image) state.SkipWithError("round trip differs");
    state.counters["packed_bytes"] = static_cast<double>(packedSize);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_ZlibLevel9Floor)->Arg(5)->Arg(1)->ArgName("programs")->Unit(benchmark::kMillisecond);

#ifdef ORDELIN_BENCH_LIBDEFLATE
// The floor with libdeflate: the same table image compressed at level 9 and inflated once.
void BM_LibdeflateLevel9Floor(benchmark::State& state) {
    bench::FillTaskTable(static_cast<int>(state.range(0)));
    bench::LibdeflateLevel9Floor(state);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(TTaskSlots::Count * 368));
}
BENCHMARK(BM_LibdeflateLevel9Floor)->Arg(5)->Arg(1)->ArgName("programs")->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
