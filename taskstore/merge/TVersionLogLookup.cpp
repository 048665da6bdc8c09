// Following both files back through the save logs to the file they share.
#include "taskstore/merge/TVersionLogLookup.h"

#include <algorithm>
#include <vector>

#include "platform/PathText.h"
#include "taskstore/TVersionLog.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/merge/ConflictCopies.h"

using namespace ordelin::platform;

namespace {

// The files a file came from, itself first. A file saved twice with the same bytes would make the chain
// turn in a circle: a file already on it ends it.
std::vector<TSavedFileId> Ancestors(const TSavedFileId& file, const std::vector<TSaveLogEntry>& entries) {
    std::vector<TSavedFileId> chain{file};
    for (;;) {
        const auto wrote = std::find_if(entries.begin(), entries.end(),
                                        [&](const TSaveLogEntry& e) { return e.Written == chain.back(); });
        if (wrote == entries.end() || std::find(chain.begin(), chain.end(), wrote->Replaced) != chain.end())
            return chain;
        chain.push_back(wrote->Replaced);
    }
}

bool Contains(const std::vector<TSavedFileId>& chain, const TSavedFileId& file) {
    return std::find(chain.begin(), chain.end(), file) != chain.end();
}

}  // namespace

std::optional<TMergeBase> TVersionLogLookup::FindBase(const std::string& databasePath, const std::string& copyPath) {
    const std::string folder = TVersionStore::FolderFor(databasePath);
    const std::vector<TSaveLogEntry> entries = TVersionLog(folder, std::string()).AllEntries();
    const auto databaseId = TVersionLog::IdOf(databasePath);
    const auto copyId = TVersionLog::IdOf(copyPath);
    if (!entries.empty() && databaseId && copyId) {
        const std::vector<TSavedFileId> ours = Ancestors(*databaseId, entries);
        const std::vector<TSavedFileId> theirs = Ancestors(*copyId, entries);
        const auto Readable = [&](const std::string& path) { return IsDatabaseCopy(path, databasePath); };
        for (const TSavedFileId& file : ours) {
            if (!Contains(theirs, file)) continue;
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
