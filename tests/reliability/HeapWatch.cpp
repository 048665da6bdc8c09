#include "HeapWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The size header sits in front of the block handed out; GCC cannot see that the pointer freed is the one
// malloc returned, and warns about bounds and mismatched allocation here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
// Each block carries its size in front, so delete knows what to take off the count.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t n) {
    auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!p) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(p) = n;
    const std::size_t live = g_live.fetch_add(n) + n;
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p + kHeader;
}

void Release(void* q) noexcept {
    if (!q) return;
    auto* p = static_cast<unsigned char*>(q) - kHeader;
    g_live.fetch_sub(*reinterpret_cast<std::size_t*>(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* q) noexcept { Release(q); }
void operator delete[](void* q) noexcept { Release(q); }
void operator delete(void* q, std::size_t) noexcept { Release(q); }
void operator delete[](void* q, std::size_t) noexcept { Release(q); }
// The no-throw forms too, so that no block from the runtime's own operator new reaches ours.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* q, const std::nothrow_t&) noexcept { Release(q); }
void operator delete[](void* q, const std::nothrow_t&) noexcept { Release(q); }
#pragma GCC diagnostic pop

namespace reliability {

std::size_t HeapLive() { return g_live.load(); }

std::size_t PeakHeapDuring(const std::function<void()>& f) {
    const std::size_t base = g_live.load();
    g_peak.store(base);
    f();
    const std::size_t peak = g_peak.load();
    return peak > base ? peak - base : 0;
}

}  // namespace reliability
