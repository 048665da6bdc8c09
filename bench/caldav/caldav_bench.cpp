// What a sync costs when nothing changed, against a real Radicale on loopback: 1000 tasks on both sides,
// paired by a first sync; each iteration is one whole sync. The counter "requests" is what matters: one
// REPORT, no write.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "taskstore/TaskFields.h"
#include "taskstore/caldav/TCalDavSync.h"
#include "tests/caldav/RadicaleServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

void BM_SyncThousandTasksNothingChanged(benchmark::State& state) {
    caldavtest::RadicaleServer server;
    if (!server.Running()) {
        state.SkipWithError(("Radicale could not start: " + server.Why()).c_str());
        return;
    }
    testsupport::ScratchFolder folder("caldav-bench");
    auto slots = std::make_unique<TTaskSlots>();
    for (int i = 0; i < 1000; ++i) {
        TTaskRecord& r = (*slots)[i];
        StoreProgramName(r, "Работа");
        StoreText(r, "Задание номер " + std::to_string(i));
        r.Status = i % 7 == 0 ? tsDone : tsActive;
        r.Date = 45352.0;
    }
    caldav::THttpClient client(caldavtest::RadicaleServer::User, caldavtest::RadicaleServer::Password);
    caldav::TCalDavList list(client, server.ListUrl());
    caldav::TSyncOptions options;
    options.StatePath = folder.File("state");
    options.ListName = "tasks";
    const auto save = [] { return true; };
    const caldav::TSyncReport first = caldav::RunSync(list, *slots, save, options);
    if (first.Outcome != caldav::soDone || first.ServerAdded != 1000) {
        state.SkipWithError("the first sync did not pair 1000 tasks");
        return;
    }
    const int before = client.RequestCount;
    for (auto _ : state) {
        const caldav::TSyncReport r = caldav::RunSync(list, *slots, save, options);
        if (r.Outcome != caldav::soDone || r.ServerChanged + r.ServerAdded + r.LocalChanged + r.LocalAdded != 0)
            state.SkipWithError("a sync with nothing changed changed something");
    }
    state.counters["requests"] = benchmark::Counter(client.RequestCount - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SyncThousandTasksNothingChanged)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
