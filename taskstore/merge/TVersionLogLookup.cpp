// Following both files back through the save logs to the file they share.
#include "taskstore/merge/TVersionLogLookup.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/PathText.h"
#include "taskstore/TVersionLog.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/merge/ConflictCopies.h"

using namespace ordelin::platform;

namespace {

using TKey = std::pair<std::uint32_t, std::int64_t>;

TKey KeyOf(const TSavedFileId& file) { return {file.Crc, file.Size}; }

// The files a file came from, itself first. A file saved twice with the same bytes would make the chain
// turn in a circle: a file already on it ends it. Years of saves make long logs, so each step is a look-up.
std::vector<TSavedFileId> Ancestors(const TSavedFileId& file, const std::map<TKey, TSavedFileId>& replacedBy) {
    std::vector<TSavedFileId> chain{file};
    std::set<TKey> seen{KeyOf(file)};
    for (auto wrote = replacedBy.find(KeyOf(file)); wrote != replacedBy.end();
         wrote = replacedBy.find(KeyOf(chain.back()))) {
        if (!seen.insert(KeyOf(wrote->second)).second) break;
        chain.push_back(wrote->second);
    }
    return chain;
}

}  // namespace

std::optional<TMergeBase> TVersionLogLookup::FindBase(const std::string& databasePath, const std::string& copyPath) {
    const std::string folder = TVersionStore::FolderFor(databasePath);
    const std::vector<TSaveLogEntry> entries = TVersionLog(folder, std::string()).AllEntries();
    const auto databaseId = TVersionLog::IdOf(databasePath);
    const auto copyId = TVersionLog::IdOf(copyPath);
    if (!entries.empty() && databaseId && copyId) {
        // The first line that wrote a file names the file it replaced.
        std::map<TKey, TSavedFileId> replacedBy;
        for (const TSaveLogEntry& e : entries) replacedBy.emplace(KeyOf(e.Written), e.Replaced);
        const std::vector<TSavedFileId> ours = Ancestors(*databaseId, replacedBy);
        std::set<TKey> theirs;
        for (const TSavedFileId& file : Ancestors(*copyId, replacedBy)) theirs.insert(KeyOf(file));
        const auto Readable = [&](const std::string& path) { return IsDatabaseCopy(path, databasePath); };
        for (const TSavedFileId& file : ours) {
            if (!theirs.count(KeyOf(file))) continue;
            if (file == *copyId && Readable(copyPath)) return TMergeBase{copyPath, TBaseFoundBy::Log};
            if (file == *databaseId && Readable(databasePath)) return TMergeBase{databasePath, TBaseFoundBy::Log};
            // Any save that replaced this file may have kept it: one computer may have pruned its version
            // while the other still holds one.
            for (const TSaveLogEntry& e : entries) {
                if (e.Version.empty() || !(e.Replaced == file)) continue;
                const std::string path = folder + PathSeparator + e.Version + ".dat";
                if (TVersionLog::IdOf(path) == std::optional<TSavedFileId>(file) && Readable(path))
                    return TMergeBase{path, TBaseFoundBy::Log};
            }
            // The nearest shared file is gone; an older one would read changes made together as made twice.
            break;
        }
    }
    return FFallback.FindBase(databasePath, copyPath);
}
