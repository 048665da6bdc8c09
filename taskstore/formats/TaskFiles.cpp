#include "taskstore/formats/TaskFiles.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/DatabaseLock.h"
#include "platform/File.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/TaskImport.h"

using namespace ordelin::platform;

namespace {

struct TFileIdentity {
    std::uint64_t Device = 0, Index = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// Only an existing plain file has an identity worth comparing; anything else (missing, unreadable) none.
std::optional<TFileIdentity> IdentityOf(const std::string& path) {
    try {
        if (QueryPath(path) != PathKind::RegularFile) return std::nullopt;
        const FileStamp stamp = TakeFileStamp(path, 0);
        if (!stamp.Exists) return std::nullopt;
        return TFileIdentity{stamp.Device, stamp.Index};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The database's own files as they stand now: a hard link or another spelling of the name reaches one of
// these identities all the same.
std::vector<TFileIdentity> DatabaseFiles(const std::string& databasePath) {
    std::vector<std::string> paths = {databasePath, databasePath + ".unp", DatabaseLock::LockPathFor(databasePath)};
    const std::string versions = TVersionStore::FolderFor(databasePath);
    try {
        for (const DirEntry& entry : ListDirectory(versions))
            if (!entry.IsDirectory) paths.push_back(versions + PathSeparator + entry.Name);
    } catch (const std::exception&) {
        // No versions folder, or none this user may read: nothing of it to protect here.
    }
    std::vector<TFileIdentity> identities;
    for (const std::string& path : paths)
        if (const auto identity = IdentityOf(path)) identities.push_back(*identity);
    return identities;
}

// Where the export's file goes: the end of path's links, checked to be a new name or a plain file that is
// none of the database's.
std::string ExportTarget(const std::string& path, const std::string& databasePath) {
    const std::string target = ResolveLinks(path);
    const PathKind kind = QueryPath(target);
    if (kind == PathKind::Missing) return target;
    if (kind != PathKind::RegularFile)
        throw EExportRefused(TExportRefusal::NotAFile, TaskMessages::ExportNotAFile(path));
    const auto identity = IdentityOf(target);
    if (!identity) return target;  // vanished meanwhile: a new name after all
    for (const TFileIdentity& own : DatabaseFiles(databasePath))
        if (own == *identity) throw EExportRefused(TExportRefusal::DatabaseFile, TaskMessages::ExportIsDatabase(path));
    return target;
}

}  // namespace

std::string ReadImportFile(const std::string& path) {
    File file(path, FileOpen::Read, FileShare::DenyWrite);
    const std::int64_t size = file.Size();
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (size > static_cast<std::int64_t>(ImportFileLimit)) throw std::length_error(TaskMessages::ImportTooLarge);
    std::string data(static_cast<std::size_t>(size), '\0');
    // Cuts the buffer to the bytes actually read, or zeros would trail the data.
    data.resize(file.Read(data.data(), data.size()));
    file.Close();
    return data;
}

TTaskFile ReadCalendarFolder(const std::string& folder, std::string& failedPath) {
    std::vector<std::string> names;
    for (const DirEntry& entry : ListDirectory(folder))
        if (!entry.IsDirectory && TaskFormatFromPath(entry.Name) == tfICalendar) names.push_back(entry.Name);
    std::sort(names.begin(), names.end());
    TTaskFile all;
    std::size_t total = 0;
    for (const std::string& name : names) {
        const std::string path = folder + PathSeparator + name;
        const std::string data = ReadImportFile(path);
        total += data.size();
        if (total > ImportFileLimit) throw std::length_error(TaskMessages::ImportTooLarge);
        TTaskFile file = ReadTaskFile(data, tfICalendar);
        if (file.Error != feNone) {
            failedPath = path;
            return file;
        }
        for (TTaskItem& item : file.Items) all.Items.push_back(std::move(item));
        for (const auto& [note, count] : file.Notes) all.Notes[note] += count;
    }
    return all;
}

void WriteExportFile(const std::string& path, const std::string& data, const std::string& databasePath) {
    const std::string target = ExportTarget(path, databasePath);
    const std::size_t slash = target.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
    const std::string temporary = CreateTempFile(folder, "ordelin-export");
    try {
        // The temporary name comes private; an export is the user's file to share, so a new one is made
        // afresh with the umask's mode. An existing target's own mode is given to it on the replace.
        File file = CreateFileAfresh(temporary, 0666);
        file.Write(data.data(), data.size());
        file.Flush();
        file.Close();
        AtomicReplace(temporary, target);
    } catch (...) {
        TryRemoveFile(temporary);
        throw;
    }
}
