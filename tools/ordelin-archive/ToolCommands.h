#pragma once
// The work of each ordelin-archive command over the archive component.
#include <ostream>

#include "ToolOptions.h"

class TZLBArchive;

// Runs the command; output goes to Out. Failures throw (the component's or the file layer's error).
void RunToolCommand(const ToolOptions& Options, TZLBArchive& Archive, std::ostream& Out);
