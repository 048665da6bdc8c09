#pragma once
// One sync at a time off the owner's thread (the window's), so the owner keeps drawing while the server
// is slow. The worker syncs a copy of the table; the owner's save of the synced table runs on the
// owner's own thread (posted there, the worker waiting for its answer), since only that thread may touch
// the window's table and session. The owner may refuse that save (its table moved on, an edit is open):
// RunSync then leaves the server as it was, and the next sync brings both sides together.
//
// Lifetime: Abandon (or the destructor) makes every save asked from then on refused at once, so the
// worker never waits for an owner that is gone; the destructor then waits a bounded time for the worker
// and lets it finish its current request alone past that (the engine finishes a broken-off sync next time).
#include <functional>
#include <memory>
#include <string>

#include "taskstore/TaskSlots.h"
#include "taskstore/caldav/TCalDavSync.h"

namespace caldav {

struct TSyncJob {
    std::string Url;  // the list, or the server when List is given
    std::string User, Password;
    std::string List;  // found through discovery on Url when not empty
    std::string DatabasePath;
    bool Yes = false;
    long TimeoutSeconds = 30;  // of each request
    TTaskSlots Table{};        // the copy the sync works on
};

class TBackgroundSync {
public:
    // post runs a function later on the owner's thread; it may drop it once the owner is gone.
    using TPost = std::function<void(std::function<void()>)>;
    explicit TBackgroundSync(TPost post);
    ~TBackgroundSync();
    TBackgroundSync(const TBackgroundSync&) = delete;
    TBackgroundSync& operator=(const TBackgroundSync&) = delete;

    // Starts the job unless one runs (false then). save and done run on the owner's thread: save gets
    // the synced table and says whether it was saved; done gets the report once the worker is through.
    bool Start(std::unique_ptr<TSyncJob> job, std::function<bool(const TTaskSlots&)> save,
               std::function<void(const TSyncReport&)> done);
    bool Running() const;
    // From now on every save is refused without asking the owner; done is still posted.
    void Abandon();
    // Waits up to ms for the worker; true when none runs.
    bool Wait(int ms);

    // How long the destructor waits for a running worker.
    static constexpr int CloseWaitMs = 5000;

private:
    struct TShared;
    TPost FPost;
    std::shared_ptr<TShared> FShared;
};

}  // namespace caldav
