// ordelin: the tasks of an Ordelin database from the command line.
#include <exception>
#include <ostream>

#include "OrdelinCommands.h"
#include "OrdelinHelp.h"
#include "OrdelinOptions.h"
#include "TTerminalTextBuf.h"
#include "platform/Console.h"
#include "platform/FileError.h"
#include "taskstore/TaskMessages.h"
#ifdef ORDELIN_WITH_SYNC
#include "sync/SyncCommand.h"
#endif

using namespace ordelin::platform;

int main(int argc, char** argv) {
    ConsoleBuf outBuf(StdStream::Out), errBuf(StdStream::Err);
    std::ostream out(&outBuf), rawErr(&errBuf);
    // Messages carry paths, arguments and texts of the database: escaped for the terminal like all the rest.
    TTerminalStream err(rawErr);
    try {
#ifdef ORDELIN_WITH_SYNC
        // The phone sync has its own options; it is built only where its libraries are.
        const auto args = CommandLineArguments(argc, argv);
        const bool helpForSync = args.size() == 2 && args[0] == "help" && args[1] == "sync";
        if (helpForSync || (!args.empty() && args[0] == "sync")) {
            const int code = RunSyncCommand(helpForSync ? std::vector<std::string>{"--help"}
                                                        : std::vector<std::string>{args.begin() + 1, args.end()},
                                            out, err);
            out.flush();
            err.flush();
            return code;
        }
#endif
        const TOrdelinParse parse = ParseOrdelinOptions(CommandLineArguments(argc, argv));
        if (!parse.Options) {
            err << parse.Error << "\n\n" << OrdelinUsage() << std::flush;
            return 2;
        }
        const int code = RunOrdelinCommand(*parse.Options, out, err);
        out.flush();
        err.flush();
        return code;
    } catch (const FileError& e) {
        out.flush();
        err << TaskMessages::CannotOpenFile << ": " << e.what() << '\n' << std::flush;
    } catch (const std::exception& e) {
        out.flush();
        err << e.what() << '\n' << std::flush;
    }
    return 1;
}
