// The hooks that keep a version before each save and write the save into this computer's log after it.
#include <memory>

#include "platform/PathText.h"
#include "taskstore/TVersionLog.h"
#include "taskstore/TVersionStore.h"

using namespace ordelin::platform;

namespace {

// A version's name from its path: the bare file name without ".dat".
std::string VersionNameOf(const std::string& path) {
    std::string name = path.substr(FolderPartOf(path).size());
    if (name.size() > 4) name.resize(name.size() - 4);
    return name;
}

}  // namespace

TVersionStore::TSaveHooks TVersionStore::KeepAndLog(TClock clock, std::string computer) {
    // What the hook before the replace learnt, for the hook after it: one save at a time per database.
    struct TPending {
        bool Known = false;
        TSavedFileId Replaced;
        std::string Version;
    };
    auto pending = std::make_shared<TPending>();
    TSaveHooks hooks;
    hooks.BeforeReplace = [clock, computer, pending](const std::string& path) {
        *pending = TPending{};
        try {
            TVersionStore store(path, clock);
            store.SetComputer(computer);
            const auto replaced = TVersionLog::IdOf(path);
            std::string kept = store.Keep();
            if (store.LastKeepUsedFolder() && replaced) {
                pending->Known = true;
                pending->Replaced = *replaced;
                if (!kept.empty()) pending->Version = VersionNameOf(kept);
            }
        } catch (const std::exception&) {
            // See KeepBeforeReplace: the save goes on without this version.
        }
    };
    hooks.AfterReplace = [computer, pending](const std::string& path) {
        // A computer without an id has no log of its own to write.
        if (!pending->Known || computer.empty()) return;
        pending->Known = false;
        const auto written = TVersionLog::IdOf(path);
        if (!written) return;
        TSaveLogEntry entry;
        entry.Replaced = pending->Replaced;
        entry.Written = *written;
        entry.Version = pending->Version;
        try {
            TVersionLog(FolderFor(path), computer).Record(entry);
        } catch (const std::exception&) {
            // A save without its line only leaves a later merge without that base.
        }
    };
    return hooks;
}
