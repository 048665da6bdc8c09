#pragma once
// A time limit on one call into the secret service. libsecret's calls wait on D-Bus, and a bus or a
// service that never answers would hold the caller (the window's sync among them) until D-Bus gives up
// after half a minute; the limit cancels the call instead, and the caller says there is no service.
#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ordelin::platform {

class TSecretCallLimit {
public:
    explicit TSecretCallLimit(std::chrono::milliseconds limit);
    ~TSecretCallLimit();
    TSecretCallLimit(const TSecretCallLimit&) = delete;
    TSecretCallLimit& operator=(const TSecretCallLimit&) = delete;

    // Cancelled once the limit has passed; handed to every call made under the limit.
    GCancellable* Cancellable() const { return FCancellable; }
    // Whether the limit passed (a cancelled call's error is then the limit's, not the service's).
    bool Expired() const;

private:
    GCancellable* FCancellable;
    mutable std::mutex FMutex;
    std::condition_variable FFinished;
    bool FDone = false;
    bool FExpired = false;
    std::thread FWatch;
};

}  // namespace ordelin::platform
