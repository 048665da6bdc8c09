#pragma once
// Task records for tests that store, load or compare them: one made as the window's add makes it (every
// byte set, zeros after the strings, so two records of the same task are equal byte for byte), records back
// to back as the work file holds them, and a readable line per record for failures.
#include <string>
#include <vector>

#include "taskstore/TTaskRecord.h"

namespace testsupport {

// The default date is 2024-03-01, a day every test may take as "some day in the past".
TTaskRecord MakeRecord(const std::string& program, const std::string& text, int status = tsActive,
                       double date = 45352.0);
// The records back to back, as the work file holds them.
std::string RecordsImage(const std::vector<TTaskRecord>& records);
// The whole records of a work-file image; a trailing piece is dropped.
std::vector<TTaskRecord> RecordsOf(const std::string& image);
bool SameImage(const TTaskRecord& a, const TTaskRecord& b);
// "program|text|status|date" for readable failures.
std::string Describe(const TTaskRecord& r);
std::vector<std::string> Describe(const std::vector<TTaskRecord>& records);

}  // namespace testsupport
