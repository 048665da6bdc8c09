/*
 * Keeps typed per-user settings in one of two stores chosen at compile time. The typed readers and
 * writers convert between C++ values and TRegValue and go through ReadValue and WriteValue, which
 * each store implements for itself. OpenKey has to succeed before values can be read or written,
 * and CloseKey resets the state it set. On Windows that state includes a live key handle;
 * elsewhere it is only a path, and the value methods load the settings file anew, changing it by
 * load, edit and save.
 */
#include "platform/SettingsRegistry.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "platform/WideText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/RegistryFile.h"
#endif

namespace ordelin::platform {
namespace {

// Key paths relative to the root, without leading or trailing '\'. nullopt for an empty part
// ("a\\b") or a control character, which neither store can hold.
std::optional<std::string> NormalizeKey(std::string_view key) {
    // Trimming turns "\Software\X\" into "Software\X"; a key made only of separators becomes the
    // empty path, which stands for the root.
    while (!key.empty() && key.front() == '\\') {
        key.remove_prefix(1);
    }
    while (!key.empty() && key.back() == '\\') {
        key.remove_suffix(1);
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        // key[i + 1] stays in range because the trimmed key cannot end in '\'. The unsigned cast
        // keeps UTF-8 bytes from 0x80 up, negative where char is signed, from counting as control
        // characters.
        if (static_cast<unsigned char>(key[i]) < 0x20 || (key[i] == '\\' && key[i + 1] == '\\')) {
            return std::nullopt;
        }
    }
    return std::string(key);
}

// Applied by WriteValue only, so reads and deletes do not check the name. An empty name passes.
bool IsStorableName(std::string_view name) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void FailGet(const std::string& name) {
    throw ERegistryException("Failed to get data for '" + name + "'");
}

[[noreturn]] void FailSet(const std::string& name) {
    throw ERegistryException("Failed to set data for '" + name + "'");
}

// Works by value, not by memory layout, so the host's byte order does not matter: 0x01020304 with
// 4 bytes gives 04 03 02 01. At most 8 bytes may be asked for, since a wider shift is undefined.
std::vector<std::uint8_t> LittleEndian(std::uint64_t value, int bytes) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return out;
}

}  // namespace

// Copying is deleted in the class, so no second object can close the same handle.
TSettingsRegistry::~TSettingsRegistry() { CloseKey(); }

std::int32_t TSettingsRegistry::ReadInteger(const std::string& name) const {
    const auto value = ReadValue(name);
    if (!value) {
        FailGet(name);
    }
    if (value->Type != rdInteger) {
        throw ERegistryException("Invalid data type for '" + name + "'");
    }
    if (value->Data.size() != 4) {
        FailGet(name);
    }
    // FE FF FF FF gives 0xFFFFFFFE, returned as -2. The top byte is widened to unsigned first
    // because 0x80 or more shifted by 24 would overflow int.
    const std::uint32_t v = value->Data[0] | (value->Data[1] << 8) | (value->Data[2] << 16) |
                            (static_cast<std::uint32_t>(value->Data[3]) << 24);
    return static_cast<std::int32_t>(v);
}

bool TSettingsRegistry::ValueExists(const std::string& name) const { return ReadValue(name).has_value(); }

void TSettingsRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    WriteValue(name, TRegValue{rdInteger, LittleEndian(static_cast<std::uint32_t>(value), 4)});
}

void TSettingsRegistry::WriteString(const std::string& name, const std::string& value) {
    WriteValue(name, TRegValue{rdString, std::vector<std::uint8_t>(value.begin(), value.end())});
}

void TSettingsRegistry::WriteBinaryData(const std::string& name, const std::vector<std::uint8_t>& data) {
    WriteValue(name, TRegValue{rdBinary, data});
}

void TSettingsRegistry::WriteQWord(const std::string& name, std::uint64_t value) {
    WriteValue(name, TRegValue{rdQWord, LittleEndian(value, 8)});
}

#ifdef _WIN32

namespace {

HKEY AsKey(void* key) { return static_cast<HKEY>(key); }

}  // namespace

