/*
 * Checks the registry text format in memory, with no files involved. Documents are written and
 * read back, and hand-made texts are read to see which spellings are accepted. ParseRegText
 * refuses a text without a known header, but a bad line or section costs only itself and the rest
 * is still read. A value is a type with raw bytes: strings are held as UTF-8 without a terminator,
 * numbers with the lowest byte first.
 */
#include "platform/RegistryText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ordelin::platform {
namespace {

// Copies the characters as bytes, zeros included, and adds no terminator.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TRegValue Str(std::string_view s) { return {rdString, Bytes(s)}; }

const std::string kHead = "Windows Registry Editor Version 5.00\n\n";

TEST(RegistryText, EveryKindOfValueSurvivesWritingAndReading) {
    TRegDocument doc;
    // The reference is used only until the next AddKey. Later checks go through doc.Keys[0], so
    // the test does not depend on whether adding keys moves the existing ones.
    TRegKey& ours = doc.AddKey("HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin");
    // A dword: line stands for exactly four bytes, so the integers of two and eight bytes need
    // another form to come back with their length. Line breaks cannot stand inside a quoted
    // string, and the empty name is the key's default value.
    const std::vector<std::pair<std::string, TRegValue>> values = {
        {"Office XP Style", {rdInteger, {7, 0, 0, 0}}},
        {"Negative", {rdInteger, {0xFF, 0xFF, 0xFF, 0xFF}}},
        {"Short dword", {rdInteger, {1, 0}}},
        {"Long dword", {rdInteger, {1, 0, 0, 0, 0, 0, 0, 0}}},
        {"Text", Str("1")},
        {"Empty text", Str("")},
        {"Escapes", Str("C:\\Path\\ \"quoted\" \\")},
        {"Russian", Str("Обычный стиль")},
        {"Lines", Str("first\r\nsecond\n")},
        {"Beyond the plane", Str("\xF0\x9F\x98\x80")},
        {"Binary", {rdBinary, {1, 0, 0, 0}}},
        {"Empty binary", {rdBinary, {}}},
        {"QWord", {rdQWord, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {"Expand", {rdExpandString, {'%', 0, 'x', 0, 0, 0}}},
        {"Odd type", {static_cast<TRegDataType>(0x1234), {0xAB}}},
        {"", Str("default value")},
        {"Name with \"quotes\" and \\", {rdInteger, {0, 0, 0, 0}}},
    };
    for (const auto& [name, value] : values) {
        ours.Set(name, value);
    }
    doc.AddKey("HKEY_LOCAL_MACHINE\\Software\\Other").Set("x", Str("y"));
    doc.AddKey("HKEY_CURRENT_USER\\Empty key");

    const auto back = ParseRegText(FormatRegText(doc));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->Keys.size(), 3u);
    const TRegKey* read = back->FindKey("HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Values, doc.Keys[0].Values);
    // Compares with the list above, not with the document: had Set merged two of the names, both
    // documents would agree and only this count would show it.
    EXPECT_EQ(read->Values.size(), values.size());
    EXPECT_EQ(back->Keys[1].Path, "HKEY_LOCAL_MACHINE\\Software\\Other");
    EXPECT_EQ(back->Keys[1].Values, doc.Keys[1].Values);
    // A key without values must be written too, or it would vanish on the way.
    EXPECT_TRUE(back->Keys[2].Values.empty());
}

TEST(RegistryText, WritesTheFormsRegeditUses) {
    TRegDocument doc;
    TRegKey& key = doc.AddKey("HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin");
    key.Set("Office XP Style", {rdInteger, {1, 0, 0, 0}});
    key.Set("S", Str("a\"b"));
    key.Set("B", {rdBinary, {0x0A, 0xFF}});
    key.Set("Q", {rdQWord, {1, 0, 0, 0, 0, 0, 0, 0}});
    const std::string text = FormatRegText(doc);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind(kHead, 0), 0u) << text;
    // The line breaks in the patterns make them match whole lines. The stored bytes 1, 0, 0, 0
    // appear as the number 00000001 in a dword, while hex forms list the bytes in stored order.
    for (const char* line :
         {"[HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin]\n", "\n\"Office XP Style\"=dword:00000001\n",
          "\n\"S\"=\"a\\\"b\"\n", "\n\"B\"=hex:0a,ff\n", "\n\"Q\"=hex(b):01,00,00,00,00,00,00,00\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << "missing " << line << " in\n" << text;
    }
}

struct ParseCase {
    const char* name;
    std::string text;
    // The NotRead rows pass empty braces and rely on these giving the type rdNone.
    TRegValue expected;  // rdNone: the value must not be read
};

class RegistryTextParse : public testing::TestWithParam<ParseCase> {};

TEST_P(RegistryTextParse, ReadsTheValue) {
    const auto doc = ParseRegText(GetParam().text);
    // Required in the NotRead rows as well: an unreadable value must not make the whole document
    // count as damaged.
    ASSERT_TRUE(doc.has_value());
    const TRegKey* key = doc->FindKey("HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin");
    // A missing key counts the same as a missing value, because a row such as BeforeAnySection is
    // about the value only.
    const TRegValue* value = key != nullptr ? key->Find("Office XP Style") : nullptr;
    if (GetParam().expected.Type == rdNone) {
        EXPECT_EQ(value, nullptr);
    } else {
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, GetParam().expected);
    }
}

// Ends in a single line feed, which the CrLfAndBlanks row cuts off to put a carriage return and
// line feed there.
const std::string kSection = "[HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin]\n";

// DWORD:0000ABCD becomes the bytes CD AB 00 00, and hex(1):31,00,00,00 is "1" in UTF-16 with its
// terminator, which is dropped. The form hex(4):05,00 keeps its two bytes and is not widened to
// four. A repeated section adds to the key read before: in SectionRepeated the value 1 must
// survive the second heading.
INSTANTIATE_TEST_SUITE_P(
    HandWritten, RegistryTextParse,
    testing::Values(
        ParseCase{"Dword", kHead + kSection + "\"Office XP Style\"=dword:00000007\n", {rdInteger, {7, 0, 0, 0}}},
        ParseCase{"ShortDwordDigits", kHead + kSection + "\"Office XP Style\"=dword:1\n", {rdInteger, {1, 0, 0, 0}}},
        ParseCase{
            "UpperCaseHex", kHead + kSection + "\"Office XP Style\"=DWORD:0000ABCD\n", {rdInteger, {0xCD, 0xAB, 0, 0}}},
        ParseCase{"CaseOfNamesIgnored",
                  kHead + "[hkey_current_user\\SOFTWARE\\morlenk soft\\ORDELIN]\n\"office xp style\"=dword:2\n",
                  {rdInteger, {2, 0, 0, 0}}},
        ParseCase{"CrLfAndBlanks",
                  "Windows Registry Editor Version 5.00\r\n\r\n" + kSection.substr(0, kSection.size() - 1) +
                      "\r\n  \"Office XP Style\" = dword:00000001 \r\n",
                  {rdInteger, {1, 0, 0, 0}}},
        ParseCase{"ByteOrderMark",
                  "\xEF\xBB\xBF" + kHead + kSection + "\"Office XP Style\"=dword:3\n",
                  {rdInteger, {3, 0, 0, 0}}},
        ParseCase{"String", kHead + kSection + "\"Office XP Style\"=\"1\"\n", Str("1")},
        ParseCase{"HexString", kHead + kSection + "\"Office XP Style\"=hex(1):31,00,00,00\n", Str("1")},
        ParseCase{"Binary", kHead + kSection + "\"Office XP Style\"=hex:01,00,00,00\n", {rdBinary, {1, 0, 0, 0}}},
        ParseCase{"WrappedHex",
                  kHead + kSection + "\"Office XP Style\"=hex:01,02,\\\n  03,\\\n  04\n",
                  {rdBinary, {1, 2, 3, 4}}},
        ParseCase{"QWord",
                  kHead + kSection + "\"Office XP Style\"=hex(b):01,00,00,00,00,00,00,00\n",
                  {rdQWord, {1, 0, 0, 0, 0, 0, 0, 0}}},
        ParseCase{"DwordAsHex", kHead + kSection + "\"Office XP Style\"=hex(4):05,00\n", {rdInteger, {5, 0}}},
        ParseCase{"LaterLineWins",
                  kHead + kSection + "\"Office XP Style\"=dword:1\n\"Office XP Style\"=dword:0\n",
                  {rdInteger, {0, 0, 0, 0}}},
        ParseCase{"SectionRepeated",
                  kHead + kSection + "\"Office XP Style\"=dword:1\n[HKEY_CURRENT_USER\\X]\n" + kSection +
                      "\"Other\"=dword:0\n",
                  {rdInteger, {1, 0, 0, 0}}},
        ParseCase{"OldHeader", "REGEDIT4\n\n" + kSection + "\"Office XP Style\"=dword:1\n", {rdInteger, {1, 0, 0, 0}}},
        ParseCase{"CommentsAndJunkSkipped",
                  kHead + "; note\n" + kSection + "garbage line\n\"Broken\"=dword:xyz\n\"Office XP Style\"=dword:1\n",
                  {rdInteger, {1, 0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A heading that deletes or is broken must still end the section before it. In AfterBrokenSection
// the proper section comes first, so a reader that merely skipped the bad heading would put the
// value into our key. Nine dword digits are refused even though the number is 1, and hex:100 does
// not fit a byte.
INSTANTIATE_TEST_SUITE_P(
    NotRead, RegistryTextParse,
    testing::Values(ParseCase{"Deleted", kHead + kSection + "\"Office XP Style\"=-\n", {}},
                    ParseCase{"InDeletedSection",
                              kHead + "[-HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin]\n"
                                      "\"Office XP Style\"=dword:1\n",
                              {}},
                    ParseCase{"AfterBrokenSection",
                              kHead + kSection +
                                  "[HKEY_CURRENT_USER\\Oops\n"
                                  "\"Office XP Style\"=dword:1\n",
                              {}},
                    ParseCase{"BeforeAnySection", kHead + "\"Office XP Style\"=dword:1\n" + kSection, {}},
                    ParseCase{"TooManyDwordDigits", kHead + kSection + "\"Office XP Style\"=dword:000000001\n", {}},
                    ParseCase{"BadHexByte", kHead + kSection + "\"Office XP Style\"=hex:01,0g\n", {}},
                    ParseCase{"HexByteTooLong", kHead + kSection + "\"Office XP Style\"=hex:100\n", {}},
                    ParseCase{"UnclosedString", kHead + kSection + "\"Office XP Style\"=\"1\n", {}},
                    ParseCase{"TextAfterString", kHead + kSection + "\"Office XP Style\"=\"1\" x\n", {}},
                    ParseCase{"NoEqualsSign", kHead + kSection + "\"Office XP Style\" dword:1\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryText, Utf16FileAsRegeditSavesIt) {
    const std::string utf8 = kHead + kSection + "\"Office XP Style\"=dword:00000001\n\"Имя\"=\"Ё\"\n";
    // These two bytes are the byte order mark of UTF-16 with the low byte first.
    std::string utf16 = "\xFF\xFE";
    // The text is ASCII apart from Cyrillic letters, which are two-byte UTF-8 sequences.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char16_t unit = c;
        if (c >= 0xC0) {
            // Joins five bits of the lead byte with six of the next, which ++i consumes. For the
            // letter Ё, bytes D0 81, that is 0x10 << 6 | 0x01 = 0x0401.
            unit = static_cast<char16_t>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        }
        // The low byte goes first, as the mark at the start announces.
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    const auto doc = ParseRegText(utf16);
    ASSERT_TRUE(doc.has_value());
    const TRegKey* key = doc->FindKey("HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->Find("Office XP Style"), nullptr);
    EXPECT_EQ(*key->Find("Office XP Style"), (TRegValue{rdInteger, {1, 0, 0, 0}}));
    ASSERT_NE(key->Find("Имя"), nullptr);
    EXPECT_EQ(*key->Find("Имя"), Str("Ё"));
}

// Text that cannot stand inside quotes is written as UTF-16; what is not UTF-8 cannot be kept.
TEST(RegistryText, IllFormedTextInHexFormBecomesReplacementCharacters) {
    // Each stored text holds a line feed, which forces the hex form. A byte that belongs to no
    // valid sequence turns into one U+FFFD, written EF BF BD: F5 80 80 gives three and the cut-off
    // E2 82 gives two, while the complete E2 82 AC stays as it is.
    const struct {
        std::string stored;
        std::string readBack;
    } cases[] = {{"a\n\xF5\x80\x80", "a\n\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                 {"\n\xC0\xAF", "\n\xEF\xBF\xBD\xEF\xBF\xBD"},
                 {"\n\xED\xA0\x80", "\n\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                 {"\n\xE2\x82", "\n\xEF\xBF\xBD\xEF\xBF\xBD"},
                 {"\n\xE2\x82\xAC", "\n\xE2\x82\xAC"}};
    for (const auto& c : cases) {
        TRegDocument doc;
        doc.AddKey("HKEY_CURRENT_USER\\K").Set("v", Str(c.stored));
        const auto back = ParseRegText(FormatRegText(doc));
        ASSERT_TRUE(back.has_value());
        ASSERT_NE(back->Keys.at(0).Find("v"), nullptr);
        EXPECT_EQ(*back->Keys[0].Find("v"), Str(c.readBack)) << FormatRegText(doc);
    }
}

TEST(RegistryText, TextWithoutHeaderIsDamaged) {
    // The last text needs its explicit length of 10, because it starts with a zero byte and would
    // otherwise end up as another empty string. The long header counts only with version 5.00.
    for (const std::string& text :
         {std::string(), std::string("\n\n"), kSection + "\"Office XP Style\"=dword:1\n",
          std::string("Windows Registry Editor Version 4.00\n"), std::string("\x00\x01\x02garbage", 10)}) {
        EXPECT_FALSE(ParseRegText(text).has_value()) << text;
    }
    // A header with nothing after it is a valid document without keys, unlike an empty text.
    EXPECT_TRUE(ParseRegText(kHead).has_value());
    EXPECT_TRUE(ParseRegText(kHead)->Keys.empty());
}

// A path exists if it equals a stored path or is a leading run of its whole parts, in any letter
// case. Soft and Software\Morlenk match only as text and stop in the middle of a part, so they do
// not exist.
TEST(RegistryText, KeysExistThroughTheirSubkeys) {
    TRegDocument doc;
    doc.AddKey("HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin");
    EXPECT_TRUE(doc.KeyExists("HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin"));
    EXPECT_TRUE(doc.KeyExists("HKEY_CURRENT_USER\\software\\MORLENK SOFT"));
    EXPECT_TRUE(doc.KeyExists("HKEY_CURRENT_USER\\Software"));
    EXPECT_FALSE(doc.KeyExists("HKEY_CURRENT_USER\\Soft"));
    EXPECT_FALSE(doc.KeyExists("HKEY_CURRENT_USER\\Software\\Morlenk"));
    EXPECT_FALSE(doc.KeyExists("HKEY_CURRENT_USER\\Software\\Morlenk Soft\\Ordelin\\Sub"));
    // Adding a path that differs only in letter case must return the stored key itself, not make a
    // second one.
    EXPECT_EQ(&doc.AddKey("HKEY_CURRENT_USER\\SOFTWARE\\Morlenk Soft\\ordelin"), &doc.Keys[0]);
}

}  // namespace
}  // namespace ordelin::platform
