// Load, merge every copy, one save, then the copies moved away.
#include "taskstore/merge/TCopyMerge.h"

#include <memory>
#include <string_view>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "taskstore/DamagedDatabase.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/VersionReader.h"
#include "taskstore/merge/ConflictCopies.h"
#include "taskstore/merge/MergeMessage.h"
#include "taskstore/merge/TTableMerge.h"
#include "taskstore/merge/TVersionLogLookup.h"

using namespace ordelin::platform;

namespace {

std::string NameOf(const std::string& path) { return path.substr(FolderPartOf(path).size()); }

// Equal only when both files were read to the end. A failed read counts as different, because Run
// deletes a copy on the strength of a true.
bool SameBytes(const std::string& a, const std::string& b) {
    try {
        File fa(a, FileOpen::Read, FileShare::All);
        File fb(b, FileOpen::Read, FileShare::All);
        if (fa.Size() != fb.Size()) return false;
        char ba[8192];
        char bb[8192];
        for (;;) {
            const std::size_t na = fa.Read(ba, sizeof ba);
            const std::size_t nb = fb.Read(bb, sizeof bb);
            if (na != nb || std::string_view(ba, na) != std::string_view(bb, nb)) return false;
            if (na == 0) return true;
        }
    } catch (const std::exception&) {
        return false;
    }
}

// Holds a merge's result until the save is through, since the message can be written only once it
// is known where the copy ended up.
struct TMergedCopy {
    std::string Path;
    TMergeResult Result;
};

}  // namespace

TCopyMerge::TCopyMerge(IMergeBaseLookup* lookup) : FLookup(lookup) {}

// "Ordelin (2).dat" becomes "merged Ordelin (2).dat", and if another file has that name, "merged
// Ordelin (2) (2).dat". The search also stops at a taken name whose file has the copy's very
// bytes, so the path returned may exist already; Run handles that case.
std::string TCopyMerge::MovedName(const std::string& databasePath, const std::string& copyPath) {
    const std::string folder = TVersionStore::FolderFor(databasePath) + PathSeparator;
    const std::string name = "merged " + NameOf(copyPath);
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    std::string path = folder + name;
    for (int n = 2; NameTaken(path) && !SameBytes(path, copyPath); ++n)
        path = folder + stem + " (" + std::to_string(n) + ")" + extension;
    return path;
}

TCopyMergeOutcome TCopyMerge::Run(TDatabaseSession& session) {
    TCopyMergeOutcome outcome;
    const std::string path = session.Path();
    std::vector<std::string> copies;
    try {
        if (QueryPath(path) != PathKind::RegularFile) return outcome;
        copies = FindConflictCopies(path);
    } catch (const std::exception&) {
        return outcome;  // a folder that cannot be read: the load says so
    }
    if (copies.empty()) return outcome;

    auto table = std::make_unique<TTaskSlots>();
    const TLoadResult loaded = session.Load(*table);
    if (!loaded.Ok() || loaded.ReadOnly) return outcome;  // the file is as it was: the caller's load says why
    // This load, not the caller's, set the damaged file aside: the user hears it from here.
    if (loaded.Kind == TLoadKind::DamagedReplaced) outcome.Messages.push_back(TaskMessages::DamagedKept(loaded.KeptAs));

    TVersionLogLookup logLookup;
    IMergeBaseLookup& lookup = FLookup ? *FLookup : logLookup;
    auto theirs = std::make_unique<TTaskSlots>();
    auto base = std::make_unique<TTaskSlots>();
    std::vector<TMergedCopy> merged;
    bool changed = false;
    for (const std::string& copy : copies) {
        try {
            // A copy whose table cannot be read is left where it is, without a message.
            if (!ReadVersionTable(copy, *theirs)) continue;
            const std::optional<TMergeBase> found = lookup.FindBase(path, copy);
            // A base that was found but cannot be read counts as none: the two-way merge then
            // keeps tasks that one side lacks instead of deleting them.
            const bool withBase = found && ReadVersionTable(found->Path, *base);
            TMergeResult result = withBase ? MergeThreeWay(*base, *table, *theirs) : MergeTwoWay(*table, *theirs);
            if (result.ChangesOurs) {
                // The next copy is merged into this result, not into the table as loaded, so one
                // save carries the changes of all copies.
                result.FillTable(*table);
                changed = true;
            }
            merged.push_back({copy, std::move(result)});
        } catch (const std::exception&) {
            // No scratch folder to read it in: the copy stays for the next load.
        }
    }
    if (merged.empty()) return outcome;

    // Copies that bring nothing new cause no write, but they are still moved away below, or every
    // load would merge them again.
    if (changed) {
        const TSaveResult saved = session.Save(*table);
        if (!saved.Ok()) {
            // Returning here leaves each copy in its place, since its tasks are not in the
            // database yet.
            for (const TMergedCopy& copy : merged)
                outcome.Messages.push_back(TaskMessages::MergeNotSaved(NameOf(copy.Path)));
            return outcome;
        }
        outcome.Saved = true;
    }
    for (const TMergedCopy& copy : merged) {
        // Starts as the old path and changes only after the move, so a message written after a
        // failure names the place where the copy still is.
        std::string keptAs = copy.Path;
        try {
            // The folder must exist before the rename, and there may be none yet.
            CreateDirectories(TVersionStore::FolderFor(path));
            const std::string target = MovedName(path, copy.Path);
            // The bytes are compared once more right before the delete: the copy goes only when
            // its twin is there.
            if (FileExists(target) && SameBytes(target, copy.Path))
                RemoveFile(copy.Path);  // the other computer kept the same copy there already
            else
                RenameFile(copy.Path, target);
            keptAs = target;
            ++outcome.Merged;
        } catch (const std::exception&) {
            // The merge itself is saved by now, so its report is given in full with the failed
            // move added, and the remaining copies still get their turn.
            outcome.Messages.push_back(MergeMessage(copy.Result, NameOf(copy.Path), keptAs) + "\n" +
                                       TaskMessages::MergedCopyNotMoved(copy.Path));
            continue;
        }
        outcome.Messages.push_back(MergeMessage(copy.Result, NameOf(copy.Path), keptAs));
    }
    return outcome;
}

// Only the messages are passed on; the count and the saved flag are dropped. Each call makes a
// fresh TCopyMerge without a lookup, so bases come from TVersionLogLookup.
std::function<std::vector<std::string>(TDatabaseSession&)> MergeCopiesBeforeLoad() {
    return [](TDatabaseSession& session) { return TCopyMerge().Run(session).Messages; };
}
