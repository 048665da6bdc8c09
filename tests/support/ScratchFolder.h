#pragma once
// Scratch folders and whole-file reads and writes for the tests, the fuzz targets included: a fresh
// folder under the system's temporary folder, removed with all it holds at the end, and a snapshot of a
// folder tree to prove what an operation did or did not write.
#include <map>
#include <string>

namespace testsupport {

// The file's bytes; throws std::runtime_error when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes the bytes over whatever the file held; throws std::runtime_error when that fails.
void WriteFileBytes(const std::string& path, const std::string& bytes);

class ScratchFolder {
public:
    // The folder's name starts with "ordelin-<tag>-"; the rest makes it unique.
    explicit ScratchFolder(const std::string& tag = "test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return FPath; }
    // The path of name inside the folder; name may hold '/' steps.
    std::string File(const std::string& name) const { return FPath + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const { WriteFileBytes(File(name), bytes); }
    // The bytes of a file of the folder; empty when there is no such file, which tests compare against.
    std::string Read(const std::string& name) const;

private:
    std::string FPath;
};

// Every entry below Root, by path relative to it: a file's bytes, or "<dir>" / "<link>" / "<other>".
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot SnapshotTree(const std::string& Root);
// The snapshot without Sub (a relative folder) and everything below it.
TreeSnapshot WithoutSubtree(const TreeSnapshot& Tree, const std::string& Sub);
// Names of the files directly in Folder whose name starts with Prefix, with their bytes.
std::map<std::string, std::string> FilesStartingWith(const std::string& Folder, const std::string& Prefix);

}  // namespace testsupport
