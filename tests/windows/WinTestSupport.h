#pragma once
// Helpers for the Windows-only tests: UTF-8 and wide text, a scratch folder per test, another
// program's handle on a file, and a registry key of the tests' own, all through the Win32 API itself.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h renames ReplaceFile to ReplaceFileA, which would miss TZLBArchive::ReplaceFile.
#undef ReplaceFile

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wintest {

inline std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

inline std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A UTF-8 path as std::filesystem takes it; a narrow string would be read in the ANSI code page.
inline std::filesystem::path FsPath(const std::string& utf8) { return std::filesystem::path(Wide(utf8)); }

inline std::string ReadBytes(const std::string& utf8) {
    std::ifstream in(FsPath(utf8), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& utf8, const std::string& bytes) {
    std::ofstream out(FsPath(utf8), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The user's temporary folder as the system reports it, ending in a backslash.
inline std::string SystemTempFolder() {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return Utf8(std::wstring(buffer, n));
}

// Names in a folder, in the order the system lists them.
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(FsPath(folder), ec))
        out.push_back(Utf8(e.path().filename().wstring()));
    return out;
}

// A fresh folder under the user's temporary folder, with backslashes and a Russian name, removed at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag) {
        static int made = 0;
        FPath = SystemTempFolder() + "ordelin-win-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++made) + "\\Задачи";
        std::filesystem::remove_all(FsPath(FPath));
        std::filesystem::create_directories(FsPath(FPath));
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(FsPath(FPath).parent_path(), ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, without a trailing backslash.
    const std::string& Path() const { return FPath; }
    std::string operator/(const std::string& rel) const { return FPath + "\\" + rel; }

private:
    std::string FPath;
};

// Enters a folder for the life of the object; the folder before is entered again at the end.
class InFolder {
public:
    explicit InFolder(const std::string& utf8) {
        GetCurrentDirectoryW(MAX_PATH + 1, FSaved);
        FEntered = SetCurrentDirectoryW(Wide(utf8).c_str()) != 0;
    }
    ~InFolder() { SetCurrentDirectoryW(FSaved); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    bool Entered() const { return FEntered; }

private:
    wchar_t FSaved[MAX_PATH + 1] = {};
    bool FEntered = false;
};

// Another program's handle on a file: the access and sharing it asks for, and what the system said.
class OtherHandle {
public:
    OtherHandle(const std::string& path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
        FHandle = CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        FError = FHandle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    ~OtherHandle() { Release(); }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;

    bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }
    DWORD Error() const { return FError; }
    void Release() {
        if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE FHandle = INVALID_HANDLE_VALUE;
    DWORD FError = ERROR_SUCCESS;
};

// Whether another program could open the file now with this access and sharing; the error otherwise.
inline DWORD TryOpen(const std::string& path, DWORD access, DWORD share) {
    OtherHandle h(path, access, share);
    return h.Error();
}

// A raw registry value as RegQueryValueExW gives it.
struct RawValue {
    DWORD Type = REG_NONE;
    std::vector<std::uint8_t> Data;
};

// A key of the tests' own under HKEY_CURRENT_USER, so that a run never touches the program's real
// setting; it is deleted with everything below it at the end.
class TestKey {
public:
    TestKey() {
        static int made = 0;
        FPath = "Software\\Morlenk Soft\\Ordelin tests " + std::to_string(GetCurrentProcessId()) + " " +
                std::to_string(++made);
        Delete();
    }
    ~TestKey() { Delete(); }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    const std::string& Path() const { return FPath; }

    bool Exists() const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(FPath).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    void Delete() const { RegDeleteTreeW(HKEY_CURRENT_USER, Wide(FPath).c_str()); }

    // Writes a value of any type and bytes, creating the key; false when the registry refused.
    bool Put(const std::string& name, DWORD type, const std::vector<std::uint8_t>& data) const {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, Wide(FPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const LONG rc = RegSetValueExW(key, Wide(name).c_str(), 0, type, data.empty() ? nullptr : data.data(),
                                       static_cast<DWORD>(data.size()));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }
    bool PutText(const std::string& name, const std::string& utf8) const {
        std::wstring text = Wide(utf8);
        text.push_back(L'\0');
        const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
        return Put(name, REG_SZ, std::vector<std::uint8_t>(p, p + text.size() * sizeof(wchar_t)));
    }

    // The value as stored, or nothing when the key or the value is missing.
    std::optional<RawValue> Get(const std::string& name) const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(FPath).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        RawValue value;
        DWORD size = 0;
        LONG rc = RegQueryValueExW(key, Wide(name).c_str(), nullptr, &value.Type, nullptr, &size);
        if (rc == ERROR_SUCCESS) {
            value.Data.resize(size);
            rc = RegQueryValueExW(key, Wide(name).c_str(), nullptr, &value.Type,
                                  value.Data.empty() ? nullptr : value.Data.data(), &size);
            value.Data.resize(size);
        }
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS) return std::nullopt;
        return value;
    }

private:
    std::string FPath;
};

inline std::vector<std::uint8_t> LittleEndian(std::uint64_t v, int bytes) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

}  // namespace wintest

#endif  // _WIN32
