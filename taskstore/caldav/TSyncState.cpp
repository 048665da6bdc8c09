// One line a task, fields separated by tabs, tabs, line breaks and backslashes escaped.
#include "taskstore/caldav/TSyncState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "taskstore/TaskFields.h"
#include "taskstore/formats/TaskId.h"

namespace caldav {
namespace {

// LoadSyncState compares this exactly, so changing it makes every state file already written
// unreadable.
constexpr const char* Header = "ordelin-caldav-state 1";

// The result holds no raw tab or line break, which is what lets Split and getline cut the file
// without knowing about escapes.
std::string Escape(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reads left to right, taking each backslash with the character after it, so an escaped backslash
// followed by a "t" stays a backslash and a "t" and does not become a tab. A backslash at the very
// end is kept.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        out += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    }
    return out;
}

// Gives one field more than there are tabs. Empty fields are kept, also at the end, so an entry
// without an ETag still has its ten.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out(1);
    for (const char c : line) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// The range check comes before the callers narrow the value to a byte; 256 would otherwise become
// 0. An empty field needs its own test, since strtol reads it as 0 with nothing left over.
int StatusOf(const std::string& s) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < 0 || v > 255) throw std::runtime_error("bad status in the sync state");
    return static_cast<int>(v);
}

}  // namespace

std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') return std::string(state) + "/ordelin";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/state/ordelin";
}

// Each pair of database and list gets its own file, named by a hash of both. The path is made
// absolute and normalised first, so "./a/../tasks.db" and "tasks.db" from one folder share a
// state; symbolic links are not resolved. The URL is hashed as given, so a trailing slash makes a
// different state.
std::string StatePath(const std::string& databasePath, const std::string& listUrl) {
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(databasePath, ec).lexically_normal().string();
    if (ec) absolute = databasePath;
    char name[64];
    std::snprintf(name, sizeof name, "caldav-%016llx.state",
                  static_cast<unsigned long long>(Fnv1a64(absolute + '\n' + listUrl)));
    return StateFolder() + "/" + name;
}

// Returns nothing only when the file does not exist. Any other trouble throws, so a damaged state
// is not mistaken for a first sync.
std::optional<TSyncState> LoadSyncState(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (!std::filesystem::exists(path)) return std::nullopt;
        throw std::runtime_error("cannot read the sync state " + path);
    }
    std::string line;
    if (!std::getline(in, line)) throw std::runtime_error("empty sync state " + path);
    const auto head = Split(line);
    // A state written before the list's version was kept has no third field.
    if ((head.size() != 2 && head.size() != 3) || head[0] != Header)
        throw std::runtime_error("not a sync state: " + path);
    TSyncState state;
    state.ListUrl = Unescape(head[1]);
    if (head.size() == 3) state.ListVersion = Unescape(head[2]);
    bool ended = false;
    while (std::getline(in, line)) {
        // Cannot be confused with an entry, which holds nine tabs.
        if (line == "end") {
            ended = true;
            break;
        }
        const auto f = Split(line);
        if (f.size() != 10) throw std::runtime_error("damaged sync state " + path);
        // The order of the fields is fixed by SaveSyncState; both must change together.
        TSyncEntry e;
        e.Href = Unescape(f[0]);
        e.Uid = Unescape(f[1]);
        e.ETag = Unescape(f[2]);
        e.Base.Program = Unescape(f[3]);
        e.Base.Text = Unescape(f[4]);
        e.Base.Status = static_cast<std::uint8_t>(StatusOf(f[5]));
        StoreProgramName(e.Local, Unescape(f[6]));
        StoreText(e.Local, Unescape(f[7]));
        e.Local.Status = static_cast<std::uint8_t>(StatusOf(f[8]));
        e.Local.Date = std::strtod(f[9].c_str(), nullptr);
        state.Entries.push_back(std::move(e));
    }
    // A state cut off is not taken for a shorter one.
    if (!ended) throw std::runtime_error("sync state cut off: " + path);
    return state;
}

// Writes the whole state anew on each call and throws on failure, leaving the previous file in
// place.
void SaveSyncState(const std::string& path, const TSyncState& state) {
    std::ostringstream out;
    out << Header << '\t' << Escape(state.ListUrl);
    // Left out when empty, which gives the header of two fields that LoadSyncState also accepts.
    if (!state.ListVersion.empty()) out << '\t' << Escape(state.ListVersion);
    out << '\n';
    for (const TSyncEntry& e : state.Entries) {
        char date[40];
        // Seventeen significant digits bring a double back exactly through strtod; fewer could
        // return a date slightly different from the one saved.
        std::snprintf(date, sizeof date, "%.17g", e.Local.Date);
        out << Escape(e.Href) << '\t' << Escape(e.Uid) << '\t' << Escape(e.ETag) << '\t' << Escape(e.Base.Program)
            << '\t' << Escape(e.Base.Text) << '\t' << int(e.Base.Status) << '\t' << Escape(ProgramNameOf(e.Local))
            << '\t' << Escape(TextOf(e.Local)) << '\t' << int(e.Local.Status) << '\t' << date << '\n';
    }
    out << "end\n";
    const std::filesystem::path target(path);
    std::filesystem::create_directories(target.parent_path());
    // Only the owner may enter the folder, since the state holds the tasks' texts. This is applied
    // on every save, also to a folder that already existed.
    std::filesystem::permissions(target.parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const std::string temp = path + ".new";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        // Set while the file is still empty, so the texts are never in a file that others can
        // read.
        std::filesystem::permissions(temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
        file << out.str();
        file.flush();
        if (!file) throw std::runtime_error("cannot write the sync state " + temp);
    }
    // The temporary file lies in the same folder, so the rename swaps it in at once and a reader
    // finds either the old state or the new one.
    std::filesystem::rename(temp, target);
}

}  // namespace caldav
