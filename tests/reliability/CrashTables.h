#pragma once
// The tables that the kill test's child saves one after another: table k holds 1 to 60 tasks that all
// name k, so a database read back after a kill tells which table it holds, or that it holds none whole.
#include <optional>
#include <string>
#include <vector>

#include "TaskRecords.h"

namespace reliability {

inline int CrashTableSize(int k) { return 1 + (k * 7919) % 60; }

inline std::vector<TTaskRecord> CrashTable(int k) {
    std::vector<TTaskRecord> out;
    const int n = CrashTableSize(k);
    for (int i = 0; i < n; ++i)
        out.push_back(MakeRecord("crash", "g=" + std::to_string(k) + " i=" + std::to_string(i) + " задание",
                                 i % 3 == 0 ? tsDone : tsActive, 45000.0 + k));
    return out;
}

// 0 for the new database (one empty record), k for table k, nullopt for anything else.
inline std::optional<int> CrashTableOf(const std::vector<TTaskRecord>& records) {
    if (records.size() == 1 && records[0].Text.Empty() && records[0].ProgramName.Empty()) return 0;
    if (records.empty()) return std::nullopt;
    const std::string text(records[0].Text.View());
    if (text.rfind("g=", 0) != 0) return std::nullopt;
    int k = 0;
    try {
        k = std::stoi(text.substr(2));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::vector<TTaskRecord> want = CrashTable(k);
    if (want.size() != records.size()) return std::nullopt;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (!SameImage(want[i], records[i])) return std::nullopt;
    return k;
}

}  // namespace reliability
