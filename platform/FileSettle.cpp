#include "platform/FileSettle.h"

#include <chrono>
#include <thread>

#include "platform/FileStamp.h"

namespace ordelin::platform {

namespace {

// The last bytes too: a rewrite in place within one tick of the clock changes no time.
constexpr std::size_t TailLooked = 64;

bool Look(const std::string& path, FileStamp& stamp) noexcept {
    try {
        stamp = TakeFileStamp(path, TailLooked);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

Settle WaitUntilSettled(const std::string& path, int lookMs, int timeoutMs) noexcept {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    FileStamp last;
    if (!Look(path, last)) return Settle::Still;
    bool moved = false;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(lookMs));
        FileStamp now;
        if (!Look(path, now)) return moved ? Settle::Settled : Settle::Still;
        if (now == last) return moved ? Settle::Settled : Settle::Still;
        moved = true;
        last = now;
        if (Clock::now() >= deadline) return Settle::Restless;
    }
}

}  // namespace ordelin::platform
