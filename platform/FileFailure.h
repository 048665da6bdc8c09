#pragma once
// What a failed file operation says about the place it wrote to, for callers that act on it: a full disk
// is told to the user as such, and a folder that may not be written is read through a file elsewhere.
// The system's error numbers differ between POSIX and Windows; the callers ask here.
namespace ordelin::platform {

class FileError;

// The disk, or the user's share of it, is full.
bool IsDiskFull(const FileError& Error);
// The system refused the write itself: no permission, or a medium that is read-only.
bool IsWriteRefused(const FileError& Error);

}  // namespace ordelin::platform
