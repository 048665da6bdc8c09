// The run's queue of version notices.
#include "taskstore/VersionNotices.h"

#include <mutex>
#include <set>

namespace {

// One mutex guards both the kinds already told and the texts still waiting; taking empties only
// the texts, forgetting clears both.
struct TNotices {
    std::mutex Lock;
    std::set<TVersionNotice> Told;
    std::vector<std::string> Pending;
};

TNotices& Notices() {
    static TNotices notices;
    return notices;
}

}  // namespace

void TellVersionNotice(TVersionNotice kind, const std::string& text) {
    TNotices& n = Notices();
    const std::lock_guard<std::mutex> hold(n.Lock);
    // A second DiskFull is dropped even if its text differs: insert then returns false.
    if (n.Told.insert(kind).second) n.Pending.push_back(text);
}

std::vector<std::string> TakeVersionNotices() {
    TNotices& n = Notices();
    const std::lock_guard<std::mutex> hold(n.Lock);
    std::vector<std::string> out;
    // Told is left alone, so a kind already taken is not queued again.
    out.swap(n.Pending);
    return out;
}

void ForgetVersionNotices() {
    TNotices& n = Notices();
    const std::lock_guard<std::mutex> hold(n.Lock);
    n.Told.clear();
    n.Pending.clear();
}
