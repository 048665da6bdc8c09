#pragma once
// A file held open for reading shuts writers out. Windows does it by the share mode the file was opened
// with; POSIX has no share modes, so a writer of the same file is refused here, as Windows refuses it.
#include <string>

namespace ordelin::platform {

// Throws the file layer's "Cannot create file" error (EBUSY) when target is the very file heldOpen
// (under any name or link) on POSIX; on Windows the open itself refuses it, so this does nothing.
void RefuseWriterWhileReading(const std::string& target, const std::string& heldOpen);

}  // namespace ordelin::platform
