// The window style value read and written through the real Windows registry.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/SettingsRegistry.h"
#include "tests/windows/WinTestSupport.h"

namespace {

using ordelin::platform::ERegistryException;
using ordelin::platform::kOfficeXPStyleValue;
using ordelin::platform::TSettingsRegistry;
using wintest::LittleEndian;
using wintest::TestKey;

const std::string kValue = kOfficeXPStyleValue;

// What the start-up does with the accessor: read without creating the key, take any non-zero
// number as "Office XP", and store the chosen style again (0 after any failed read).
int StyleAtStart(TSettingsRegistry& registry, const std::string& key) {
    // A missing key needs no branch of its own. OpenKey returns false, which is ignored, and
    // ReadInteger then throws because no key is open, so the style ends up 0.
    int style = 0;
    try {
        registry.OpenKey(key, false);
        style = registry.ReadInteger(kValue) != 0 ? 1 : 0;
        registry.CloseKey();
    } catch (const ERegistryException&) {
        style = 0;
    }
    // After a failed read the CloseKey above was skipped; this open replaces whatever key was
    // still held. Passing true creates the key when it is missing, so the write below has
    // somewhere to go.
    registry.OpenKey(key, true);
    registry.WriteInteger(kValue, style);
    registry.CloseKey();
    return style;
}

// Gives the message of the exception that f throws, or an empty string when it throws nothing, so
// a call that wrongly succeeds fails the comparison with the expected text.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Store runs inside the test on that test's own TestKey; listing the rows does not touch the
// registry.
struct StoredCase {
    const char* Name;
    std::function<void(const TestKey&)> Store;  // what another program left in the registry
    // Both the expected result of opening without creation and whether the key is there
    // afterwards.
    bool KeyExists;
    std::optional<std::int32_t> Read;  // nothing: the read fails
    int Style;                         // 1 "Office XP", 0 "Обычный"
};

class WinStoredStyle : public ::testing::TestWithParam<StoredCase> {};

// First reads through the accessor alone, then runs the start-up steps twice. For Dword7 the plain
// read gives 7, the first start gives style 1 and stores the bytes 01 00 00 00, and the second
// start reads that 1 back.
TEST_P(WinStoredStyle, ReadsThenRewritesAsADword) {
    const StoredCase& c = GetParam();
    TestKey key;
    c.Store(key);

    TSettingsRegistry registry;
    EXPECT_EQ(registry.OpenKey(key.Path(), false), c.KeyExists);
    // Has to be checked before StyleAtStart, which does create the key.
    EXPECT_EQ(key.Exists(), c.KeyExists) << "the read never creates the key";
    if (c.Read) {
        EXPECT_EQ(registry.ReadInteger(kValue), *c.Read);
    } else {
        EXPECT_THROW(registry.ReadInteger(kValue), ERegistryException);
    }
    // In the NoKey row no key is open at this point, so closing must be harmless then too.
    registry.CloseKey();

    EXPECT_EQ(StyleAtStart(registry, key.Path()), c.Style);
    // Read through TestKey rather than the accessor, so type and bytes are seen as stored. For
    // StringOne this shows that the text was replaced by a DWORD of 0.
    const auto stored = key.Get(kValue);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(stored->Data, LittleEndian(static_cast<std::uint32_t>(c.Style), 4));
    EXPECT_EQ(StyleAtStart(registry, key.Path()), c.Style) << "the repaired value reads back";
}

// The rows fix what counts as a number: the type must be REG_DWORD and the data exactly four
// bytes. A REG_BINARY of the right length fails, and so does a REG_DWORD holding two or eight
// bytes. DwordAllBits is read as signed, so 0xFFFFFFFF gives -1, which is non-zero and therefore
// style 1. Value names match without regard to case. The Name column becomes part of the test
// name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, WinStoredStyle,
    ::testing::Values(
        StoredCase{"NoKey", [](const TestKey&) {}, false, std::nullopt, 0},
        StoredCase{"KeyWithoutValue", [](const TestKey& k) { k.Put("Other", REG_DWORD, LittleEndian(1, 4)); }, true,
                   std::nullopt, 0},
        StoredCase{"Dword0", [](const TestKey& k) { k.Put(kValue, REG_DWORD, LittleEndian(0, 4)); }, true, 0, 0},
        StoredCase{"Dword1", [](const TestKey& k) { k.Put(kValue, REG_DWORD, LittleEndian(1, 4)); }, true, 1, 1},
        StoredCase{"Dword7", [](const TestKey& k) { k.Put(kValue, REG_DWORD, LittleEndian(7, 4)); }, true, 7, 1},
        StoredCase{"DwordAllBits", [](const TestKey& k) { k.Put(kValue, REG_DWORD, LittleEndian(0xFFFFFFFF, 4)); },
                   true, -1, 1},
        StoredCase{"NameInOtherCase", [](const TestKey& k) { k.Put("OFFICE XP STYLE", REG_DWORD, LittleEndian(1, 4)); },
                   true, 1, 1},
        StoredCase{"StringOne", [](const TestKey& k) { k.PutText(kValue, "1"); }, true, std::nullopt, 0},
        StoredCase{"BinaryOfFourBytes", [](const TestKey& k) { k.Put(kValue, REG_BINARY, LittleEndian(1, 4)); }, true,
                   std::nullopt, 0},
        StoredCase{"Qword", [](const TestKey& k) { k.Put(kValue, REG_QWORD, LittleEndian(1, 8)); }, true, std::nullopt,
                   0},
        StoredCase{"DwordOfEightBytes", [](const TestKey& k) { k.Put(kValue, REG_DWORD, LittleEndian(1, 8)); }, true,
                   std::nullopt, 0},
        StoredCase{"DwordOfTwoBytes", [](const TestKey& k) { k.Put(kValue, REG_DWORD, LittleEndian(1, 2)); }, true,
                   std::nullopt, 0}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.Name); });

