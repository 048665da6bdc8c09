#pragma once
// One task: the same 368-byte image in the slot table, in memory and in the work file.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/TShortString.h"

// The status byte doubles as the image index of the task's icon; a value read from a file is kept as is.
enum TTaskStatus : std::uint8_t {
    tsActive = 0,
    tsCancelled = 1,
    tsImportant = 2,
    tsDone = 5,
};

struct TTaskRecord {
    ordelin::platform::TShortString<99> ProgramName;  // code page 1251
    ordelin::platform::TShortString<255> Text;        // code page 1251, may hold "\r\n"
    std::uint8_t Status;                              // a TTaskStatus, or any byte a file brought
    std::uint8_t Alignment[3];                        // not significant
    double Date;                                      // days since 1899-12-30, whole days
};

inline constexpr std::size_t TaskRecordSize = 368;

// The record is written and read as raw bytes, so its image must be exactly the stored one.
static_assert(std::endian::native == std::endian::little, "the record image is little-endian");
static_assert(std::numeric_limits<double>::is_iec559, "the date is an IEEE 754 double");
static_assert(std::is_standard_layout_v<TTaskRecord> && std::is_trivially_copyable_v<TTaskRecord>);
static_assert(sizeof(TTaskRecord) == TaskRecordSize);
static_assert(offsetof(TTaskRecord, ProgramName) == 0 && sizeof(TTaskRecord::ProgramName) == 100);
static_assert(offsetof(TTaskRecord, Text) == 100 && sizeof(TTaskRecord::Text) == 256);
static_assert(offsetof(TTaskRecord, Status) == 356);
static_assert(offsetof(TTaskRecord, Alignment) == 357);
static_assert(offsetof(TTaskRecord, Date) == 360 && sizeof(double) == 8);
