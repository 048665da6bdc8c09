#pragma once
// Task records and databases for the reliability tests: building them, and reading a database back
// apart from the task store.
#include <optional>
#include <string>
#include <vector>

#include "taskstore/TTaskRecord.h"
#include "tests/support/TaskRecordMaker.h"

namespace reliability {

using testsupport::MakeRecord;
// The records back to back, as the work file holds them.
std::string RecordsImage(const std::vector<TTaskRecord>& records);
// The whole records of a work-file image; a trailing piece is dropped.
std::vector<TTaskRecord> RecordsOf(const std::string& image);
bool SameImage(const TTaskRecord& a, const TTaskRecord& b);
// "program|text|status|date" for readable failures.
std::string Describe(const TTaskRecord& r);
std::vector<std::string> Describe(const std::vector<TTaskRecord>& records);

// The records of the task table that a save would write: the live slots, in index order.
std::vector<TTaskRecord> LiveSlots();

// A database as the store writes it: one compressed member "Ordelin.dat.unp" holding the image.
std::string DatabaseImage(const std::string& workFileImage);

// Opens the database with a fresh archive component (member CRCs checked) and returns its member's
// whole records; nullopt when it does not open, does not extract or has no such member.
// Scratch is a folder the member may be extracted into.
std::optional<std::vector<TTaskRecord>> ReadDatabase(const std::string& path, const std::string& scratch);

}  // namespace reliability