// Every type the accessor writes lands in the registry with the type and bytes Windows gives it.
TEST(WinRegistry, WritesReachTheRegistryAsTyped) {
    TestKey key;
    TSettingsRegistry registry;
    // A new TestKey has a path but no key in the registry until something creates it.
    ASSERT_FALSE(registry.OpenKey(key.Path(), false));
    ASSERT_TRUE(registry.OpenKey(key.Path(), true)) << "the commands create the key";
    EXPECT_TRUE(key.Exists());
    EXPECT_TRUE(registry.HasCurrentKey());

    registry.WriteInteger("D", 1);
    // Stored as two's complement: -2 becomes 0xFFFFFFFE, the bytes FE FF FF FF.
    registry.WriteInteger("Negative", -2);
    registry.WriteString("S", "Задачи 1");
    // The same four bytes as the DWORD 1 above, so only the type tells the two values apart.
    registry.WriteBinaryData("B", {1, 0, 0, 0});
    registry.WriteQWord("Q", 0x0102030405060708ull);

    struct Expect {
        const char* Name;
        DWORD Type;
        std::vector<std::uint8_t> Data;
    };
    // The registry keeps text as UTF-16 with its terminator: eight characters and a null make nine
    // units, 18 bytes. The null must be added before p is taken, since growing the string may move
    // its buffer.
    std::wstring text = wintest::Wide("Задачи 1");
    text.push_back(L'\0');
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    for (const Expect& e : std::vector<Expect>{
             {"D", REG_DWORD, LittleEndian(1, 4)},
             {"Negative", REG_DWORD, LittleEndian(0xFFFFFFFE, 4)},
             {"S", REG_SZ, std::vector<std::uint8_t>(p, p + text.size() * sizeof(wchar_t))},
             {"B", REG_BINARY, {1, 0, 0, 0}},
             {"Q", REG_QWORD, LittleEndian(0x0102030405060708ull, 8)},
         }) {
        const auto raw = key.Get(e.Name);
        ASSERT_TRUE(raw.has_value()) << e.Name;
        EXPECT_EQ(raw->Type, e.Type) << e.Name;
        EXPECT_EQ(raw->Data, e.Data) << e.Name;
    }
    // And they read back through the accessor: the string as UTF-8, the rest as raw bytes.
    const auto s = registry.ReadValue("s");
    ASSERT_TRUE(s.has_value());
    // The comparison includes the length, so a terminating null left in Data would make it fail.
    EXPECT_EQ(std::string(s->Data.begin(), s->Data.end()), "Задачи 1");
    EXPECT_EQ(registry.ReadInteger("negative"), -2);
    EXPECT_FALSE(registry.ReadValue("missing").has_value());
    EXPECT_TRUE(registry.DeleteValue("D"));
    EXPECT_FALSE(key.Get("D").has_value());
    // Deleting a value that is already gone returns false and does not throw.
    EXPECT_FALSE(registry.DeleteValue("D"));
}