bool TSettingsRegistry::OpenKey(const std::string& key, bool canCreate) {
    // Done before the path is checked, so each failure below leaves no key open rather than the
    // former one.
    CloseKey();
    const auto path = NormalizeKey(key);
    if (!path) {
        return false;
    }
    const std::wstring wide = ToWide(*path);
    HKEY opened = nullptr;
    LONG rc;
    if (canCreate) {
        DWORD disposition = 0;
        // Also opens a key that already exists, so the disposition needs no look.
        rc = RegCreateKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             nullptr, &opened, &disposition);
    } else {
        rc = RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_ALL_ACCESS, &opened);
    }
    if (rc != ERROR_SUCCESS) {
        return false;
    }
    FCurrentKey = opened;
    FCurrentPath = *path;
    FHasKey = true;
    return true;
}

void TSettingsRegistry::CloseKey() {
    if (FCurrentKey != nullptr) {
        RegCloseKey(AsKey(FCurrentKey));
    }
    FCurrentKey = nullptr;
    FCurrentPath.clear();
    FHasKey = false;
}

bool TSettingsRegistry::KeyExists(const std::string& key) const {
    const auto path = NormalizeKey(key);
    if (!path) {
        return false;
    }
    HKEY probe = nullptr;
    // Asks for read access only, so a key can exist here and still be refused by OpenKey, which
    // wants full access.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ToWide(*path).c_str(), 0, KEY_READ, &probe) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(probe);
    return true;
}

std::optional<TRegValue> TSettingsRegistry::ReadValue(const std::string& name) const {
    if (!FHasKey) {
        return std::nullopt;
    }
    const std::wstring wname = ToWide(name);
    DWORD type = 0;
    DWORD size = 0;
    std::vector<std::uint8_t> data;
    // Without a buffer this call only reports the size; the value may still change before the next
    // call fetches it.
    LONG rc = RegQueryValueExW(AsKey(FCurrentKey), wname.c_str(), nullptr, &type, nullptr, &size);
    // Goes round again while the value outgrows the buffer: ERROR_MORE_DATA leaves the new size in
    // size for the next resize.
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
        data.resize(size);
        rc = RegQueryValueExW(AsKey(FCurrentKey), wname.c_str(), nullptr, &type, data.empty() ? nullptr : data.data(),
                              &size);
        if (rc == ERROR_SUCCESS) {
            data.resize(size);
            break;
        }
    }
    if (rc != ERROR_SUCCESS) {
        return std::nullopt;
    }
    if (type == REG_SZ) {
        std::wstring text(data.size() / sizeof(wchar_t), L'\0');
        std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
        // The registry does not guarantee a terminator and may hold several, so trailing NULs are
        // stripped until none is left.
        while (!text.empty() && text.back() == L'\0') {
            text.pop_back();
        }
        const std::string utf8 = FromWide(text);
        return TRegValue{rdString, std::vector<std::uint8_t>(utf8.begin(), utf8.end())};
    }
    // Other types keep their stored bytes, so REG_EXPAND_SZ text stays UTF-16. The enum's fixed
    // underlying type lets unlisted type numbers survive the cast.
    return TRegValue{static_cast<TRegDataType>(type), std::move(data)};
}

void TSettingsRegistry::WriteValue(const std::string& name, const TRegValue& value) {
    if (!FHasKey || !IsStorableName(name)) {
        FailSet(name);
    }
    const std::wstring wname = ToWide(name);
    std::vector<std::uint8_t> bytes = value.Data;
    if (value.Type == rdString) {
        // The stored size of a REG_SZ must count its terminator: "AB" becomes three UTF-16 units,
        // 6 bytes. ReadValue strips it again.
        const std::wstring text = ToWide(std::string(value.Data.begin(), value.Data.end())) + L'\0';
        bytes.resize(text.size() * sizeof(wchar_t));
        std::memcpy(bytes.data(), text.data(), bytes.size());
    }
    const LONG rc = RegSetValueExW(AsKey(FCurrentKey), wname.c_str(), 0, static_cast<DWORD>(value.Type),
                                   bytes.empty() ? nullptr : bytes.data(), static_cast<DWORD>(bytes.size()));
    if (rc != ERROR_SUCCESS) {
        FailSet(name);
    }
}

