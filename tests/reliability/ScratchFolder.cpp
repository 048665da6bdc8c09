/*
 * Gives tests whole-file reads and writes, a temporary folder tied to an object's lifetime, and
 * folder trees captured as maps from relative path to content. A test takes a snapshot before and
 * after an operation and compares the two with ==. Times and permissions are not recorded, so a
 * change in those alone goes unseen.
 */
#include "ScratchFolder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

namespace fs = std::filesystem;

namespace reliability {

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

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "ordelin-reliability-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string and holds
    // the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(FPath, ec);
}

TreeSnapshot SnapshotTree(const std::string& Root) {
    TreeSnapshot out;
    for (auto it = fs::recursive_directory_iterator(Root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), Root).generic_string();
        if (it->is_symlink())
            out[rel] = "<link>";
        else if (it->is_directory())
            out[rel] = "<dir>";
        else
            out[rel] = ReadFileBytes(it->path().string());
    }
    return out;
}

TreeSnapshot WithoutSubtree(const TreeSnapshot& Tree, const std::string& Sub) {
    // The added "/" keeps siblings: with Sub "db", both "db" and "db/x" go, while "db2/x" stays.
    TreeSnapshot out;
    for (const auto& [path, content] : Tree)
        if (path != Sub && path.rfind(Sub + "/", 0) != 0) out.emplace(path, content);
    return out;
}

std::map<std::string, std::string> FilesStartingWith(const std::string& Folder, const std::string& Prefix) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(Folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(Prefix, 0) == 0 && e.is_regular_file()) out[name] = ReadFileBytes(e.path().string());
    }
    return out;
}

}  // namespace reliability
