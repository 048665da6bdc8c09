// The worker of the owner's sync and its meeting with the owner's thread for the save.
#include "taskstore/caldav/TBackgroundSync.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "taskstore/caldav/Discovery.h"
#include "taskstore/caldav/TSyncSettings.h"
#include "taskstore/caldav/TSyncState.h"

namespace caldav {

struct TBackgroundSync::TShared {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Running = false;
    bool Abandoned = false;
    // The save the worker waits for: asked, then answered by the owner's thread.
    int Asked = 0, Answered = 0;
    bool Saved = false;
};

TBackgroundSync::TBackgroundSync(TPost post) : FPost(std::move(post)), FShared(std::make_shared<TShared>()) {}

TBackgroundSync::~TBackgroundSync() {
    Abandon();
    // Past the wait the worker goes on alone: it holds all it uses (its job, the shared state).
    Wait(CloseWaitMs);
}

bool TBackgroundSync::Running() const {
    std::lock_guard<std::mutex> lock(FShared->Mutex);
    return FShared->Running;
}

void TBackgroundSync::Abandon() {
    std::lock_guard<std::mutex> lock(FShared->Mutex);
    FShared->Abandoned = true;
    FShared->Changed.notify_all();
}

bool TBackgroundSync::Wait(int ms) {
    std::unique_lock<std::mutex> lock(FShared->Mutex);
    return FShared->Changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !FShared->Running; });
}

namespace {

// Discovery (when a list is named), then the sync of the job's table.
TSyncReport SyncJob(TSyncJob& job, const std::function<bool()>& save) {
    THttpClient client(job.User, job.Password);
    client.TimeoutSeconds = job.TimeoutSeconds;
    std::string listUrl = job.Url, listName = job.List;
    TSyncReport report;
    if (!job.List.empty()) {
        std::vector<TTaskListInfo> lists;
        const TListAnswer found = DiscoverTaskLists(client, job.Url, lists);
        if (found.Fault != lfNone) {
            report.Outcome = soListFault;
            report.ListFault = found.Fault;
            report.Detail = found.Detail;
            return report;
        }
        const TTaskListInfo* list = FindTaskList(lists, job.List);
        if (!list) {
            report.Outcome = soListFault;
            report.ListFault = lfNoSuchList;
            return report;
        }
        listUrl = list->Url;
        listName = list->Name;
    }
    TCalDavList list(client, listUrl);
    TSyncOptions options;
    options.StatePath = StatePath(job.DatabasePath, list.Url());
    options.ListName = listName.empty() ? ListNameOfUrl(list.Url()) : listName;
    options.Yes = job.Yes;
    return RunSync(list, job.Table, save, options);
}

}  // namespace

bool TBackgroundSync::Start(std::unique_ptr<TSyncJob> job, std::function<bool(const TTaskSlots&)> save,
                            std::function<void(const TSyncReport&)> done) {
    {
        std::lock_guard<std::mutex> lock(FShared->Mutex);
        if (FShared->Running) return false;
        FShared->Running = true;
        FShared->Abandoned = false;
    }
    std::shared_ptr<TShared> shared = FShared;
    TPost post = FPost;
    // A thread that cannot start leaves no sync marked as running.
    struct TStartGuard {
        TShared& Shared;
        bool Started = false;
        ~TStartGuard() {
            if (Started) return;
            std::lock_guard<std::mutex> lock(Shared.Mutex);
            Shared.Running = false;
        }
    } guard{*shared};
    std::thread([shared, post, job = std::move(job), save = std::move(save), done = std::move(done)]() mutable {
        // Runs on the worker: asks the owner's thread to save, and waits for its answer or its going.
        const auto askOwner = [&]() -> bool {
            int ticket = 0;
            {
                std::lock_guard<std::mutex> lock(shared->Mutex);
                if (shared->Abandoned) return false;
                ticket = ++shared->Asked;
            }
            const TTaskSlots* table = &job->Table;
            post([shared, ticket, table, &save] {
                // Runs on the owner's thread, which alone calls Abandon: while it is not abandoned the
                // worker still waits on this very call, so table and save are alive.
                bool abandoned;
                {
                    std::lock_guard<std::mutex> lock(shared->Mutex);
                    abandoned = shared->Abandoned;
                }
                bool saved = false;
                if (!abandoned) {
                    try {
                        saved = save(*table);
                    } catch (...) {
                        saved = false;
                    }
                }
                std::lock_guard<std::mutex> lock(shared->Mutex);
                shared->Answered = ticket;
                shared->Saved = saved;
                shared->Changed.notify_all();
            });
            std::unique_lock<std::mutex> lock(shared->Mutex);
            shared->Changed.wait(lock, [&] { return shared->Answered == ticket || shared->Abandoned; });
            // An answer given counts even when abandoned since: the file holds what it says.
            return shared->Answered == ticket && shared->Saved;
        };
        TSyncReport report;
        try {
            report = SyncJob(*job, askOwner);
        } catch (const std::exception& e) {
            report.Outcome = soStateFault;
            report.Detail = e.what();
        }
        {
            std::lock_guard<std::mutex> lock(shared->Mutex);
            shared->Running = false;
            shared->Changed.notify_all();
        }
        post([report, done = std::move(done)] { done(report); });
    }).detach();
    guard.Started = true;
    return true;
}

}  // namespace caldav
