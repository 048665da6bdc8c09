// The base by the kept versions' identities, newest name first.
#include "taskstore/merge/TVersionContentLookup.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "taskstore/TVersionLog.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/merge/ConflictCopies.h"

using namespace ordelin::platform;

namespace {

// Looks at the first 15 characters only: eight digits, a dash, six digits. What follows is free,
// so "20240131-101500.dat" passes, while "2024-01-31-copy.dat" fails because its ninth character
// is not a dash. The digits are not checked to be a real date.
bool NamedAsVersion(const std::string& name) {
    if (name.size() < 15 || name[8] != '-') return false;
    // isdigit is undefined for negative values, and a char of a non-ASCII name can be negative;
    // hence the cast.
    for (int i = 0; i < 15; ++i)
        if (i != 8 && !std::isdigit(static_cast<unsigned char>(name[static_cast<std::size_t>(i)]))) return false;
    return true;
}

struct TKept {
    std::string Name;
    std::string Path;
    TSavedFileId Identity;
};

// The versions, newest name first; a sound one is what ReadVersionTable can read.
std::vector<TKept> KeptVersions(const std::string& folder) {
    std::vector<TKept> kept;
    if (!DirectoryExists(folder)) return kept;
    for (const DirEntry& entry : ListDirectory(folder)) {
        if (entry.IsDirectory || entry.IsLinkToDirectory || !NamedAsVersion(entry.Name)) continue;
        const std::string path = folder + PathSeparator + entry.Name;
        // A file whose identity cannot be had is left out, so every entry of the list can be
        // compared by content.
        if (const auto identity = TVersionLog::IdOf(path)) kept.push_back({entry.Name, path, *identity});
    }
    // The stamp has a fixed width with the year first, so plain text order is also time order.
    std::sort(kept.begin(), kept.end(), [](const TKept& a, const TKept& b) { return a.Name > b.Name; });
    return kept;
}

}  // namespace

std::optional<TMergeBase> TVersionContentLookup::FindBase(const std::string& databasePath,
                                                          const std::string& copyPath) {
    // Sound, and holding the database's work file: the archive's own check, without extracting it.
    const auto Readable = [&](const std::string& path) { return IsDatabaseCopy(path, databasePath); };
    const std::vector<TKept> kept = KeptVersions(TVersionStore::FolderFor(databasePath));
    if (kept.empty()) return std::nullopt;
    const auto isKept = [&](const std::optional<TSavedFileId>& identity) {
        return identity && std::any_of(kept.begin(), kept.end(),
                                       [&](const TKept& version) { return version.Identity == *identity; });
    };
    // An equal identity is not enough: a copy that fails the check falls through to the next rule
    // instead of ending the search.
    if (isKept(TVersionLog::IdOf(copyPath)) && Readable(copyPath))
        return TMergeBase{copyPath, TBaseFoundBy::CopyIsKept};
    if (isKept(TVersionLog::IdOf(databasePath)) && Readable(databasePath))
        return TMergeBase{databasePath, TBaseFoundBy::DatabaseIsKept};

    // Newest first: the first identity met a second time is the newest kept twice.
    std::map<std::pair<std::uint32_t, std::int64_t>, int> seen;
    for (const TKept& version : kept) {
        // Acting at a count of exactly 2 tries each repeated content once; a third or fourth
        // version of it is passed over.
        if (++seen[{version.Identity.Crc, version.Identity.Size}] != 2) continue;
        const auto first =
            std::find_if(kept.begin(), kept.end(), [&](const TKept& k) { return k.Identity == version.Identity; });
        // Of the equal versions the one with the newest name is returned. If it is not readable,
        // the search goes on to the next repeated content.
        if (Readable(first->Path)) return TMergeBase{first->Path, TBaseFoundBy::KeptTwice};
    }
    return std::nullopt;
}
