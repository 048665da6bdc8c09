/*
 * Picks the user's message for a read-only database by the reason, one wording for loading and one
 * for a failed save; both switches pair each reason with the same path, so they change together.
 */
#include "taskstore/ReadOnlyReasonText.h"

#include "platform/PathText.h"
#include "taskstore/TaskMessages.h"

using ordelin::platform::ParentFolder;

std::string ReadOnlyLoadText(TReadOnlyReason reason, const std::string& path, const std::string& lockPath) {
    switch (reason) {
    case TReadOnlyReason::LockRefused: return TaskMessages::LockRefused(lockPath);
    case TReadOnlyReason::LockFolderMissing: return TaskMessages::LockFolderMissing(ParentFolder(lockPath));
    // None yields the folder message too, not an empty text, so the caller must rule it out
    // beforehand.
    case TReadOnlyReason::None:
    case TReadOnlyReason::Folder: break;
    }
    return TaskMessages::ReadOnlyFolder(ParentFolder(path));
}

std::string ReadOnlySaveText(TReadOnlyReason reason, const std::string& path, const std::string& lockPath) {
    // Without a default label, compilers that check enum switches can report a newly added reason;
    // unhandled, it would get the folder text below.
    switch (reason) {
    case TReadOnlyReason::LockRefused: return TaskMessages::NotSavedLockRefused(lockPath);
    case TReadOnlyReason::LockFolderMissing: return TaskMessages::NotSavedLockFolderMissing(ParentFolder(lockPath));
    case TReadOnlyReason::None:
    case TReadOnlyReason::Folder: break;
    }
    return TaskMessages::NotSavedReadOnly(ParentFolder(path));
}
