#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/RegistryException.h"
#include "platform/RegistryValue.h"

namespace ordelin::platform {

// Where the program keeps its window style.
inline constexpr const char* kOrdelinSettingsKey = "Software\\Morlenk Soft\\Ordelin";
inline constexpr const char* kOfficeXPStyleValue = "Office XP Style";

// Per-user registry accessor rooted at the current user, with full access. It holds at most one
// open key. Key paths are relative to the root, with '\' between parts; key and value names are
// matched without regard to ASCII letter case, as Windows does.
//
// Windows: the registry under HKEY_CURRENT_USER. Elsewhere: the text of a Windows .reg file in
// $XDG_CONFIG_HOME/Morlenk Soft/Ordelin.reg ($XDG_CONFIG_HOME defaults to ~/.config), read afresh
// by every call and replaced atomically by every write; a damaged file reads as holding no key.
class TSettingsRegistry {
public:
    TSettingsRegistry() = default;
    ~TSettingsRegistry();
    TSettingsRegistry(const TSettingsRegistry&) = delete;
    TSettingsRegistry& operator=(const TSettingsRegistry&) = delete;

    // Closes the key held before, then opens `key`; when it is missing and `canCreate` is set,
    // creates it (with any missing parents). Returns false, with no key open, when the key is
    // missing and may not be created, or cannot be opened or created.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey();
    bool HasCurrentKey() const { return FHasKey; }
    // The open key's path as given to OpenKey, without leading or trailing '\'.
    const std::string& CurrentPath() const { return FCurrentPath; }

    // Whether `key` exists; does not touch the open key.
    bool KeyExists(const std::string& key) const;

    // Reads of the open key. ReadValue gives nullopt when no key is open or the value is missing.
    bool ValueExists(const std::string& name) const;
    std::optional<TRegValue> ReadValue(const std::string& name) const;
    // A REG_DWORD of exactly 4 bytes. Throws ERegistryException when no key is open, the value is
    // missing, its type is not REG_DWORD or its size is not 4.
    std::int32_t ReadInteger(const std::string& name) const;

    // Writes to the open key; each throws ERegistryException("Failed to set data for '<name>'")
    // when no key is open or the write fails.
    void WriteInteger(const std::string& name, std::int32_t value);
    void WriteString(const std::string& name, const std::string& value);
    void WriteBinaryData(const std::string& name, const std::vector<std::uint8_t>& data);
    void WriteQWord(const std::string& name, std::uint64_t value);
    // Stores any type and data as given (a REG_DWORD of a size other than 4, for instance).
    void WriteValue(const std::string& name, const TRegValue& value);

    // Removes a value of the open key; false when there was none or the removal failed.
    bool DeleteValue(const std::string& name);

private:
    bool FHasKey = false;
    std::string FCurrentPath;
#ifdef _WIN32
    void* FCurrentKey = nullptr;  // HKEY
#endif
};

}  // namespace ordelin::platform
