// ordelin-archive: look into, check and repair an Ordelin database archive from the command line.
#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "ProgressBar.h"
#include "TerminalText.h"
#include "ToolCommands.h"
#include "ToolOptions.h"
#include "archive/TZLBArchive.h"
#include "platform/Console.h"

using namespace ordelin::platform;

int main(int argc, char** argv) {
    // UTF-8 arguments and output on every system (on Windows from the wide command line, and to a console
    // as its characters), so names outside the ANSI code page reach the archive whole.
    ConsoleBuf outBuf(StdStream::Out), errBuf(StdStream::Err);
    std::ostream out(&outBuf), err(&errBuf);
    const std::vector<std::string> args = CommandLineArguments(argc, argv);
    const auto options = ParseToolOptions(args);
    if (!options) {
        err << ToolUsage << std::flush;
        return 2;
    }
    ProgressBar bar(err, IsConsole(StdStream::Err));
    TZLBArchive archive;
    archive.OnProgress = [&bar, &archive](const std::string& msg, int pct) {
        // The idle reports (the archive's name, or nothing, with 0) end an operation.
        if (pct == 0 && (msg.empty() || msg == archive.ArchiveName()))
            bar.Clear();
        else
            bar.Show(msg, pct);
    };
    try {
        RunToolCommand(*options, archive, out);
    } catch (const std::exception& e) {
        bar.Clear();
        out.flush();
        err << EscapeControls(e.what()) << '\n' << std::flush;
        return 1;
    }
    bar.Clear();
    out.flush();
    err.flush();
    return 0;
}
