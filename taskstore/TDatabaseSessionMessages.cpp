// The one mapping from what a load, a save or a restore came to onto the words the user reads. Each switch
// names every kind and has no default, so a new kind does not build until it has its words here.
#include <exception>
#include <stdexcept>

// A kind left out of a switch below is an error here, whatever the build's warning settings.
#pragma GCC diagnostic error "-Wswitch"

#include "platform/FileError.h"
#include "platform/FileFailure.h"
#include "platform/DatabaseLock.h"
#include "platform/FinalPath.h"
#include "platform/PathText.h"
#include "taskstore/ReadOnlyReasonText.h"
#include "taskstore/TDatabaseSession.h"
#include "taskstore/TaskMessages.h"

using namespace ordelin::platform;

namespace {

// The failure's own words (English from the archive or the file layer), or nothing.
std::string DetailOf(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return {};
}

// What the file layer says of a failed save, when it says anything the user can act on.
std::string SaveFailedText(const std::exception_ptr& error, const std::string& path) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const FileError& e) {
        if (IsDiskFull(e)) return TaskMessages::NotSavedDiskFull(path);
        if (IsWriteRefused(e)) return TaskMessages::NotSavedRefused(path);
    } catch (...) {
    }
    return TaskMessages::NotSavedFailed(path);
}

bool IsFileLayerFailure(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const FileError&) {
        return true;
    } catch (...) {
    }
    return false;
}

TOutcomeMessage Say(std::string text) { return {std::move(text), nullptr}; }

// Two things to tell at once go in one message, the first first.
std::string Both(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + "\n\n" + second;
}

// The lock file sits beside the file the links lead to, as the database finds it.
std::string LockPathOf(const std::string& path) { return DatabaseLock::LockPathFor(FinalFilePath(path)); }

std::string DisplacedText(const TSaveResult& result) {
    return result.DisplacedKeptAs.empty() ? std::string() : TaskMessages::DisplacedKept(result.DisplacedKeptAs);
}

std::string NoticesText(const TSaveResult& result) {
    std::string text;
    for (const std::string& notice : result.Notices) text = Both(text, notice);
    return text;
}

}  // namespace

TOutcomeMessage TDatabaseSession::LoadMessage(const TLoadResult& result, const std::string& path,
                                              TMessageAudience audience) {
    const bool window = audience == TMessageAudience::Window;
    switch (result.Kind) {
    case TLoadKind::Loaded:
    case TLoadKind::Created:
    case TLoadKind::DamagedReplaced:
        // The set-aside itself is told as it happens (ITaskDatabaseObserver::SetAside).
        if (result.KeptVersion) return Say(TaskMessages::KeptVersionReadOnly(path));
        return Say(result.ReadOnly ? ReadOnlyLoadText(result.ReadOnlyReason, path, LockPathOf(path)) : std::string());
    case TLoadKind::DamagedNotMoved: return Say(TaskMessages::DamagedNotMoved(path));
    case TLoadKind::FolderInPlace: return Say(TaskMessages::FolderInPlace(path));
    case TLoadKind::Unreadable: return Say(TaskMessages::Unreadable(path));
    case TLoadKind::DanglingLink: return Say(TaskMessages::DanglingLink(path));
    case TLoadKind::NotAFile: return Say(TaskMessages::NotAFile(path));
    case TLoadKind::DamagedLeft: return Say(TaskMessages::DamagedLeft(path));
    case TLoadKind::NotAnArchive: return Say(TaskMessages::NotAnArchive(path));
    case TLoadKind::Busy: return Say(TaskMessages::DatabaseBusyNotLoaded);
    case TLoadKind::DiskFull: return Say(TaskMessages::DiskFullOnLoad(path));
    case TLoadKind::Failed: {
        const std::string text =
            TaskMessages::WithDetail(TaskMessages::CannotCreateDatabase(path), DetailOf(result.Error));
        if (!window) return Say(text);
        // The window ends the command with its error box. The archive's own words for a damaged file are
        // kept as they always were; a failure of the system gets the same Russian words as in the tool.
        if (IsFileLayerFailure(result.Error)) return {text, std::make_exception_ptr(std::runtime_error(text))};
        return {DetailOf(result.Error), result.Error};
    }
    case TLoadKind::ReadFailed:
        // The window's words; its list shows as far as the load got.
        if (window) return Say(TaskMessages::CannotOpenDatabase);
        return Say(TaskMessages::WithDetail(TaskMessages::CannotReadDatabase(path), DetailOf(result.Error)));
    }
    return {};
}

TOutcomeMessage TDatabaseSession::SaveMessage(const TSaveResult& result, const std::string& path,
                                              TMessageAudience audience) {
    switch (result.Kind) {
    case TSaveKind::Saved:
        return Say(Both(
            result.KeptAs.empty() ? std::string() : TaskMessages::WholeFileKept(result.KeptAs, result.TasksWritten),
            Both(DisplacedText(result), NoticesText(result))));
    case TSaveKind::NotLoaded: return Say(TaskMessages::NotLoaded);
    case TSaveKind::FileReadOnly: return Say(TaskMessages::FileReadOnly(path));
    case TSaveKind::ChangedOutside: return Say(Both(TaskMessages::ChangedOutside, DisplacedText(result)));
    case TSaveKind::Busy: return Say(TaskMessages::DatabaseBusy);
    case TSaveKind::ReadOnly: return Say(ReadOnlySaveText(result.ReadOnlyReason, path, LockPathOf(path)));
    case TSaveKind::Failed:
        // The window keeps the words its users know from every version of it.
        if (audience == TMessageAudience::Window) return Say(TaskMessages::CannotOpenFile);
        return Say(TaskMessages::WithDetail(SaveFailedText(result.Error, path), DetailOf(result.Error)));
    }
    return {};
}

TOutcomeMessage TDatabaseSession::RestoreMessage(const TRestoreResult& result, const std::string& name,
                                                 const std::string& path, TMessageAudience audience) {
    switch (result.Kind) {
    case TRestoreKind::Restored:
        // A restore that wrote is a save too: what it had to say comes first, then the whole version's copy.
        return Say(Both(SaveMessage(result.Save, path, audience).Text,
                        result.KeptAs.empty()
                            ? std::string()
                            : TaskMessages::VersionWholeKept(result.KeptAs, result.RecordsInVersion)));
    case TRestoreKind::NotFound: return Say(TaskMessages::VersionNotFound(name));
    case TRestoreKind::Damaged: return Say(TaskMessages::VersionCannotRestore(name));
    case TRestoreKind::Unreadable: return Say(TaskMessages::CannotListVersions(DetailOf(result.Error)));
    case TRestoreKind::NotSaved: return SaveMessage(result.Save, path, audience);
    }
    return {};
}
