// Export and import of a full table of 1000 tasks of Russian text in each exchange format (the format
// argument is the format's row in the formats' table; bench/compare.sh names them). The figure to
// beat is one apply on a full database (taskstore_bench's BM_ApplyOnFullDatabase, a save and a load):
// moving the tasks in or out of a file should never cost the user more than marking one of them.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchTasks.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskImport.h"

namespace {

const int LastFormat = static_cast<int>(ExchangeFormats().size()) - 1;

TExportOptions OptionsFor(benchmark::State& state) {
    TExportOptions options;
    options.Format = ExchangeFormats()[static_cast<std::size_t>(state.range(0))].Format;
    options.Today = 45500;
    state.SetLabel(TaskFormatName(options.Format));
    return options;
}

// The live tasks of the full table into the format's text.
void BM_Export1000(benchmark::State& state) {
    bench::FillTaskTable(5);
    const TExportOptions options = OptionsFor(state);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const TExportResult result = ExportTasks(TaskSlots, options);
        if (result.Count != TTaskSlots::Count) state.SkipWithError("not every task was exported");
        bytes = result.Data.size();
        benchmark::DoNotOptimize(result.Data.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Export1000)->DenseRange(0, LastFormat)->ArgName("format")->Unit(benchmark::kMillisecond);

// The whole import of such a file into an empty table: read, plan (conversion, checks, duplicate test,
// free slots) and apply.
void BM_Import1000(benchmark::State& state) {
    bench::FillTaskTable(5);
    const TExportOptions options = OptionsFor(state);
    const std::string data = ExportTasks(TaskSlots, options).Data;
    auto table = std::make_unique<TTaskSlots>();
    for (auto _ : state) {
        table->Reset();
        const TTaskFile file = ReadTaskFile(data, options.Format);
        const TImportPlan plan = PlanImport(*table, file, options.Today);
        if (plan.Added.size() != TTaskSlots::Count) state.SkipWithError("not every task was planned");
        ApplyImportPlan(*table, plan);
        benchmark::DoNotOptimize(table.get());
    }
    state.counters["file_bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_Import1000)->DenseRange(0, LastFormat)->ArgName("format")->Unit(benchmark::kMillisecond);

// The same file imported again into the table it came from: every task is found and skipped.
void BM_ReimportIntoFullTable(benchmark::State& state) {
    bench::FillTaskTable(5);
    const TExportOptions options = OptionsFor(state);
    const std::string data = ExportTasks(TaskSlots, options).Data;
    for (auto _ : state) {
        const TTaskFile file = ReadTaskFile(data, options.Format);
        const TImportPlan plan = PlanImport(TaskSlots, file, options.Today);
        if (plan.Skipped.size() != TTaskSlots::Count) state.SkipWithError("not every task was found");
        benchmark::DoNotOptimize(plan.Skipped.data());
    }
}
BENCHMARK(BM_ReimportIntoFullTable)->DenseRange(0, LastFormat)->ArgName("format")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
