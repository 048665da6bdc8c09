/*
 * Turns the argument list of the archive tool into a filled options structure, or into nullopt at
 * the first thing that does not fit. The first argument picks the command, which decides the
 * options accepted in the loop after it. Whatever is no option is gathered in order, and only at
 * the end is it counted and given its meaning, since options may stand between the plain
 * arguments.
 */
#include "ToolOptions.h"

#include <charconv>

const char* const ToolUsage =
    "usage: ordelin-archive list ARCHIVE\n"
    "       ordelin-archive test ARCHIVE\n"
    "       ordelin-archive extract ARCHIVE FOLDER [--with-paths] [--check-crc]\n"
    "       ordelin-archive add ARCHIVE FILE... [--level none|fastest|default|maximum] [--save-paths]\n"
    "       ordelin-archive replace ARCHIVE INDEX FILE [--level none|fastest|default|maximum]\n";

namespace {

std::optional<TFileCompressionLevel> LevelNamed(const std::string& s) {
    if (s == "none") return fcNone;
    if (s == "fastest") return fcFastest;
    if (s == "default") return fcDefault;
    if (s == "maximum") return fcMaximum;
    return std::nullopt;
}

// The whole string must be a number: "12" gives 12, while "12x", "+5", an empty string or a value
// too large for int give nullopt. A minus sign is accepted, so the result may be negative.
std::optional<int> Integer(const std::string& s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<ToolOptions> ParseToolOptions(const std::vector<std::string>& Args) {
    if (Args.empty()) return std::nullopt;
    ToolOptions o;
    const std::string& cmd = Args[0];
    if (cmd == "list")
        o.Command = ToolCommand::List;
    else if (cmd == "test")
        o.Command = ToolCommand::Test;
    else if (cmd == "extract")
        o.Command = ToolCommand::Extract;
    else if (cmd == "add")
        o.Command = ToolCommand::Add;
    else if (cmd == "replace")
        o.Command = ToolCommand::Replace;
    else
        return std::nullopt;

    // Options may stand anywhere after the command; "--" ends them.
    std::vector<std::string> plain;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < Args.size(); ++i) {
        const std::string& a = Args[i];
        // A single "-" and an empty argument count as plain; after "--" so does a name such as
        // "--old.txt".
        if (optionsEnded || a.size() < 2 || a.compare(0, 2, "--") != 0) {
            plain.push_back(a);
            continue;
        }
        const bool extract = o.Command == ToolCommand::Extract;
        const bool writes = o.Command == ToolCommand::Add || o.Command == ToolCommand::Replace;
        if (a == "--")
            optionsEnded = true;
        else if (a == "--with-paths" && extract)
            o.WithPaths = true;
        else if (a == "--check-crc" && extract)
            o.CheckCrc = true;
        else if (a == "--save-paths" && o.Command == ToolCommand::Add)
            o.SavePaths = true;
        else if ((a == "--level" || a.rfind("--level=", 0) == 0) && writes) {
            std::string value;
            if (a == "--level") {
                // The value is the next argument, whatever it looks like; stepping i here keeps it
                // out of the plain ones.
                if (++i >= Args.size()) return std::nullopt;
                value = Args[i];
            } else {
                // "--level=" is 8 characters long; with nothing after it the value is empty and is
                // refused below.
                value = a.substr(8);
            }
            o.Level = LevelNamed(value);
            if (!o.Level) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }

    // The counts include the archive itself, which is always plain[0]: replace takes three, the
    // archive, the index and the file.
    switch (o.Command) {
    case ToolCommand::List:
    case ToolCommand::Test:
        if (plain.size() != 1) return std::nullopt;
        break;
    case ToolCommand::Extract:
        if (plain.size() != 2) return std::nullopt;
        o.Folder = plain[1];
        break;
    case ToolCommand::Add:
        if (plain.size() < 2) return std::nullopt;
        o.Files.assign(plain.begin() + 1, plain.end());
        break;
    case ToolCommand::Replace: {
        if (plain.size() != 3) return std::nullopt;
        const auto index = Integer(plain[1]);
        if (!index) return std::nullopt;
        o.Index = *index;
        o.Files = {plain[2]};
        break;
    }
    }
    o.Archive = plain[0];
    if (o.Archive.empty()) return std::nullopt;
    return o;
}
