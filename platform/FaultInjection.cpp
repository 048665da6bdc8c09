/*
 * Keeps one process-wide fault plan in atomics: Arm resets the counters and switches the plan on,
 * and CheckArmed counts matching operations and returns the error at the chosen one. Disarm leaves
 * the count and the fired flag readable.
 */
#include "platform/FaultInjection.h"

namespace ordelin::platform {

std::atomic<bool> FaultInjection::armed{false};

namespace {
std::atomic<std::uint64_t> g_nth{0};
std::atomic<int> g_error{0};
std::atomic<unsigned> g_kinds{0};
std::atomic<std::uint64_t> g_count{0};
std::atomic<bool> g_fired{false};
}  // namespace

void FaultInjection::Arm(std::uint64_t Nth, int Error, unsigned Kinds) noexcept {
    armed.store(false);
    g_nth.store(Nth);
    g_error.store(Error);
    g_kinds.store(Kinds);
    g_count.store(0);
    g_fired.store(false);
    armed.store(true);
}

void FaultInjection::Disarm() noexcept { armed.store(false); }

std::uint64_t FaultInjection::Count() noexcept { return g_count.load(); }

bool FaultInjection::Fired() noexcept { return g_fired.load(); }

int FaultInjection::CheckArmed(FaultOp Op) noexcept {
    if ((g_kinds.load() & static_cast<unsigned>(Op)) == 0) return 0;
    // fetch_add returns the old value, so the first operation is number 1; with Nth = 3 only the
    // third fails.
    const std::uint64_t n = g_count.fetch_add(1) + 1;
    if (n != g_nth.load()) return 0;
    g_fired.store(true);
    return g_error.load();
}

}  // namespace ordelin::platform
