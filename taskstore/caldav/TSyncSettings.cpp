// The stored sync settings and the words of a server's fault.
#include "taskstore/caldav/TSyncSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "taskstore/TaskMessages.h"

namespace caldav {

// A relative XDG_CONFIG_HOME is ignored. Without HOME the path starts at the current folder.
std::string SyncSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/ordelin/sync.conf";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/ordelin/sync.conf";
}

// A missing file fails the first getline, so the defaults come back. Unknown keys are skipped, and
// of a repeated key the last one counts.
TSyncSettings LoadSyncSettings() {
    TSyncSettings s;
    std::ifstream in(SyncSettingsPath());
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "url") s.Url = value;
        if (key == "user") s.User = value;
        if (key == "list") s.List = value;
    }
    return s;
}

bool SaveSyncSettings(const TSyncSettings& settings) {
    // A line break inside a value would make a second key of it on the next read.
    for (const std::string* v : {&settings.Url, &settings.User, &settings.List})
        if (v->find_first_of("\r\n") != std::string::npos) return false;
    // An error in creating the folder is not looked at here; it shows when the file inside cannot
    // be opened.
    const std::filesystem::path path = SyncSettingsPath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Whole or not at all: a half-written file would lose the address of the next run.
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream f(temporary, std::ios::trunc);
        f << "url=" << settings.Url << "\nuser=" << settings.User << '\n';
        if (!settings.List.empty()) f << "list=" << settings.List << '\n';
        // Pushes the buffered text out so that a full disk shows in the test below. The block then
        // closes the file before the rename.
        f.flush();
        if (!f) {
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

std::string ListNameOfUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    const auto slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// Has no default case, so a compiler can warn when a new fault lacks its words; such a value gets
// the general server error from the last return.
const char* ListFaultWords(TListFault f) {
    switch (f) {
    case lfWrongPassword: return TaskMessages::SyncWrongPassword;
    case lfNoSuchList: return TaskMessages::SyncNoSuchList;
    case lfUnreachable: return TaskMessages::SyncUnreachable;
    case lfCertificate: return TaskMessages::SyncCertificate;
    case lfInsecureUrl: return TaskMessages::SyncInsecureUrl;
    case lfNone:
    case lfChanged:
    case lfServer: return TaskMessages::SyncServerError;
    }
    return TaskMessages::SyncServerError;
}

}  // namespace caldav
