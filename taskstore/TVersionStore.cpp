// Keeping, listing, pruning and restoring versions of the database.
#include "taskstore/TVersionStore.h"

#include <algorithm>
#include <vector>

#include "platform/ComputerId.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileFailure.h"
#include "platform/FileSystem.h"
#include "platform/FinalPath.h"
#include "platform/LocalDate.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/VersionNotices.h"
#include "taskstore/VersionReader.h"
#include "taskstore/VersionRetention.h"
#include "taskstore/WholeDatabaseCopy.h"

using namespace ordelin::platform;

namespace {

constexpr const char* VersionExtension = ".dat";
// What the save after a version writes at most beside it: the work file and the new archive's extra.
constexpr std::int64_t SaveRoom = 2 * 368000 + 64 * 1024;

// Copies the file whole into a new temporary file of folder and returns its path; the copy is on the
// disk before it is given a version's name.
std::string CopyToTemporary(const std::string& source, const std::string& folder) {
    // Writers are shut out while the copy is read, so the bytes belong to one state of the file. A
    // read shorter than the size taken at the start is an error, not a shorter version.
    File in(source, FileOpen::Read, FileShare::DenyWrite);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(in.Size()));
    if (in.Read(bytes.data(), bytes.size()) != bytes.size()) throw std::runtime_error("Cannot read " + source);
    in.Close();
    const std::string temp = CreateTempFile(folder, "keep");
    try {
        File out(temp, FileOpen::CreateTruncate, FileShare::DenyAll);
        out.Write(bytes.data(), bytes.size());
        out.Flush();
        out.Close();
    } catch (...) {
        // A failed write must not leave its temporary file behind in the folder; the caller still
        // gets the original error.
        TryRemoveFile(temp);
        throw;
    }
    return temp;
}

