#pragma once

#include <filesystem>
#include <optional>

#include "platform/RegistryText.h"

#ifndef _WIN32

namespace ordelin::platform {

// Where the per-user registry text lives away from Windows: $XDG_CONFIG_HOME (when set to an
// absolute path, else ~/.config) + "/Morlenk Soft/Ordelin.reg". nullopt when there is no home.
std::optional<std::filesystem::path> SettingsFilePath();

enum class TRegFileState {
    Missing,     // no file yet: no keys
    Loaded,      // read and understood
    Damaged,     // read but not a .reg text: no keys, and a write replaces it
    Unreadable,  // exists but cannot be read: no keys, and writes are refused so it is not lost
};

struct TRegFileLoad {
    TRegFileState State = TRegFileState::Missing;
    TRegDocument Document;
};

TRegFileLoad LoadRegFile(const std::filesystem::path& file);

// Replaces the file with the document's text, or leaves it as it was: the text goes to a
// temporary file in the same folder, which is synced and then renamed over the old one, and the
// folder is synced. A symbolic link is followed, so the file it points at is the one replaced.
// Creates missing folders. false on any failure.
bool SaveRegFile(const std::filesystem::path& file, const TRegDocument& document);

}  // namespace ordelin::platform

#endif
