// The watch is a thread of its own because the call it limits runs libsecret's own main loop on the
// caller's thread: g_cancellable_cancel may be called from any thread.
#include "SecretCallLimit.h"

namespace ordelin::platform {

TSecretCallLimit::TSecretCallLimit(std::chrono::milliseconds limit) : FCancellable(g_cancellable_new()) {
    FWatch = std::thread([this, limit] {
        std::unique_lock lock(FMutex);
        if (FFinished.wait_for(lock, limit, [this] { return FDone; })) return;
        FExpired = true;
        lock.unlock();
        g_cancellable_cancel(FCancellable);
    });
}

TSecretCallLimit::~TSecretCallLimit() {
    {
        std::lock_guard lock(FMutex);
        FDone = true;
    }
    FFinished.notify_all();
    FWatch.join();
    g_object_unref(FCancellable);
}

bool TSecretCallLimit::Expired() const {
    std::lock_guard lock(FMutex);
    return FExpired;
}

}  // namespace ordelin::platform
