// Working out this computer's short id.
#include "platform/ComputerId.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

namespace ordelin::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t IdLength = 6;
constexpr const char* Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// Where a random id is kept for a computer whose system gives none.
std::optional<fs::path> StateFolder() {
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) return fs::path(local) / "Ordelin";
#else
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state && fs::path(state).is_absolute())
        return fs::path(state) / "ordelin";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "ordelin";
#endif
    return std::nullopt;
}

std::string SystemMachineId() {
#ifdef _WIN32
    return {};
#else
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string id = FirstLine(file);
        if (id.size() >= 16) return id;
    }
    return {};
#endif
}

std::string KeptRandomId() {
    const auto folder = StateFolder();
    if (!folder) return {};
    const fs::path file = *folder / "computer-id";
    std::string id = FirstLine(file);
    if (id.size() >= 16) return id;
    std::random_device random;
    static constexpr const char* Hex = "0123456789abcdef";
    id.clear();
    for (int i = 0; i < 32; ++i) id += Hex[random() % 16];
    std::error_code ignored;
    fs::create_directories(*folder, ignored);
    std::ofstream(file) << id << '\n';
    // Another process may have written its own meanwhile: the file's is the one that stays.
    const std::string kept = FirstLine(file);
    return kept.size() >= 16 ? kept : id;
}

}  // namespace

std::string ComputerIdFrom(std::string_view source) {
    // FNV-1a: stable across builds and systems; the id shows nothing of the source.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : std::string_view("ordelin computer "))
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    for (const char c : source) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    std::string id;
    for (std::size_t i = 0; i < IdLength; ++i) {
        id += Alphabet[hash & 31u];
        hash >>= 5;
    }
    return id;
}

bool IsComputerId(std::string_view text) {
    if (text.size() != IdLength) return false;
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'))) return false;
    return true;
}

std::string ComputerId() {
    static const std::string id = [] {
        std::string source = SystemMachineId();
        if (source.empty()) source = KeptRandomId();
        // Nowhere to keep one: the id of this run at least keeps its own names apart.
        if (source.empty()) source = std::to_string(std::random_device()());
        return ComputerIdFrom(source);
    }();
    return id;
}

}  // namespace ordelin::platform
