#pragma once
// A fresh folder under the system's temporary folder, removed with all it holds at the end, and a
// snapshot of a folder tree to prove what an operation did or did not write.
#include <filesystem>
#include <map>
#include <string>

namespace reliability {

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return FPath; }
    // The path of name inside the folder; name may hold '/' steps.
    std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

// Every entry below Root, by path relative to it: a file's bytes, or "<dir>" / "<link>".
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot SnapshotTree(const std::string& Root);
// The snapshot without Sub (a relative folder) and everything below it.
TreeSnapshot WithoutSubtree(const TreeSnapshot& Tree, const std::string& Sub);
// Names of the files directly in Folder whose name starts with Prefix.
std::map<std::string, std::string> FilesStartingWith(const std::string& Folder, const std::string& Prefix);

}  // namespace reliability
