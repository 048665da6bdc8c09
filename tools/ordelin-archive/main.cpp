// ordelin-archive: look into, check and repair an Ordelin database archive from the command line.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define ORDELIN_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define ORDELIN_ISATTY(fd) isatty(fd)
#endif

#include "ProgressBar.h"
#include "ToolCommands.h"
#include "ToolOptions.h"
#include "archive/TZLBArchive.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto options = ParseToolOptions(args);
    if (!options) {
        std::cerr << ToolUsage;
        return 2;
    }
    ProgressBar bar(std::cerr, ORDELIN_ISATTY(2) != 0);
    TZLBArchive archive;
    archive.OnProgress = [&bar, &archive](const std::string& msg, int pct) {
        // The idle reports (the archive's name, or nothing, with 0) end an operation.
        if (pct == 0 && (msg.empty() || msg == archive.ArchiveName()))
            bar.Clear();
        else
            bar.Show(msg, pct);
    };
    try {
        RunToolCommand(*options, archive, std::cout);
    } catch (const std::exception& e) {
        bar.Clear();
        std::cout.flush();
        std::cerr << e.what() << '\n';
        return 1;
    }
    bar.Clear();
    return 0;
}
