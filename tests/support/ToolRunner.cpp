// Through std::system and sh: the tests need exactly the redirections a user would type.
#include "tests/support/ToolRunner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

// Inside single quotes the shell keeps each character as it is, so just the quote itself needs
// work: it closes the word, adds an escaped quote and opens the word again. For example it's
// becomes 'it'\''s', and an empty text still makes a word, ''.
std::string ShellQuote(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TToolRun RunTool(const TToolCall& call) {
    std::string cmd;
    if (!call.Folder.empty()) cmd += "cd " + ShellQuote(call.Folder) + " && ";
    // The name stays unquoted, or the shell would take the pair for a command.
    for (const auto& [name, value] : call.Environment) cmd += name + "=" + ShellQuote(value) + " ";
    cmd += ShellQuote(call.Program);
    for (const auto& a : call.Args) cmd += " " + ShellQuote(a);
    if (call.Input) {
        // The temporary stream closes with this statement, so the input is complete before the
        // shell opens it.
        std::ofstream(call.InFile, std::ios::binary) << *call.Input;
        cmd += " <" + ShellQuote(call.InFile);
    }
    cmd += " >" + ShellQuote(call.OutFile) + " 2>" + ShellQuote(call.ErrFile);
    if (!call.Input) cmd += " </dev/null";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(call.OutFile), Slurp(call.ErrFile)};
}

}  // namespace testsupport
