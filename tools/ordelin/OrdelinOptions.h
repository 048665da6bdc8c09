#pragma once
// The command line of ordelin, parsed. Options may stand anywhere after the command, "--" ends them,
// and --database and --help go with every command.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "taskstore/formats/TaskFormat.h"
#include "taskstore/formats/TaskId.h"

enum class TOrdelinVerb { Help, Programs, List, Show, Add, Mark, Delete, Export, Import, Versions, Restore, Edit };

struct TOrdelinOptions {
    TOrdelinVerb Verb = TOrdelinVerb::Help;
    std::optional<TOrdelinVerb> HelpFor;  // help COMMAND, or COMMAND --help
    std::string Database;                 // --database; empty: Ordelin.dat in the current folder
    std::string Program;                  // list [PROGRAM], add PROGRAM, export FILE [PROGRAM]
    bool HasProgram = false;
    std::string Text;                          // add TEXT ("-": standard input)
    std::string File;                          // export FILE, import FILE ("-": standard output or input)
    std::string Version;                       // restore VERSION
    std::vector<TTaskId> Ids;                  // show (one, the check optional), mark, delete, edit (one)
    std::vector<std::uint8_t> Statuses;        // list --status (any of them), mark --status (exactly one)
    std::optional<TTaskFormat> Format;         // list, export, import --format
    char Separator = ',';                      // --separator for CSV
    bool DryRun = false;                       // import --dry-run
    bool Partial = false;                      // import --partial
    bool Split = false;                        // export --split: one .ics a task into the folder FILE
    std::optional<std::string> ImportProgram;  // import --program: for the tasks the file gives none
    std::optional<std::string> NewText;        // edit --text
    std::optional<std::string> NewDate;        // edit --date, as typed
};

struct TOrdelinParse {
    std::optional<TOrdelinOptions> Options;
    std::string Error;  // what is wrong with the command line, for the user
};

TOrdelinParse ParseOrdelinOptions(const std::vector<std::string>& args);

// The name a command is typed as.
const char* OrdelinVerbName(TOrdelinVerb verb);
