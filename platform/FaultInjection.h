#pragma once
// A process-wide plan that makes the Nth counted file-layer operation fail with a given error number,
// exactly as if the system had returned it. Off by default; when off, each operation pays one branch.
// Counted operations: temp-file creation, open/create, each write, flush, close, rename/replace,
// folder fsync. Reads, seeks and queries are not counted.
#include <atomic>
#include <cstdint>

namespace ordelin::platform {

enum class FaultOp : unsigned {
    TempFile = 1u << 0,
    Open = 1u << 1,
    Write = 1u << 2,
    Flush = 1u << 3,
    Close = 1u << 4,
    Rename = 1u << 5,
    SyncDir = 1u << 6,
    // Status queries (QueryPath): counted only when asked for by name, never among AllFaultOps.
    Query = 1u << 7,
};

inline constexpr unsigned AllFaultOps = 0x7Fu;

class FaultInjection {
public:
    // As Error: the Nth write reports success but puts its bytes down with the first one changed, as a
    // disk or a network folder that garbles data without a word.
    static constexpr int Corrupt = -1;

    // Arms the plan: the Nth (1-based) operation whose kind is in Kinds fails with Error.
    // Nth = 0 only counts. Counting restarts at every Arm.
    static void Arm(std::uint64_t Nth, int Error, unsigned Kinds = AllFaultOps) noexcept;
    static void Disarm() noexcept;
    // Operations of the armed kinds seen since Arm.
    static std::uint64_t Count() noexcept;
    // Whether the planned failure has happened.
    static bool Fired() noexcept;

    // Called by the file layer before each counted operation: 0 to go on, else the error to report.
    static int Check(FaultOp Op) noexcept {
        if (!armed.load(std::memory_order_relaxed)) return 0;
        return CheckArmed(Op);
    }

private:
    static int CheckArmed(FaultOp Op) noexcept;
    static std::atomic<bool> armed;
};

// Arms the plan for the lifetime of a scope.
class FaultScope {
public:
    FaultScope(std::uint64_t Nth, int Error, unsigned Kinds = AllFaultOps) noexcept {
        FaultInjection::Arm(Nth, Error, Kinds);
    }
    ~FaultScope() { FaultInjection::Disarm(); }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;
};

}  // namespace ordelin::platform
