#pragma once
// ordelin edit: the command line's counterpart of the window's edit in place. A new date passes the
// window's checks and gives its messages (the full stops at the 3rd and 6th character, then the date
// conversion); a new text is taken whole or refused as the add refuses it, never cut. The change is saved
// through the tool's normal save, so the file it replaces is kept as a version.
#include <ostream>

#include "OrdelinOptions.h"
#include "TToolDatabase.h"

int EditTask(TToolDatabase& db, const TOrdelinOptions& o, std::ostream& out, std::ostream& err);
