#pragma once
// Task records and databases for the reliability tests: building them, and reading a database back
// apart from the task store.
#include <optional>
#include <string>
#include <vector>

#include "taskstore/TTaskRecord.h"
#include "tests/support/TaskRecordBytes.h"

namespace reliability {

using testsupport::Describe;
using testsupport::MakeRecord;
using testsupport::RecordsImage;
using testsupport::RecordsOf;
using testsupport::SameImage;

// The records of the task table that a save would write: the live slots, in index order.
std::vector<TTaskRecord> LiveSlots();

// A database as the store writes it: one compressed member "Ordelin.dat.unp" holding the image.
std::string DatabaseImage(const std::string& workFileImage);

// Opens the database with a fresh archive component (member CRCs checked) and returns its member's
// whole records; nullopt when it does not open, does not extract or has no such member.
// Scratch is a folder the member may be extracted into.
std::optional<std::vector<TTaskRecord>> ReadDatabase(const std::string& path, const std::string& scratch);

}  // namespace reliability
