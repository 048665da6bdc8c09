#pragma once
// The saving loop that the kill test runs in a child process: load the database in a folder, then
// save table after table until killed. It reports one line each on a descriptor: "start k" once the
// load holds table k, "saved k" once the save of table k has returned; any other line means trouble.
#include <string>

namespace reliability {

// Returns only when Tables tables are saved or something went wrong (reported first).
void SaveTablesUntilKilled(const std::string& Folder, int ReportFd, int Tables);

}  // namespace reliability
