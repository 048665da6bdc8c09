/*
 * Keeps one scratch folder per process behind g_root: the first ScratchRoot call makes it, later
 * calls return the same path whatever target they pass, and an exit handler deletes it. A finding
 * ends in abort, which runs no exit handlers, so a failing run leaves its folder on disk.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>

#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzzing {

namespace {
std::string g_root;
void RemoveRoot() {
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
}
}  // namespace

const std::string& ScratchRoot(const char* target) {
    if (g_root.empty()) {
        std::string pattern =
            (fs::temp_directory_path() / (std::string("ordelin-fuzz-") + target + "-XXXXXX")).string();
        // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) Finding("cannot make a scratch folder");
        g_root = pattern;
        std::atexit(RemoveRoot);
    }
    return g_root;
}

void ResetFolder(const std::string& Folder) {
    std::error_code ec;
    fs::remove_all(Folder, ec);
    fs::create_directories(Folder);
}

std::string FirstPathOutside(const std::string& Root, std::initializer_list<std::string> Subtrees,
                             std::initializer_list<std::string> Exact) {
    for (auto it = fs::recursive_directory_iterator(Root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), Root).generic_string();
        bool allowed = false;
        for (const std::string& e : Exact) allowed = allowed || rel == e;
        // The added slash keeps siblings out: with the subtree "db", the path "db/x" is allowed
        // but "db2" is not.
        for (const std::string& s : Subtrees) allowed = allowed || rel == s || rel.rfind(s + "/", 0) == 0;
        if (!allowed) return rel;
    }
    return {};
}

void Finding(const std::string& What) {
    std::fprintf(stderr, "\n== property broken: %s\n", What.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzzing
