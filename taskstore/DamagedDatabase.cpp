#include "taskstore/DamagedDatabase.h"

#include <cstdio>

#include "archive/EZLBError.h"
#include "platform/FileSystem.h"
#include "platform/LocalDate.h"

using namespace ordelin::platform;

bool NameTaken(const std::string& path) { return FileExists(path) || DirectoryExists(path); }

TOpenFailure ClassifyOpenFailure(const std::string& path, const std::exception& error) {
    // Missing only when the system says so: an error of the query itself (a flaky network folder) must
    // never have a new, empty database made over the user's file.
    PathKind kind = PathKind::Missing;
    try {
        kind = QueryPath(path);
    } catch (const std::exception&) {
        return TOpenFailure::Unreadable;
    }
    switch (kind) {
    case PathKind::Missing: return TOpenFailure::Missing;
    case PathKind::DanglingLink: return TOpenFailure::DanglingLink;
    case PathKind::Other: return TOpenFailure::NotAFile;
    case PathKind::Directory: return TOpenFailure::Unreadable;
    case PathKind::RegularFile: break;
    }
    // Only the two failures that say the file itself is bad count as damage.
    if (const auto* archiveError = dynamic_cast<const EZLBError*>(&error)) {
        const TZLBErrorKind kind = archiveError->Kind();
        if (kind == TZLBErrorKind::Corrupted || kind == TZLBErrorKind::FileList) return TOpenFailure::Damaged;
    }
    return TOpenFailure::Unreadable;
}

std::string DamagedDatabaseName(const std::string& path, std::time_t now,
                                const std::function<bool(const std::string&)>& taken) {
    return AsideName(path, "damaged", now, taken);
}

std::string AsideName(const std::string& path, const std::string& tag, std::time_t now,
                      const std::function<bool(const std::string&)>& taken) {
    const std::tm local = LocalTimeOf(now).value_or(std::tm{});
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const std::string base = path + "." + tag + "-" + stamp;
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

std::string SetDamagedDatabaseAside(const std::string& path) {
    const std::string keptAs = DamagedDatabaseName(path, std::time(nullptr), NameTaken);
    RenameFile(path, keptAs);  // refuses to replace an existing file
    return keptAs;
}
