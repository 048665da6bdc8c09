// Adding or replacing a large member must not hold the member, or its compressed form, in memory.
// This program's operator new counts the bytes live on the C++ heap, so the test can see the peak.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ArchiveTestSupport.h"

namespace {
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);
}  // namespace

// The size header sits in front of the block we hand out; GCC cannot see that the pointer we free is the one
// malloc returned, so it warns about bounds and mismatched allocation in these two functions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!p) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(p) = n;
    const std::size_t live = g_live.fetch_add(n) + n;
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p + kHeader;
}

void operator delete(void* q) noexcept {
    if (!q) return;
    auto* p = static_cast<unsigned char*>(q) - kHeader;
    g_live.fetch_sub(*reinterpret_cast<std::size_t*>(p));
    std::free(p);
}

void operator delete(void* q, std::size_t) noexcept { operator delete(q); }
#pragma GCC diagnostic pop

using namespace ztest;

namespace {

class ZLBMemory : public ScratchTest {
protected:
    std::size_t PeakAbove(const std::function<void()>& f) {
        const std::size_t base = g_live.load();
        g_peak.store(base);
        f();
        return g_peak.load() - base;
    }
};

TEST_F(ZLBMemory, LargeMembersAddAndReplaceWithFlatMemory) {
    constexpr std::size_t Size = 16u << 20;
    constexpr std::size_t Budget = 1u << 20;  // buffers of a few pieces, the registry, names
    struct Case {
        const char* what;
        TFileCompressionLevel level;
        unsigned seed;
        bool noise;
    };
    for (const Case& c :
         std::vector<Case>{{"noise, kept plain", fcFastest, 1, true}, {"text, kept compressed", fcFastest, 2, false}}) {
        {
            const Bytes content = c.noise ? Random(Size, c.seed) : TextLike(Size, c.seed);
            WriteAll(P("big"), content);
        }
        std::filesystem::remove(P("x.zlb"));
        TZLBArchive a;
        a.SetCompressionLevel(c.level);
        a.CreateArchive(P("x.zlb"));
        EXPECT_LT(PeakAbove([&] { a.AddFile(P("big")); }), Budget) << c.what;
        EXPECT_LT(PeakAbove([&] { a.ReplaceFile(P("big"), 0); }), Budget) << c.what;
        TZLBFileEntry e;
        a.GetFileEntry(0, e);
        EXPECT_EQ(e.Stored, c.noise ? 1 : 0) << c.what;
        EXPECT_GT(static_cast<std::size_t>(e.StoredSize), 2 * Budget) << "holding either form would show";
        EXPECT_EQ(e.FileSize, static_cast<std::int32_t>(Size));
        EXPECT_LT(PeakAbove([&] { a.ExtractArchive(P("out/")); }), Budget) << c.what;
        EXPECT_EQ(std::filesystem::file_size(P("out/big")), Size);
        EXPECT_EQ(ReadAll(P("out/big")), ReadAll(P("big"))) << c.what;
    }
}

}  // namespace
