#pragma once
// Real databases for the merge's tests: tasks written through TTaskDatabase's own save, so every copy
// is the file a sync client would carry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/TZLBArchive.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskSlots.h"

namespace mergefixtures {

constexpr double Day = 46000.0;

inline TTaskRecord T(const std::string& text, int status = tsActive, double date = Day,
                     const std::string& program = "P") {
    TTaskRecord record{};
    StoreProgramName(record, program);
    StoreText(record, text);
    record.Status = static_cast<std::uint8_t>(status);
    record.Date = date;
    return record;
}

inline TTaskSlots Table(const std::vector<TTaskRecord>& tasks) {
    TTaskSlots slots;
    for (std::size_t i = 0; i < tasks.size(); ++i) slots[static_cast<int>(i)] = tasks[i];
    return slots;
}

// Makes (or overwrites) the database at path holding tasks.
inline void WriteDatabase(const std::string& path, const std::vector<TTaskRecord>& tasks) {
    TZLBArchive archive;
    TTaskDatabase database(path, archive);
    TTaskSlots scratch;
    ASSERT_TRUE(database.Load(scratch).Ok()) << path;
    ASSERT_TRUE(database.Save(Table(tasks)).Ok()) << path;
}

// A copy of the database "Ordelin.dat" as a sync client leaves it under another name: it still holds the
// work file "Ordelin.dat.unp".
inline void WriteCopy(const std::string& path, const std::vector<TTaskRecord>& tasks) {
    const std::filesystem::path staging = std::filesystem::path(path).parent_path() / "staging-copy";
    std::filesystem::create_directories(staging);
    WriteDatabase((staging / "Ordelin.dat").string(), tasks);
    std::filesystem::rename(staging / "Ordelin.dat", path);
    std::filesystem::remove_all(staging);
}

}  // namespace mergefixtures
