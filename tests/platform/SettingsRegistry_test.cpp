/*
 * Checks the settings accessor, which offers registry-style keys and values on top of a text file
 * below $XDG_CONFIG_HOME, outside Windows. A key has to be open before values can be read or
 * written, and a write goes to the file at once, so the tests check it through a second accessor
 * or in the file's text. The fixture points the variable at a scratch folder and puts it back
 * later. Further tests plant foreign or damaged files and block the folder to see which errors are
 * thrown and what stays stored.
 */
#include "platform/SettingsRegistry.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include "platform/RegistryFile.h"
#include "platform/RegistryText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/ScratchFolderTest.h"

namespace ordelin::platform {
namespace {

namespace fs = std::filesystem;

const std::string kKey = kOrdelinSettingsKey;
const std::string kValue = kOfficeXPStyleValue;
const std::string kHead = "Windows Registry Editor Version 5.00\n\n";
// The file spells the path with its root, while the accessor is given keys without it and works
// below HKEY_CURRENT_USER.
const std::string kSection = "[HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin]\n";

// Remembers an environment variable when constructed and restores it when destroyed, so a test
// that ends early through an ASSERT still leaves the environment as it was.
class SavedEnv {
public:
    explicit SavedEnv(const char* name) : FName(name) {
        if (const char* v = std::getenv(name)) {
            // The text is copied, as a later setenv may overwrite what getenv pointed to.
            FValue = v;
        }
    }
    ~SavedEnv() {
        // An empty optional means the variable was unset, which differs from being set to an empty
        // text, so it is removed again and not set to "".
        if (FValue) {
            setenv(FName, FValue->c_str(), 1);
        } else {
            unsetenv(FName);
        }
    }
    // A copy would restore the variable a second time, at a moment when a test may have set it
    // anew.
    SavedEnv(const SavedEnv&) = delete;
    SavedEnv& operator=(const SavedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* FName;
    std::optional<std::string> FValue;
};

// Each test gets its own empty $XDG_CONFIG_HOME.
class SettingsRegistryTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // Has to come before a test creates an accessor, since the location of the file is taken
        // from this variable.
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        FFile = root / "Morlenk Soft" / "Ordelin.reg";
    }
    void TearDown() override {
        // A test may leave the folder read-only.
        std::error_code ec;
        // Without write permission on the folder its entries could not be deleted, so the rights
        // return before the base's TearDown. The error code absorbs the usual case of a test that
        // never made the folder.
        fs::permissions(root / "Morlenk Soft", fs::perms::owner_all, ec);
        ScratchFolderTest::TearDown();
    }

