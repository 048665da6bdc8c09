#pragma once
// The commands of ordelin over the task store and the formats library. Each returns the exit code:
// 0 done, 1 failed (the reason written to err).
#include <ostream>

#include "OrdelinOptions.h"

int RunOrdelinCommand(const TOrdelinOptions& options, std::ostream& out, std::ostream& err);