std::int64_t SizeOf(const std::string& path) {
    try {
        return File(path, FileOpen::Read, FileShare::All).Size();
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

TVersionStore::TVersionStore(std::string databasePath, TClock clock)
    // Beside the file a link leads to: the same versions whichever path the database is opened by.
    : FDatabase(std::move(databasePath)),
      FFolder(FolderFor(FinalFilePath(FDatabase))),
      FClock(std::move(clock)),
      FComputer(ComputerId()) {}

bool TVersionStore::MadeHere(const TVersionInfo& version) const {
    return version.Stamp.Computer.empty() || version.Stamp.Computer == FComputer;
}

int TVersionStore::KeptRecent() { return VersionsKeptRecent; }

std::string TVersionStore::FolderFor(const std::string& databasePath) {
    const std::string folder = FolderPartOf(databasePath);
    std::string name = databasePath.substr(folder.size());
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: "Ordelin.dat" gives "Ordelin.versions" and "a.b.dat" gives
    // "a.b.versions". A name whose only dot comes first, such as ".dat", is kept whole, so the
    // name part never becomes empty.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return folder + name + ".versions";
}

std::time_t TVersionStore::Now() const { return FClock ? FClock() : std::time(nullptr); }

bool TVersionStore::FolderIsUsable() const {
    // A link is never followed: the folder it leads to is not ours to fill or to prune.
    if (IsSymbolicLink(FFolder)) {
        TellVersionNotice(TVersionNotice::NotOwn, TaskMessages::VersionsFolderNotOwn(FFolder));
        return false;
    }
    PathKind kind = QueryPath(FFolder);
    if (kind == PathKind::Missing) {
        const std::string name = FFolder.substr(FolderPartOf(FFolder).size());
        // Made as a folder of its own, never through a link that appears meanwhile.
        if (!CreateFoldersBelow(ParentFolder(FFolder), {name})) {
            kind = QueryPath(FFolder);
            if (kind == PathKind::Missing) {
                TellVersionNotice(TVersionNotice::NotWritable,
                                  TaskMessages::VersionsFolderNotWritable(ParentFolder(FFolder)));
                return false;
            }
            TellVersionNotice(TVersionNotice::NotOwn, TaskMessages::VersionsFolderNotOwn(FFolder));
            return false;
        }
        kind = PathKind::Directory;
    }
    if (kind != PathKind::Directory || IsSymbolicLink(FFolder)) {
        TellVersionNotice(TVersionNotice::NotOwn, TaskMessages::VersionsFolderNotOwn(FFolder));
        return false;
    }
    if (!CanWriteInFolder(FFolder)) {
        TellVersionNotice(TVersionNotice::NotWritable, TaskMessages::VersionsFolderNotWritable(FFolder));
        return false;
    }
    return true;
}

std::string TVersionStore::Keep() {
    FFolderUsed = FolderIsUsable();
    if (!FFolderUsed) return {};
    TVersionStamp stamp = VersionStampAt(Now());
    stamp.Computer = FComputer;
    // A further save in the same second sorts after every version of that second (of any computer), even
    // where pruning has taken the lower numbers away.
    // The folder is listed once: the lock keeps this computer's other saves of the database out meanwhile.
    const std::vector<TVersionInfo> listed = Stamps();
    for (const TVersionInfo& kept : listed) {
        TVersionStamp second = kept.Stamp;
        second.Sequence = stamp.Sequence;
        second.Computer = stamp.Computer;
        if (second == stamp) stamp.Sequence = std::max(stamp.Sequence, kept.Stamp.Sequence + 1);
    }
    // Room is made first, so the versions never fill the disk that the save needs; where even that is
    // not enough, this version is dropped and the old ones stay.
    const std::vector<std::string> doomed = DoomedAmong(listed, &stamp);
    std::int64_t freed = 0;
    for (const std::string& path : doomed) freed += SizeOf(path);
    const std::int64_t free = FFreeSpace ? FFreeSpace(FFolder) : FreeDiskSpace(FFolder);
    if (free >= 0 && free + freed < 2 * SizeOf(FDatabase) + SaveRoom) {
        TellVersionNotice(TVersionNotice::DiskFull, TaskMessages::VersionNotKeptDiskFull(FFolder));
        return {};
    }
    for (const std::string& path : doomed) TryRemoveFile(path);
    std::string temp;
    try {
        temp = CopyToTemporary(FDatabase, FFolder);
    } catch (const FileError& error) {
        // The copy is gone with its partial file; the save goes on without this version.
        if (!IsDiskFull(error)) throw;
        TellVersionNotice(TVersionNotice::DiskFull, TaskMessages::VersionNotKeptDiskFull(FFolder));
        return {};
    }
    std::string path;
    for (;; ++stamp.Sequence) {
        path = FFolder + PathSeparator + stamp.Name() + VersionExtension;
        if (FileExists(path) || DirectoryExists(path)) continue;
        try {
            RenameFile(temp, path);  // refuses to replace a version that came in meanwhile
            break;
        } catch (...) {
            if (!FileExists(path)) {
                TryRemoveFile(temp);
                throw;
            }
        }
    }
    // The listing as it stands now: without the doomed, with this version in its place.
    std::vector<TVersionInfo> now;
    for (const TVersionInfo& kept : listed)
        if (std::find(doomed.begin(), doomed.end(), kept.Path) == doomed.end()) now.push_back(kept);
    TVersionInfo added;
    added.Stamp = stamp;
    added.Path = path;
    now.insert(std::find_if(now.begin(), now.end(), [&](const TVersionInfo& v) { return v.Stamp < stamp; }), added);
    for (const std::string& gone : DoomedAmong(now, nullptr)) TryRemoveFile(gone);
    return path;
}

std::vector<TVersionInfo> TVersionStore::Stamps() const {
    std::vector<TVersionInfo> versions;
    if (IsSymbolicLink(FFolder) || !DirectoryExists(FFolder)) return versions;
    const std::string extension = VersionExtension;
    for (const DirEntry& entry : ListDirectory(FFolder)) {
        if (entry.IsDirectory || entry.Name.size() <= extension.size() ||
            entry.Name.compare(entry.Name.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        const auto stamp = ParseVersionName(std::string_view(entry.Name).substr(0, entry.Name.size() - 4));
        if (!stamp) continue;
        TVersionInfo info;
        info.Stamp = *stamp;
        info.Path = FFolder + PathSeparator + entry.Name;
        versions.push_back(std::move(info));
    }
    std::sort(versions.begin(), versions.end(),
              [](const TVersionInfo& a, const TVersionInfo& b) { return b.Stamp < a.Stamp; });
    return versions;
}

void TVersionStore::Prune() {
    for (const std::string& path : DoomedFor(nullptr)) TryRemoveFile(path);
}

std::vector<std::string> TVersionStore::DoomedFor(const TVersionStamp* coming) const {
    if (IsSymbolicLink(FFolder)) return {};
    return DoomedAmong(Stamps(), coming);
}

std::vector<std::string> TVersionStore::DoomedAmong(std::vector<TVersionInfo> versions,
                                                    const TVersionStamp* coming) const {
    std::vector<std::string> doomed;
    if (IsSymbolicLink(FFolder)) return doomed;
    // Only this computer's versions, and those named before names carried a computer: another
    // computer's versions in a synced folder are that computer's to prune.
    std::erase_if(versions, [&](const TVersionInfo& v) { return !MadeHere(v); });
    std::vector<TVersionStamp> stamps;
    for (const TVersionInfo& version : versions) stamps.push_back(version.Stamp);
    // The coming version takes its place in the order as if it were there already.
    std::size_t comingAt = stamps.size();
    if (coming) {
        comingAt = static_cast<std::size_t>(
            std::find_if(stamps.begin(), stamps.end(), [&](const TVersionStamp& s) { return s < *coming; }) -
            stamps.begin());
        stamps.insert(stamps.begin() + static_cast<std::ptrdiff_t>(comingAt), *coming);
    }
    const std::vector<bool> keep = VersionsToKeepAt(stamps, VersionStampAt(Now()));
    for (std::size_t i = 0, v = 0; i < stamps.size(); ++i) {
        if (coming && i == comingAt) continue;
        if (!keep[i]) doomed.push_back(versions[v].Path);
        ++v;
    }
    return doomed;
}

std::function<void(const std::string& path)> TVersionStore::KeepBeforeReplace(TClock clock) {
    return KeepBeforeReplaceAs(std::move(clock), ComputerId());
}

std::function<void(const std::string& path)> TVersionStore::KeepBeforeReplaceAs(TClock clock, std::string computer) {
    return [clock, computer](const std::string& path) {
        try {
            TVersionStore store(path, clock);
            store.SetComputer(computer);
            store.Keep();
        } catch (const std::exception&) {
            // See the declaration: the save goes on without this version.
        }
    };
}

std::vector<std::string> TVersionStore::TakeNotices() { return TakeVersionNotices(); }

void TVersionStore::ForgetNotices() { ForgetVersionNotices(); }

void TVersionStore::Attach(TTaskDatabase& database) const {
    TSaveHooks hooks = KeepAndLog(FClock, FComputer);
    database.OnBeforeReplace = std::move(hooks.BeforeReplace);
    database.OnAfterReplace = std::move(hooks.AfterReplace);
}

void TVersionStore::Count(TVersionInfo& version, TTaskSlots& table) {
    std::int64_t records = 0;
    version.Damaged = !ReadVersionTable(version.Path, table, &records);
    version.RecordsInFile = version.Damaged ? 0 : records;
    // Records past the table are not read; a save writes only live records, so each of them is a task.
    const std::int64_t beyond = std::max<std::int64_t>(records - TTaskSlots::Count, 0);
    version.TaskCount = version.Damaged ? 0 : LiveTaskCount(table) + static_cast<int>(beyond);
}

std::vector<TVersionInfo> TVersionStore::List(bool withCounts) const {
    std::vector<TVersionInfo> versions = Stamps();
    if (!withCounts) return versions;
    auto table = std::make_unique<TTaskSlots>();
    for (TVersionInfo& version : versions) Count(version, *table);
    return versions;
}

std::optional<TVersionInfo> TVersionStore::Find(const std::string& name) const {
    for (TVersionInfo& version : Stamps()) {
        if (version.Name() != name) continue;
        auto table = std::make_unique<TTaskSlots>();
        Count(version, *table);
        return version;
    }
    return std::nullopt;
}

TRestoreResult TVersionStore::Restore(const std::string& name, TTaskDatabase& database, TTaskSlots& slots) const {
    TRestoreResult result;
    std::optional<TVersionInfo> version;
    auto table = std::make_unique<TTaskSlots>();
    try {
        version = Find(name);
        if (!version) {
            result.Kind = TRestoreKind::NotFound;
            return result;
        }
        if (version->Damaged || !ReadVersionTable(version->Path, *table)) {
            result.Kind = TRestoreKind::Damaged;
            return result;
        }
        // The table holds only the first 1000: the whole version is kept beside the database first, as
        // the first save after a load of such a database keeps the whole file.
        if (version->RecordsInFile > TTaskSlots::Count) result.KeptAs = KeepWholeCopy(version->Path, FDatabase);
    } catch (const std::exception&) {
        result.Kind = TRestoreKind::Unreadable;
        result.Error = std::current_exception();
        return result;
    }
    result.Save = database.Save(*table);
    if (!result.Save.Ok()) {
        result.Kind = TRestoreKind::NotSaved;
        return result;
    }
    slots = *table;
    result.TaskCount = LiveTaskCount(slots);
    return result;
}
