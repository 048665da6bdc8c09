#pragma once
// The command line of ordelin-archive, parsed.
#include <optional>
#include <string>
#include <vector>

#include "archive/ZLBTypes.h"

enum class ToolCommand { List, Test, Extract, Add, Replace };

struct ToolOptions {
    ToolCommand Command = ToolCommand::List;
    std::string Archive;
    std::string Folder;                          // extract
    std::vector<std::string> Files;              // add: one or more; replace: exactly one
    int Index = 0;                               // replace
    bool WithPaths = false;                      // extract --with-paths
    bool CheckCrc = false;                       // extract --check-crc
    bool SavePaths = false;                      // add --save-paths
    std::optional<TFileCompressionLevel> Level;  // add, replace --level
};

// Parses the arguments after the program name; nullopt when they do not form a valid command.
std::optional<ToolOptions> ParseToolOptions(const std::vector<std::string>& Args);

extern const char* const ToolUsage;
