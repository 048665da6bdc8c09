// Captions of the task list and their text parts.
#include <gtest/gtest.h>

#include <string>

#include "platform/Cp1251.h"
#include "taskstore/TaskCaption.h"
#include "taskstore/TaskFields.h"
#include "tests/support/TaskRecordBytes.h"

namespace {

TTaskRecord Task(double date, const std::string& text) { return testsupport::MakeRecord("", text, tsActive, date); }

}  // namespace

TEST(TaskCaptionTest, IsDateColonBlankText) {
    struct Case {
        double Date;
        std::string Text;
        std::string Caption;
    };
    const Case cases[] = {
        {45352.0, "X", "01.03.2024: X"},  // 1 March 2024
        {45352.0, "", "01.03.2024: "},
        {2.0, "\xD0\x97\xD0\xB0\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0", "01.01.1900: Задача"},
        {45657.0, "a\r\nb", "31.12.2024: a\r\nb"},
    };
    for (const Case& c : cases) EXPECT_EQ(TaskCaption(Task(c.Date, c.Text)), c.Caption);
}

TEST(TaskCaptionTest, TextPartIsEverythingBehindTwelveStoredCharacters) {
    struct Case {
        std::string Caption;
        std::string TextPartUtf8;
    };
    const Case cases[] = {
        {"01.03.2024: X", "X"},
        {"01.03.2024: ", ""},  // exactly 12 characters
        {"01.03.2024:", ""},   // shorter
        {"", ""},
        {"01.03.2024: a: b", "a: b"},
        // Cyrillic letters are two UTF-8 bytes but one stored character each.
        {"ЖЖЖЖЖЖЖЖЖЖЖЖЯ", "Я"},
        {"01.03.2024: \xD0\x97\xD0\xB0\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0", "Задача"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ordelin::platform::Cp1251ToUtf8(CaptionTextPart(c.Caption)), c.TextPartUtf8) << c.Caption;
}

TEST(TaskCaptionTest, TextPartOfACaptionIsTheStoredText) {
    // Every caption the store makes must lead back to the stored bytes, whatever the text holds.
    const std::string texts[] = {"X", "Купить хлеб", "a\r\nb", std::string(255, 'z'), "\xE4\xB8\xAD?"};
    for (const std::string& text : texts) {
        const TTaskRecord record = Task(45352.0, text);
        EXPECT_EQ(CaptionTextPart(TaskCaption(record)), record.Text.View()) << text;
    }
}
