#pragma once
// One of our command-line programs run as a whole process through the POSIX shell, the way a user or a
// script starts it: its exit code and what it wrote to its standard output and error. The tests of both
// tools and the stress tests with several writers share it, so quoting and the exit status are read one way.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct TToolRun {
    int Code;  // the exit code; -1 when the program did not exit by itself
    std::string Out, Err;
};

struct TToolCall {
    std::string Program;
    std::vector<std::string> Args;                                 // each passed as one word
    std::string Folder;                                            // the current folder, when not empty
    std::vector<std::pair<std::string, std::string>> Environment;  // set for this run only
    std::optional<std::string> Input;                              // standard input; none: /dev/null
    std::string InFile, OutFile, ErrFile;                          // where the streams go through
};

// The text as one word of a POSIX shell.
std::string ShellQuote(const std::string& text);
// A whole file's bytes; empty when it cannot be read.
std::string Slurp(const std::string& path);
// Runs the call and waits for it to end.
TToolRun RunTool(const TToolCall& call);

}  // namespace testsupport
