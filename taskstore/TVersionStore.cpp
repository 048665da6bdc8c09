// Keeping, listing, pruning and restoring versions of the database.
#include "taskstore/TVersionStore.h"

#include <algorithm>
#include <vector>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/FinalPath.h"
#include "platform/LocalDate.h"
#include "taskstore/VersionReader.h"
#include "taskstore/VersionRetention.h"

using namespace ordelin::platform;

namespace {

constexpr const char* VersionExtension = ".dat";

// Copies the file whole into a new temporary file of folder and returns its path; the copy is on the
// disk before it is given a version's name.
std::string CopyToTemporary(const std::string& source, const std::string& folder) {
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
        TryRemoveFile(temp);
        throw;
    }
    return temp;
}

}  // namespace

TVersionStore::TVersionStore(std::string databasePath, TClock clock)
    // Beside the file a link leads to: the same versions whichever path the database is opened by.
    : FDatabase(std::move(databasePath)), FFolder(FolderFor(FinalFilePath(FDatabase))), FClock(std::move(clock)) {}

int TVersionStore::KeptRecent() { return VersionsKeptRecent; }

std::string TVersionStore::FolderFor(const std::string& databasePath) {
    const std::string folder = FolderPartOf(databasePath);
    std::string name = databasePath.substr(folder.size());
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return folder + name + ".versions";
}

std::time_t TVersionStore::Now() const { return FClock ? FClock() : std::time(nullptr); }

std::string TVersionStore::Keep() {
    if (!CreateDirectories(FFolder)) throw std::runtime_error("Cannot create folder " + FFolder);
    const std::string temp = CopyToTemporary(FDatabase, FFolder);
    TVersionStamp stamp = VersionStampAt(Now());
    // A further save in the same second sorts after every version of that second, even where pruning
    // has taken the lower numbers away.
    for (const TVersionInfo& kept : Stamps()) {
        TVersionStamp second = kept.Stamp;
        second.Sequence = stamp.Sequence;
        if (second == stamp) stamp.Sequence = std::max(stamp.Sequence, kept.Stamp.Sequence + 1);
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
    Prune();
    return path;
}

std::vector<TVersionInfo> TVersionStore::Stamps() const {
    std::vector<TVersionInfo> versions;
    if (!DirectoryExists(FFolder)) return versions;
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
    const std::vector<TVersionInfo> versions = Stamps();
    std::vector<TVersionStamp> stamps;
    for (const TVersionInfo& version : versions) stamps.push_back(version.Stamp);
    const TVersionStamp today = VersionStampAt(Now());
    const std::vector<bool> keep = VersionsToKeep(stamps, today.DayCount());
    for (std::size_t i = 0; i < versions.size(); ++i)
        if (!keep[i]) TryRemoveFile(versions[i].Path);
}

std::function<void(const std::string& path)> TVersionStore::KeepBeforeReplace(TClock clock) {
    return [clock](const std::string& path) {
        try {
            TVersionStore(path, clock).Keep();
        } catch (const std::exception&) {
            // See the declaration: the save goes on without this version.
        }
    };
}

void TVersionStore::Attach(TTaskDatabase& database) const { database.OnBeforeReplace = KeepBeforeReplace(FClock); }

std::vector<TVersionInfo> TVersionStore::List(bool withCounts) const {
    std::vector<TVersionInfo> versions = Stamps();
    if (!withCounts) return versions;
    auto table = std::make_unique<TTaskSlots>();
    for (TVersionInfo& version : versions) {
        version.Damaged = !ReadVersionTable(version.Path, *table);
        version.TaskCount = version.Damaged ? 0 : LiveTaskCount(*table);
    }
    return versions;
}

std::optional<TVersionInfo> TVersionStore::Find(const std::string& name) const {
    for (TVersionInfo& version : Stamps()) {
        if (version.Name() != name) continue;
        auto table = std::make_unique<TTaskSlots>();
        version.Damaged = !ReadVersionTable(version.Path, *table);
        version.TaskCount = version.Damaged ? 0 : LiveTaskCount(*table);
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