// A refused write names the value and leaves what was stored; the key is closed again either way.
TEST(WinRegistry, RefusedWritesNameTheValue) {
    TestKey key;
    key.Put(kValue, REG_DWORD, LittleEndian(1, 4));
    TSettingsRegistry registry;

    EXPECT_EQ(ErrorOf([&] { registry.WriteInteger(kValue, 0); }), "Failed to set data for 'Office XP Style'")
        << "no key open";
    EXPECT_EQ(key.Get(kValue)->Data, LittleEndian(1, 4));

    // The key vanishes under the open handle, as when another program deletes it.
    ASSERT_TRUE(registry.OpenKey(key.Path(), false));
    // The accessor still holds its handle, but Windows refuses writes through a handle to a
    // deleted key.
    key.Delete();
    EXPECT_EQ(ErrorOf([&] { registry.WriteInteger(kValue, 0); }), "Failed to set data for 'Office XP Style'");
    // The failed write must not bring the key back.
    EXPECT_FALSE(key.Exists());
    registry.CloseKey();
    EXPECT_FALSE(registry.HasCurrentKey());
    EXPECT_EQ(ErrorOf([&] { registry.ReadInteger(kValue); }), "Failed to get data for 'Office XP Style'");
}

// One key at a time: opening another closes the first, and a failed open leaves none.
TEST(WinRegistry, HoldsOneKeyAtATime) {
    TestKey first;
    TestKey second;
    // The two keys hold different numbers, so the value read tells which key is open.
    first.Put(kValue, REG_DWORD, LittleEndian(1, 4));
    second.Put(kValue, REG_DWORD, LittleEndian(0, 4));
    TSettingsRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\" + first.Path() + "\\", false)) << "outer backslashes are dropped";
    EXPECT_EQ(registry.CurrentPath(), first.Path());
    EXPECT_EQ(registry.ReadInteger(kValue), 1);
    // No CloseKey before this: the open itself has to let go of the first key.
    ASSERT_TRUE(registry.OpenKey(second.Path(), false));
    EXPECT_EQ(registry.ReadInteger(kValue), 0);
    EXPECT_TRUE(registry.KeyExists(first.Path()));

    second.Delete();
    // The accessor still held the second key, so the failed open must also drop that old handle.
    EXPECT_FALSE(registry.OpenKey(second.Path(), false));
    EXPECT_FALSE(registry.HasCurrentKey());
    EXPECT_EQ(registry.CurrentPath(), "");
    // With no key open ReadValue returns nothing, whereas ReadInteger throws.
    EXPECT_FALSE(registry.ReadValue(kValue).has_value());
    EXPECT_FALSE(registry.OpenKey(first.Path() + "\\\\x", true)) << "an empty part is no key";
    EXPECT_FALSE(second.Exists());
}

}  // namespace

#endif  // _WIN32
