#pragma once
// What ordelin --help and ordelin COMMAND --help print.
#include <optional>
#include <string>

#include "OrdelinOptions.h"

// Every command on one line each: printed after a wrong command line too.
std::string OrdelinUsage();
// The help of one command, or of the tool as a whole.
std::string OrdelinHelp(std::optional<TOrdelinVerb> verb);
