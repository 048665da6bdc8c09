#pragma once
// Real databases for the merge's tests: tasks written through TTaskDatabase's own save, so every copy
// is the file a sync client would carry.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/TZLBArchive.h"
#include "platform/File.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskSlots.h"

namespace mergefixtures {

constexpr double Day = 46000.0;

// Writes a file through the file layer, which takes UTF-8 paths on every system: a narrow std::filesystem
// path would be read in the ANSI code page on Windows and garble a Cyrillic name.
inline void PutUtf8(const std::string& path, const std::string& bytes) {
    ordelin::platform::File file(path, ordelin::platform::FileOpen::CreateTruncate);
    file.Write(bytes.data(), bytes.size());
    file.Close();
}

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

// The states two computers pass through, for the base lookups: S0 long ago, Base when they parted, A1 on
// the way to A; B the other computer's file; Other a database of no common past.
inline const std::map<std::string, std::vector<TTaskRecord>>& BaseStates() {
    static const std::map<std::string, std::vector<TTaskRecord>> states = {
        {"S0", {T("a")}},
        {"Base", {T("a"), T("b")}},
        {"A1", {T("a"), T("b"), T("x")}},
        {"A", {T("a"), T("b", tsDone), T("x")}},
        {"B", {T("a", tsImportant), T("b"), T("y")}},
        {"Other", {T("z")}},
    };
    return states;
}

}  // namespace mergefixtures