    void WriteFile(const std::string& text) const {
        fs::create_directories(FFile.parent_path());
        std::ofstream(FFile, std::ios::binary) << text;
    }
    std::string ReadFile() const {
        std::ifstream in(FFile, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // What a fresh accessor reads, as the program does at start.
    std::optional<std::int32_t> ReadStyle() const {
        // An empty result stands both for a key that does not open and for a value that
        // ReadInteger refuses; tests that need to tell these apart use the accessor directly.
        TSettingsRegistry reg;
        if (!reg.OpenKey(kKey, false)) {
            return std::nullopt;
        }
        try {
            return reg.ReadInteger(kValue);
        } catch (const ERegistryException&) {
            return std::nullopt;
        }
    }

    // Initialised with the fixture object, so it sees the variable before SetUp changes it, and is
    // destroyed only after TearDown.
    SavedEnv FSavedXdg{"XDG_CONFIG_HOME"};
    fs::path FFile;
};

TEST_F(SettingsRegistryTest, MissingKeyOpensNothingAndCreatesNothing) {
    TSettingsRegistry reg;
    EXPECT_FALSE(reg.OpenKey(kKey, false));
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_THROW(reg.ReadInteger(kValue), ERegistryException);
    EXPECT_FALSE(reg.ValueExists(kValue));
    EXPECT_FALSE(reg.KeyExists(kKey));
    EXPECT_FALSE(fs::exists(FFile));
    // Looking for a key must not even leave an empty folder behind.
    EXPECT_FALSE(fs::exists(FFile.parent_path()));
}

TEST_F(SettingsRegistryTest, CreatingAKeyStoresItWithItsParents) {
    TSettingsRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_TRUE(reg.HasCurrentKey());
    EXPECT_EQ(reg.CurrentPath(), kKey);
    reg.CloseKey();
    EXPECT_FALSE(reg.HasCurrentKey());
    // Opening one deep key makes its parents exist as well. Separators at either end and letter
    // case do not matter.
    for (const char* key : {"Software\\Morlenk Soft\\Ordelin", "Software\\Morlenk Soft", "Software",
                            "\\Software\\Morlenk Soft\\Ordelin\\", "SOFTWARE\\morlenk soft\\ordelin"}) {
        EXPECT_TRUE(reg.KeyExists(key)) << key;
        TSettingsRegistry other;
        // A separate accessor can know the key only from the file, which shows that creating it
        // was stored without any value being written.
        EXPECT_TRUE(other.OpenKey(key, false)) << key;
    }
    // These stop inside a part, start below the top, go deeper than what is stored, or have an
    // empty part between two separators.
    for (const char* key :
         {"Software\\Morlenk", "Soft", "Software\\Morlenk Soft\\Ordelin\\Sub", "Software\\\\Morlenk Soft"}) {
        EXPECT_FALSE(reg.KeyExists(key)) << key;
    }
    EXPECT_TRUE(ParseRegText(ReadFile()).has_value()) << ReadFile();
}

TEST_F(SettingsRegistryTest, NumbersWrittenAreReadBack) {
    // The last number is the smallest 32-bit integer. With -1 and 0x7FFFFFFF it shows that all
    // four bytes survive and the sign is kept.
    for (const std::int32_t value : {0, 1, 7, -1, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000)}) {
        TSettingsRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger(kValue, value);
        reg.CloseKey();
        EXPECT_EQ(ReadStyle(), value);
        // Reads the stored form through another accessor, because a number that merely reads back
        // right says nothing about the type and length in the file.
        const auto raw = [&] {
            TSettingsRegistry r;
            r.OpenKey(kKey, false);
            return r.ReadValue(kValue);
        }();
        ASSERT_TRUE(raw.has_value());
        EXPECT_EQ(raw->Type, rdInteger);
        EXPECT_EQ(raw->Data.size(), 4u);
    }
}

struct StoredCase {
    const char* name;
    std::string line;  // the value's line in the file; empty: no such value
    std::optional<std::int32_t> expected;
};

// The fixture already derives from a test class, so the parameter comes in through the interface
// alone; TestWithParam would bring a second test base.
class SettingsRegistryRead : public SettingsRegistryTest, public testing::WithParamInterface<StoredCase> {};

// Values as another program or an older version may have left them.
TEST_P(SettingsRegistryRead, ReadsOnlyAFourByteDword) {
    // The second value keeps the key filled when the row's line is empty, so Missing tests an
    // absent value and not an absent key. A reader that took the wrong value would return 9.
    WriteFile(kHead + kSection + GetParam().line + "\"Other\"=dword:00000009\n");
    EXPECT_EQ(ReadStyle(), GetParam().expected);
}

// Content alone does not count: the binary bytes 01,00,00,00 would make 1 but have the wrong type.
// The hex(4) rows have the right type with two and eight bytes, and they are neither widened nor
// cut.
INSTANTIATE_TEST_SUITE_P(
    Stored, SettingsRegistryRead,
    testing::Values(StoredCase{"DwordZero", "\"Office XP Style\"=dword:00000000\n", 0},
                    StoredCase{"DwordOne", "\"Office XP Style\"=dword:00000001\n", 1},
                    StoredCase{"DwordSeven", "\"Office XP Style\"=dword:00000007\n", 7},
                    StoredCase{"NameInOtherCase", "\"OFFICE XP STYLE\"=dword:00000001\n", 1},
                    StoredCase{"Missing", "", std::nullopt},
                    StoredCase{"StringOne", "\"Office XP Style\"=\"1\"\n", std::nullopt},
                    StoredCase{"BinaryFourBytes", "\"Office XP Style\"=hex:01,00,00,00\n", std::nullopt},
                    StoredCase{"QWordOne", "\"Office XP Style\"=hex(b):01,00,00,00,00,00,00,00\n", std::nullopt},
                    StoredCase{"DwordTwoBytes", "\"Office XP Style\"=hex(4):01,00\n", std::nullopt},
                    StoredCase{"DwordEightBytes", "\"Office XP Style\"=hex(4):01,00,00,00,00,00,00,00\n", std::nullopt},
                    StoredCase{"BigEndianDword", "\"Office XP Style\"=hex(5):00,00,00,01\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsRegistryTest, FailedReadsSayWhy) {
    TSettingsRegistry reg;
    const auto messageOf = [&](const std::string& name) -> std::string {
        try {
            reg.ReadInteger(name);
        } catch (const ERegistryException& e) {
            return e.what();
        }
        return "no exception";
    };
    // With no key open the message is the same as for a value that is absent from an open key.
    EXPECT_EQ(messageOf(kValue), "Failed to get data for 'Office XP Style'");
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_EQ(messageOf(kValue), "Failed to get data for 'Office XP Style'");
    reg.WriteString(kValue, "1");
    EXPECT_EQ(messageOf(kValue), "Invalid data type for 'Office XP Style'");
    // Five bytes of the right type get past the type check and fail on the length, so the message
    // is the one for missing data.
    reg.WriteValue(kValue, {rdInteger, {1, 0, 0, 0, 0}});
    EXPECT_EQ(messageOf(kValue), "Failed to get data for 'Office XP Style'");
}

// The start-up repair: a value that does not read is replaced by the number 0.
TEST_F(SettingsRegistryTest, WrongTypesAreReplacedByANumber) {
    const std::vector<std::function<void(TSettingsRegistry&)>> writers = {
        [](TSettingsRegistry& r) { r.WriteString(kValue, "1"); },
        [](TSettingsRegistry& r) {
            r.WriteBinaryData(kValue, {1, 0, 0, 0});
        },
        [](TSettingsRegistry& r) { r.WriteQWord(kValue, 1); },
    };
    for (const auto& write : writers) {
        TSettingsRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        write(reg);
        EXPECT_TRUE(reg.ValueExists(kValue));
        EXPECT_THROW(reg.ReadInteger(kValue), ERegistryException);
        // Writing must replace the type together with the data. The number alone would not prove
        // it, so the raw value is compared afterwards.
        reg.WriteInteger(kValue, 0);
        EXPECT_EQ(reg.ReadInteger(kValue), 0);
        EXPECT_EQ(reg.ReadValue(kValue), (TRegValue{rdInteger, {0, 0, 0, 0}}));
    }
}

TEST_F(SettingsRegistryTest, RawSettersKeepTypeAndData) {
    TSettingsRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString("S", "Стиль \"Office XP\"\\");
    reg.WriteBinaryData("B", {0x00, 0xFF, 0x10});
    reg.WriteQWord("Q", 0x0102030405060708ULL);
    reg.CloseKey();

    TSettingsRegistry fresh;
    ASSERT_TRUE(fresh.OpenKey(kKey, false));
    const std::string text = "Стиль \"Office XP\"\\";
    // Strings are stored as UTF-8 bytes without a terminator; quotes and the final backslash must
    // survive the escaping in the file.
    EXPECT_EQ(fresh.ReadValue("S"), (TRegValue{rdString, {text.begin(), text.end()}}));
    EXPECT_EQ(fresh.ReadValue("B"), (TRegValue{rdBinary, {0x00, 0xFF, 0x10}}));
    // Asked for as q although it was written as Q, since value names ignore case. The bytes come
    // lowest first, so 0x0102030405060708 starts with 8.
    EXPECT_EQ(fresh.ReadValue("q"), (TRegValue{rdQWord, {8, 7, 6, 5, 4, 3, 2, 1}}));
    EXPECT_TRUE(fresh.DeleteValue("B"));
    // The second call finds nothing to remove and reports that with false, without throwing.
    EXPECT_FALSE(fresh.DeleteValue("B"));
    EXPECT_FALSE(fresh.ValueExists("B"));
    EXPECT_TRUE(fresh.ValueExists("S"));
}

TEST_F(SettingsRegistryTest, OpeningAKeyClosesTheOneBefore) {
    TSettingsRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\A", true));
    ASSERT_TRUE(reg.OpenKey("Software\\B", true));
    reg.WriteInteger(kValue, 5);
    // A failed open still closes Software\B. If B stayed open, the next write would land in a key
    // the caller believes it has left.
    EXPECT_FALSE(reg.OpenKey("Software\\Missing", false));
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_THROW(reg.WriteInteger(kValue, 1), ERegistryException);
    EXPECT_FALSE(reg.ValueExists(kValue));

    ASSERT_TRUE(reg.OpenKey("Software\\A", false));
    // The 5 was written after B was opened, so it must not show up in A.
    EXPECT_FALSE(reg.ValueExists(kValue));
    ASSERT_TRUE(reg.OpenKey("Software\\B", false));
    EXPECT_EQ(reg.ReadInteger(kValue), 5);
}

TEST_F(SettingsRegistryTest, WritingKeepsEverythingElse) {
    // Holds what a careless rewrite could lose: the same key under another root, a default value,
    // escaped quotes and backslashes, types the accessor has no setter for, wrapped hex data and a
    // subkey.
    const std::string before = kHead +
                               "; kept by someone else\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Morlenk Soft\\Ordelin]\n"
                               "\"Office XP Style\"=dword:00000001\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Morlenk Soft]\n"
                               "@=\"maker\"\n\n" +
                               kSection +
                               "\"Path\"=\"C:\\\\Program Files\\\\\\\"Ordelin\\\"\"\n"
                               "\"Office XP Style\"=dword:00000007\n"
                               "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n"
                               "\"Multi\"=hex(7):61,00,00,00,00,00\n"
                               "\"Big\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
                               "  17,18,19,1a\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin\\Window]\n"
                               "\"Left\"=dword:00000064\n";
    WriteFile(before);
    {
        TSettingsRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger(kValue, 1);
    }
    // Both texts are compared after parsing, so comments, blank lines and wrapping may change, but
    // keys, their order and their values may not.
    auto expected = ParseRegText(before);
    auto after = ParseRegText(ReadFile());
    ASSERT_TRUE(expected && after) << ReadFile();
    // Makes the one intended change in the expected document, so that afterwards each key has to
    // match exactly.
    expected->FindKey("HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin")->Set(kValue, {rdInteger, {1, 0, 0, 0}});
    ASSERT_EQ(after->Keys.size(), expected->Keys.size());
    for (std::size_t i = 0; i < expected->Keys.size(); ++i) {
        EXPECT_EQ(after->Keys[i].Path, expected->Keys[i].Path);
        EXPECT_EQ(after->Keys[i].Values, expected->Keys[i].Values) << expected->Keys[i].Path;
    }
}

TEST_F(SettingsRegistryTest, DamagedFileReadsAsNoKeyAndIsReplacedByAWrite) {
    // The first text needs its explicit length because it begins with a zero byte. The second is
    // well formed except for the missing header, and its value must not be read even so.
    for (const std::string& damaged :
         {std::string("\x00\xFF garbage", 10), kSection + "\"Office XP Style\"=dword:1\n", std::string()}) {
        WriteFile(damaged);
        EXPECT_EQ(ReadStyle(), std::nullopt);
        EXPECT_FALSE(TSettingsRegistry().KeyExists(kKey));

        TSettingsRegistry reg;
        // Damaged content does not block creating the key, unlike a file that cannot be read at
        // all, where the same call returns false.
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger(kValue, 0);
        EXPECT_EQ(ReadStyle(), 0);
        fs::remove(FFile);
    }
}

// A write that fails names the value, and leaves what was stored as it was.
TEST_F(SettingsRegistryTest, WriteThatCannotBeStoredThrowsTheMessage) {
    const auto expectSetFailure = [&](TSettingsRegistry& reg) {
        try {
            reg.WriteInteger(kValue, 1);
            // Reached only if the write did not throw, which would hide the loss of the value from
            // the caller.
            ADD_FAILURE() << "the write reported success";
        } catch (const ERegistryException& e) {
            EXPECT_STREQ(e.what(), "Failed to set data for 'Office XP Style'");
        }
    };

    {
        SCOPED_TRACE("no key open");
        TSettingsRegistry reg;
        expectSetFailure(reg);
    }
    {
        SCOPED_TRACE("the folder cannot be created");
        std::ofstream(root / "Morlenk Soft") << "a file where the folder should be";
        TSettingsRegistry reg;
        // Creating a key has to store it, so the open already fails and leaves no key open; the
        // write after it then fails as well.
        EXPECT_FALSE(reg.OpenKey(kKey, true));
        expectSetFailure(reg);
        fs::remove(root / "Morlenk Soft");
    }
    {
        SCOPED_TRACE("the folder goes away after the open");
        WriteFile(kHead + kSection + "\"Office XP Style\"=dword:00000000\n");
        TSettingsRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        // The folder is moved aside instead of deleted, so it can be put back and its content
        // checked. The accessor keeps its key open meanwhile, and the failure can show only at the
        // write.
        fs::rename(root / "Morlenk Soft", root / "kept");
        std::ofstream(root / "Morlenk Soft") << "in the way";
        expectSetFailure(reg);
        fs::remove(root / "Morlenk Soft");
        fs::rename(root / "kept", root / "Morlenk Soft");
        // The old 0 is still stored, where a partial write would have left 1 or nothing readable.
        EXPECT_EQ(ReadStyle(), 0);
    }
    {
        SCOPED_TRACE("the settings file cannot be read");
        fs::remove_all(root / "Morlenk Soft");
        // Existing but unreadable is not the same as missing: treating it as missing would let the
        // accessor replace something whose content it never saw.
        fs::create_directories(FFile);  // a folder in place of the file
        TSettingsRegistry reg;
        EXPECT_FALSE(reg.OpenKey(kKey, true));
        EXPECT_TRUE(fs::is_directory(FFile));
        fs::remove_all(root / "Morlenk Soft");
    }
    if (geteuid() != 0) {  // the superuser writes into read-only folders
        SCOPED_TRACE("the folder is read-only");
        const std::string stored = kHead + kSection + "\"Office XP Style\"=dword:00000000\n";
        WriteFile(stored);
        fs::permissions(root / "Morlenk Soft", fs::perms::owner_read | fs::perms::owner_exec);
        TSettingsRegistry reg;
        // Opening succeeds although it may create, because the key is already in the file and
        // nothing has to be written.
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        // The file itself is still writable, yet the write fails, because saving puts a new file
        // into the folder and that needs write permission there.
        expectSetFailure(reg);
        fs::permissions(root / "Morlenk Soft", fs::perms::owner_all);
        EXPECT_EQ(ReadFile(), stored);
    }
}

TEST_F(SettingsRegistryTest, FileLocationFollowsXdgConfigHome) {
    // HOME is changed only in this test, so it is saved here; the fixture already takes care of
    // XDG_CONFIG_HOME.
    SavedEnv home("HOME");
    setenv("HOME", "/home/someone", 1);
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;
    };
    // Only an absolute path is taken from the variable. An empty or relative one is treated as if
    // it were unset, and the location falls back to .config below HOME.
    const Case cases[] = {{"/tmp/cfg", "/tmp/cfg/Morlenk Soft/Ordelin.reg"},
                          {nullptr, "/home/someone/.config/Morlenk Soft/Ordelin.reg"},
                          {"", "/home/someone/.config/Morlenk Soft/Ordelin.reg"},
                          {"relative/cfg", "/home/someone/.config/Morlenk Soft/Ordelin.reg"}};
    for (const Case& c : cases) {
        if (c.xdg != nullptr) {
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        const auto path = SettingsFilePath();
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(path->string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace ordelin::platform

#endif
