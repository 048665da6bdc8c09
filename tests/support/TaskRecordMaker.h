#pragma once
// A task record as the window's add makes it, for tests that need records to store, load or compare:
// every byte set (zeros after the strings), so two records of the same task are equal byte for byte.
#include <string>

#include "taskstore/TTaskRecord.h"

namespace testsupport {

// The default date is 2024-03-01, a day every test may take as "some day in the past".
TTaskRecord MakeRecord(const std::string& program, const std::string& text, int status = tsActive,
                       double date = 45352.0);

}  // namespace testsupport
