// The one mapping from what a load, a save or a restore came to onto the words the user reads. Each switch
// names every kind and has no default, so a new kind does not build until it has its words here.
#include <exception>
#include <stdexcept>

// A kind left out of a switch below is an error here, whatever the build's warning settings.
#pragma GCC diagnostic error "-Wswitch"

#include "platform/FileError.h"
#include "platform/FileFailure.h"
#include "platform/PathText.h"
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

}  // namespace

TOutcomeMessage TDatabaseSession::LoadMessage(const TLoadResult& result, const std::string& path,
                                              TMessageAudience audience) {
    const bool window = audience == TMessageAudience::Window;
    switch (result.Kind) {
    case TLoadKind::Loaded:
    case TLoadKind::Created:
    case TLoadKind::DamagedReplaced:
        // The set-aside itself is told as it happens (ITaskDatabaseObserver::SetAside).
        return Say(result.ReadOnly ? TaskMessages::ReadOnlyFolder(ParentFolder(path)) : std::string());
    case TLoadKind::DamagedNotMoved: return Say(TaskMessages::DamagedNotMoved(path));
    case TLoadKind::FolderInPlace: return Say(TaskMessages::FolderInPlace(path));
    case TLoadKind::Unreadable: return Say(TaskMessages::Unreadable(path));
    case TLoadKind::DanglingLink: return Say(TaskMessages::DanglingLink(path));
    case TLoadKind::NotAFile: return Say(TaskMessages::NotAFile(path));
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
        return Say(result.KeptAs.empty() ? std::string() : TaskMessages::WholeFileKept(result.KeptAs));
    case TSaveKind::NotLoaded: return Say(TaskMessages::NotLoaded);
    case TSaveKind::FileReadOnly: return Say(TaskMessages::FileReadOnly(path));
    case TSaveKind::ChangedOutside: return Say(TaskMessages::ChangedOutside);
    case TSaveKind::Busy: return Say(TaskMessages::DatabaseBusy);
    case TSaveKind::ReadOnly: return Say(TaskMessages::NotSavedReadOnly(ParentFolder(path)));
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
    case TRestoreKind::Restored: return {};
    case TRestoreKind::NotFound: return Say(TaskMessages::VersionNotFound(name));
    case TRestoreKind::Damaged: return Say(TaskMessages::VersionCannotRestore(name));
    case TRestoreKind::Unreadable: return Say(TaskMessages::CannotListVersions(DetailOf(result.Error)));
    case TRestoreKind::NotSaved: return SaveMessage(result.Save, path, audience);
    }
    return {};
}
