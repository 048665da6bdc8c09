#pragma once
// Text from a database, an archive or a command line shown on a terminal. Texts come from imports,
// shared databases and other people's archives, so whatever a terminal would act on is written out as
// visible escapes: C0 controls and DEL as \n, \r, \t, \e or \xHH, the C1 range (CSI among it) and the
// invisible format characters (bidi overrides such as U+202E, zero-width marks, the line and paragraph
// separators) as \uXXXX. No text can then forge a row of a listing, retitle or clear the terminal, or
// turn what follows it around. Both tools use this one helper; the machine formats keep their own rules.
#include <string>
#include <string_view>

enum class TLineBreaks {
    Escaped,  // "\n" is written as \n: one value stays one line
    Kept,     // "\n" stays a line break (a task's text shown whole); "\r" is still escaped
};

std::string EscapeControls(std::string_view Text, TLineBreaks Breaks = TLineBreaks::Escaped);
