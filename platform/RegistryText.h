#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/RegistryValue.h"

namespace ordelin::platform {

// Key and value names compare as Windows compares them, ignoring ASCII letter case.
bool RegNamesEqual(std::string_view a, std::string_view b);

// One key: its full path from the root ("HKEY_CURRENT_USER\Software\...") and its values in the
// order they were first stored. The empty name is the key's default value.
struct TRegKey {
    std::string Path;
    std::vector<std::pair<std::string, TRegValue>> Values;

    const TRegValue* Find(std::string_view name) const;
    void Set(const std::string& name, const TRegValue& value);
    bool Erase(std::string_view name);
};

// The keys of a .reg text, in file order.
struct TRegDocument {
    std::vector<TRegKey> Keys;

    TRegKey* FindKey(std::string_view path);
    const TRegKey* FindKey(std::string_view path) const;
    // A key exists when it was stored itself or has a stored subkey, as in the registry.
    bool KeyExists(std::string_view path) const;
    // The key of that path, appended when missing; the reference lasts until the next AddKey.
    TRegKey& AddKey(const std::string& path);
};

// Reads the text form of a Windows .reg file (UTF-8, with or without a byte order mark, or
// UTF-16LE with its mark). nullopt when the text has no .reg header: the caller treats that as
// a damaged file. Lines that cannot be understood are skipped, and so are deletion entries.
std::optional<TRegDocument> ParseRegText(std::string_view text);

// Writes the document as a "Windows Registry Editor Version 5.00" text, UTF-8, one line a value.
std::string FormatRegText(const TRegDocument& document);

}  // namespace ordelin::platform