bool TSettingsRegistry::DeleteValue(const std::string& name) {
    return FHasKey && RegDeleteValueW(AsKey(FCurrentKey), ToWide(name).c_str()) == ERROR_SUCCESS;
}

#else

namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

std::string FullPath(const std::string& relative) {
    return relative.empty() ? std::string(kRoot) : std::string(kRoot) + "\\" + relative;
}

}  // namespace

bool TSettingsRegistry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    const auto path = NormalizeKey(key);
    const auto file = SettingsFilePath();
    if (!path || !file) {
        return false;
    }
    const std::string full = FullPath(*path);
    TRegFileLoad load = LoadRegFile(*file);
    // The root counts as existing even without a file. For other keys a state other than Loaded
    // means the key is absent.
    const bool exists = path->empty() || (load.State == TRegFileState::Loaded && load.Document.KeyExists(full));
    if (!exists) {
        // Creating writes the key at once, as the registry does; a file we cannot read is
        // never replaced.
        if (!canCreate || load.State == TRegFileState::Unreadable) {
            return false;
        }
        load.Document.AddKey(full);
        // The key becomes the open one only after the save, so a failed save leaves the object
        // closed.
        if (!SaveRegFile(*file, load.Document)) {
            return false;
        }
    }
    FCurrentPath = *path;
    FHasKey = true;
    return true;
}

void TSettingsRegistry::CloseKey() {
    FCurrentPath.clear();
    FHasKey = false;
}

bool TSettingsRegistry::KeyExists(const std::string& key) const {
    const auto path = NormalizeKey(key);
    const auto file = SettingsFilePath();
    if (!path || !file) {
        return false;
    }
    if (path->empty()) {
        return true;
    }
    const TRegFileLoad load = LoadRegFile(*file);
    return load.State == TRegFileState::Loaded && load.Document.KeyExists(FullPath(*path));
}

std::optional<TRegValue> TSettingsRegistry::ReadValue(const std::string& name) const {
    const auto file = SettingsFilePath();
    if (!FHasKey || !file) {
        return std::nullopt;
    }
    const TRegFileLoad load = LoadRegFile(*file);
    // The open key is only a path here and is looked up on each read; if it has gone from the file
    // since OpenKey, its values read as missing.
    const TRegKey* key = load.State == TRegFileState::Loaded ? load.Document.FindKey(FullPath(FCurrentPath)) : nullptr;
    const TRegValue* value = key != nullptr ? key->Find(name) : nullptr;
    if (value == nullptr) {
        return std::nullopt;
    }
    // Returned as a copy because the loaded document is destroyed on return.
    return *value;
}

void TSettingsRegistry::WriteValue(const std::string& name, const TRegValue& value) {
    const auto file = SettingsFilePath();
    if (!FHasKey || !file || !IsStorableName(name)) {
        FailSet(name);
    }
    TRegFileLoad load = LoadRegFile(*file);
    // Saving replaces the whole file, so going on from an unreadable one would lose the keys and
    // values it holds.
    if (load.State == TRegFileState::Unreadable) {
        FailSet(name);
    }
    // AddKey rather than FindKey, because the key may be absent: the root opens without a file,
    // and another process may have removed the key since OpenKey.
    load.Document.AddKey(FullPath(FCurrentPath)).Set(name, value);
    if (!SaveRegFile(*file, load.Document)) {
        FailSet(name);
    }
}

bool TSettingsRegistry::DeleteValue(const std::string& name) {
    const auto file = SettingsFilePath();
    if (!FHasKey || !file) {
        return false;
    }
    TRegFileLoad load = LoadRegFile(*file);
    TRegKey* key = load.State == TRegFileState::Loaded ? load.Document.FindKey(FullPath(FCurrentPath)) : nullptr;
    // The file is rewritten only when Erase reports a removal, and the result is true only if that
    // save succeeds too.
    return key != nullptr && key->Erase(name) && SaveRegFile(*file, load.Document);
}

#endif

}  // namespace ordelin::platform
