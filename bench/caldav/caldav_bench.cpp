// What a sync costs when nothing changed, against a real Radicale on loopback: 1000 tasks on both sides,
// paired by a first sync and settled by a second; each iteration is one whole sync. The counter
// "requests" is what matters: the list's version read in one PROPFIND, nothing else. Beside it, the one
// REPORT that reads the whole list, as a sync without the version would have to.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "taskstore/TaskFields.h"
#include "taskstore/caldav/TCalDavSync.h"
#include "tests/support/RadicaleServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

// One server and one synced table for both benchmarks: filling the list takes far longer than either.
struct TSyncedThousand {
    caldavtest::RadicaleServer Server;
    testsupport::ScratchFolder Folder{"caldav-bench"};
    std::unique_ptr<TTaskSlots> Slots = std::make_unique<TTaskSlots>();
    caldav::THttpClient Client{caldavtest::RadicaleServer::User, caldavtest::RadicaleServer::Password};
    caldav::TCalDavList List{Client, Server.ListUrl()};
    caldav::TSyncOptions Options;
    std::string Why;  // empty when ready

    TSyncedThousand() {
        if (!Server.Running()) {
            Why = "Radicale could not start: " + Server.Why();
            return;
        }
        for (int i = 0; i < 1000; ++i) {
            TTaskRecord& r = (*Slots)[i];
            StoreProgramName(r, "Работа");
            StoreText(r, "Задание номер " + std::to_string(i));
            r.Status = i % 7 == 0 ? tsDone : tsActive;
            r.Date = 45352.0;
        }
        Options.StatePath = Folder.File("state");
        Options.ListName = "tasks";
        const caldav::TSyncReport first = Sync();
        if (first.Outcome != caldav::soDone || first.ServerAdded != 1000) {
            Why = "the first sync did not pair 1000 tasks";
            return;
        }
        // The first sync's own creates changed the list: the second reads it once and keeps its version.
        if (Sync().Outcome != caldav::soDone) Why = "the second sync failed";
    }

    caldav::TSyncReport Sync() {
        return caldav::RunSync(
            List, *Slots, [] { return true; }, Options);
    }
};

TSyncedThousand& Synced() {
    static TSyncedThousand synced;
    return synced;
}

void BM_SyncThousandTasksNothingChanged(benchmark::State& state) {
    TSyncedThousand& s = Synced();
    if (!s.Why.empty()) {
        state.SkipWithError(s.Why.c_str());
        return;
    }
    const int before = s.Client.RequestCount;
    for (auto _ : state) {
        const caldav::TSyncReport r = s.Sync();
        if (r.Outcome != caldav::soDone || r.ServerChanged + r.ServerAdded + r.LocalChanged + r.LocalAdded != 0)
            state.SkipWithError("a sync with nothing changed changed something");
    }
    state.counters["requests"] = benchmark::Counter(s.Client.RequestCount - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SyncThousandTasksNothingChanged)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ReadThousandTasks(benchmark::State& state) {
    TSyncedThousand& s = Synced();
    if (!s.Why.empty()) {
        state.SkipWithError(s.Why.c_str());
        return;
    }
    std::vector<caldav::TServerTask> tasks;
    for (auto _ : state)
        if (s.List.Fetch(tasks).Fault != caldav::lfNone || tasks.size() != 1000)
            state.SkipWithError("the list did not read back 1000 tasks");
}
BENCHMARK(BM_ReadThousandTasks)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
