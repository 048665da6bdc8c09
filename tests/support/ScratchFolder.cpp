/*
 * Provides the tests' file access and scratch folders, and turns a folder tree into a map that can
 * be compared with ==. Reading comes in two forms: the free function throws when the file cannot
 * be opened, while the member function returns an empty string. Snapshot keys use '/' between
 * steps, and WithoutSubtree relies on that when it filters them.
 */
#include "tests/support/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace testsupport {

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

ScratchFolder::ScratchFolder(const std::string& tag) {
    // A '/' in the tag would become a path step, which is why ScratchFolderTest turns it into '_'
    // beforehand.
    std::string pattern = (fs::temp_directory_path() / ("ordelin-" + tag + "-XXXXXX")).string();
#ifdef _WIN32
    // Windows has no mkdtemp: a unique name first, then the folder.
    if (_mktemp_s(pattern.data(), pattern.size() + 1) != 0 || !fs::create_directory(pattern))
        throw std::runtime_error("cannot create a scratch folder " + pattern);
#else
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a scratch folder " + pattern);
#endif
    FPath = pattern;
}

ScratchFolder::~ScratchFolder() {
    // Removal errors land in ec and are dropped, since a destructor must not throw.
    std::error_code ec;
    fs::remove_all(FPath, ec);
}

std::string ScratchFolder::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    // When the open failed, the iterator is at its end at once, which gives the empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TreeSnapshot SnapshotTree(const std::string& Root) {
    TreeSnapshot out;
    // Entry paths begin with Root as it was given, so cutting its length leaves the relative part:
    // for Root "/tmp/a", "/tmp/a/db/x" leaves "/db/x", and the loop below strips the leading
    // slash.
    const std::string prefix = fs::path(Root).string();
    for (auto it = fs::recursive_directory_iterator(Root); it != fs::recursive_directory_iterator(); ++it) {
        // Taken apart as text: resolving the path would fail on a loop of links the test planted.
        std::string tail = it->path().string().substr(prefix.size());
        while (!tail.empty() && (tail.front() == '/' || tail.front() == '\\')) tail.erase(0, 1);
        const std::string rel = fs::path(tail).generic_string();
        // Links are tested first because is_directory and is_regular_file follow them, and would
        // report the target's kind.
        if (it->is_symlink())
            out[rel] = "<link>";
        else if (it->is_directory())
            out[rel] = "<dir>";
        else if (it->is_regular_file())
            out[rel] = ReadFileBytes(it->path().string());
        else
            out[rel] = "<other>";  // a FIFO or a device: never read, which could wait for ever
    }
    return out;
}

TreeSnapshot WithoutSubtree(const TreeSnapshot& Tree, const std::string& Sub) {
    TreeSnapshot out;
    for (const auto& [path, content] : Tree)
        if (path != Sub && path.rfind(Sub + "/", 0) != 0) out.emplace(path, content);
    return out;
}

std::map<std::string, std::string> FilesStartingWith(const std::string& Folder, const std::string& Prefix) {
    std::map<std::string, std::string> out;
    // Not recursive, so files in subfolders are not looked at; an empty Prefix matches every
    // regular file here.
    for (const auto& e : fs::directory_iterator(Folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(Prefix, 0) == 0 && e.is_regular_file()) out[name] = ReadFileBytes(e.path().string());
    }
    return out;
}

}  // namespace testsupport
