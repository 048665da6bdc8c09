#pragma once
// Names from an archive or a command line shown on a terminal: control characters (C0, DEL, and the C1
// range that some terminals obey as escape sequences) are written as \n, \r, \t, \e or \xHH / \u00HH, so
// that no name can forge a row of a listing or drive the terminal.
#include <string>
#include <string_view>

std::string EscapeControls(std::string_view Text);
