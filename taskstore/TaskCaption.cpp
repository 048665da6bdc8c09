/*
 * Builds a task's list caption in UTF-8 and cuts the text part back out of one, counting the
 * prefix in converted characters.
 */
#include "taskstore/TaskCaption.h"

#include "platform/Cp1251.h"
#include "platform/LocalDate.h"

std::string TaskCaption(const TTaskRecord& record) {
    return ordelin::platform::FormatShortDate(record.Date) + ": " + ordelin::platform::Cp1251ToUtf8(record.Text.View());
}

std::string CaptionTextPart(std::string_view captionUtf8) {
    std::string bytes = ordelin::platform::Utf8ToCp1251(captionUtf8);
    // Substr throws when its start lies past the end, so shorter captions leave here.
    if (bytes.size() <= CaptionPrefixLength) return {};
    return bytes.substr(CaptionPrefixLength);
}
