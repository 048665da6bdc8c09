#pragma once
// What the user is told when a damaged database was set aside: where it went and, when kept versions
// of the database exist, that the tasks can be brought back from the newest good one. Shared by the
// window and the command-line tool, so both say the same.
#include <string>

std::string DamagedKeptMessage(const std::string& databasePath, const std::string& keptAs);
