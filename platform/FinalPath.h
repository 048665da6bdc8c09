#pragma once
// The file that a database path really names. The same database reached through a link and through its
// own name must share one lock, one work file and one versions folder, so these go beside the file the
// links end at. On POSIX the chain of links that the path starts is followed (a link to a folder needs
// nothing: the lock beside it is the same file either way); on Windows the system names the file it opened
// (the final path by handle), which also follows junctions and mount points.
#include <string>

namespace ordelin::platform {

// The final path of the file at Path; Path itself when nothing is there to follow or the chain cannot be
// read (a missing folder says so later, where it is used). Never throws.
std::string FinalFilePath(const std::string& Path) noexcept;

}  // namespace ordelin::platform
