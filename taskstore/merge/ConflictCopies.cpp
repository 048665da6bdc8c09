// Looking for the database's copies by their names' exclusions first, then by their content.
#include "taskstore/merge/ConflictCopies.h"

#include <algorithm>
#include <cstring>

#include "archive/TZLBArchive.h"
#include "archive/ZLBTypes.h"
#include "platform/DatabaseLock.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/TempFileName.h"
#include "taskstore/WorkFile.h"

using namespace ordelin::platform;

namespace {

// The size test must come first: with a tail longer than the text the subtraction would wrap round
// and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool PassedOverByName(const std::string& name, const std::string& databaseName, const std::string& lockName) {
    if (name == databaseName || name == databaseName + ".unp" || name == lockName) return true;
    if (name.rfind(databaseName + ".damaged-", 0) == 0 || name.rfind(databaseName + ".full-", 0) == 0) return true;
    if (name.empty() || name[0] == '.' || EndsWith(name, ".tmp") || EndsWith(name, ".part")) return true;
    return IsTempFileName(name, "ZLB");
}

// The trailer's fields agree with the file's size: the cheap test that keeps unrelated files unread.
bool HasArchiveTrailer(const std::string& path) {
    try {
        File file(path, FileOpen::Read, FileShare::All);
        const std::int64_t size = file.Size();
        if (size < static_cast<std::int64_t>(sizeof(TZLBArchiveInfo)) || size > ConflictCopyMaxSize) return false;
        TZLBArchiveInfo info{};
        file.Seek(size - static_cast<std::int64_t>(sizeof info));
        if (file.Read(&info, sizeof info) != sizeof info) return false;
        const std::int64_t registryEnd = size - static_cast<std::int64_t>(sizeof info);
        // The registry must end at or before the trailer. In a file of 1000 bytes with a 36-byte
        // trailer registryEnd is 964: offset 900 with size 64 passes, with size 65 it does not.
        return info.Version == 1 && info.FileCount >= 1 && info.FileCount <= 1024 && info.RegistryOffset >= 0 &&
               info.RegistrySize >= 0 && info.RegistryOffset <= registryEnd &&
               static_cast<std::int64_t>(info.RegistryOffset) + info.RegistrySize <= registryEnd;
    } catch (const std::exception&) {
        // A file that cannot be opened or read, say one removed since the listing, is passed over
        // instead of ending the whole scan.
        return false;
    }
}

}  // namespace

bool IsDatabaseCopy(const std::string& path, const std::string& databasePath) {
    // Cheapest tests first: the kind of the path, then the trailer alone. Only a file that passes
    // both is opened as an archive.
    if (QueryPath(path) != PathKind::RegularFile || !HasArchiveTrailer(path)) return false;
    try {
        TZLBArchive archive;
        archive.SetCheckCRC(true);
        if (!archive.OpenArchive(path)) return false;
        const bool holds = archive.FindFile(WorkFileMemberName(databasePath)) >= 0;
        archive.CloseArchive();
        return holds;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::string> FindConflictCopies(const std::string& databasePath) {
    // The folder part keeps its separator, so folder + entry.Name below is a whole path. For a
    // bare file name it is empty: "." is listed then, but the paths stay bare, as databasePath is.
    const std::string folder = FolderPartOf(databasePath);
    const std::string databaseName = databasePath.substr(folder.size());
    const std::string lockPath = DatabaseLock::LockPathFor(databasePath);
    const std::string lockName = lockPath.substr(FolderPartOf(lockPath).size());
    std::vector<std::string> copies;
    for (const DirEntry& entry : ListDirectory(folder.empty() ? "." : folder)) {
        if (entry.IsDirectory || entry.IsLinkToDirectory) continue;
        if (PassedOverByName(entry.Name, databaseName, lockName)) continue;
        const std::string path = folder + entry.Name;
        if (IsDatabaseCopy(path, databasePath)) copies.push_back(path);
    }
    // TCopyMerge::Run merges in this order, each copy into the result of the one before, so the
    // outcome must not hang on how the folder happens to be listed.
    std::sort(copies.begin(), copies.end());
    return copies;
}
