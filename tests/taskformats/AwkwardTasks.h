/*
 * Builds a fixed list of tasks whose strings and dates are hard to carry through a file format,
 * and writes such a list into a slot table for tests to export and read back. Position ties the
 * two together: task i goes to slot i, so a test can compare what comes back with the list by
 * index. Strings stay UTF-8 in the list and enter a slot through the store's field writers, while
 * status and date are assigned directly.
 */
#pragma once
// Tasks that break careless writers and readers: Cyrillic, quotes, every format's separators and
// escapes, line breaks, blanks at either end, an empty program name, the longest texts and names.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/LocalDate.h"
#include "taskstore/TTaskRecord.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskSlots.h"

struct TAwkwardTask {
    const char* Name;
    std::string Program;  // UTF-8
    std::string Text;     // UTF-8
    std::uint8_t Status;
    int Date;
};

// The days differ from row to row, so a mixed-up task shows. The exception is the SameTextTwice
// pair: equal in all but Name, it catches code that folds two identical tasks into one.
inline std::vector<TAwkwardTask> AwkwardTasks() {
    const int day = *ordelin::platform::DayCountFromCivil(2024, 3, 1);
    // size() counts bytes and each of these letters takes two in UTF-8, so the loop stops at 510
    // bytes, which is 255 letters; the program name below reaches 99 letters the same way.
    std::string longCyrillic;
    while (longCyrillic.size() < 255 * 2) longCyrillic += "ж";
    std::string longProgram;
    while (longProgram.size() < 99 * 2) longProgram += "П";
    return {
        {"Cyrillic", "Бухгалтерия", "Проверить отчёт по продажам за квартал", tsActive, day},
        {"Quotes", "Сайт \"компании\"", "Он сказал: \"готово\", 'да' — «ёлки»", tsImportant, day + 1},
        {"Commas", "Склад, Москва", "один, два,,три,", tsDone, day + 2},
        {"Semicolons", "Отдел; кадров", "a;b;;c;", tsCancelled, day + 3},
        {"Backslashes", "C:\\Ordelin\\", "путь C:\\Users\\n\\x41 \\\\ и \\", tsActive, day + 4},
        {"CrLfLineBreaks", "Склад", "первая строка\r\nвторая\r\n\r\nчетвёртая", tsImportant, day + 5},
        {"LineBreakAtEnds", "Склад", "\r\nв середине\r\n", tsDone, day + 6},
        {"LeadingTrailingBlanks", "  Склад  ", "  с пробелами по краям  ", tsActive, day + 7},
        {"OnlyBlanks", "Склад", "   ", tsActive, day + 8},
        {"Tab", "Склад\tДва", "табуляция\tвнутри", tsActive, day + 9},
        {"EmptyProgram", "", "задание без программы", tsActive, day + 10},
        {"LooksLikeTodoTxt", "Дом", "x (A) 2024-05-01 +Склад @дом status:done due:2024-06-01 +", tsActive, day + 11},
        {"LooksLikeICalendar", "Дом", "END:VTODO\r\nBEGIN:VCALENDAR:;,", tsActive, day + 12},
        {"ProgramWithUnderscore", "мой_проект и пробел", "подчёркивание", tsActive, day + 13},
        {"Text255", "Склад", longCyrillic, tsActive, day + 14},
        {"Program99", longProgram, "длинное название программы", tsDone, day + 15},
        {"Ascii255", "Z", std::string(255, 'w'), tsCancelled, day + 16},
        {"Symbols1251", "№ €", "— … ‰ № ™ ё Ё ї Ґ", tsActive, day + 17},
        {"SameTextTwiceA", "Склад", "одинаковое", tsActive, day + 18},
        {"SameTextTwiceB", "Склад", "одинаковое", tsActive, day + 18},
        {"Formula", "=Склад", "=1+2", tsActive, day + 19},
        {"FormulaLikeStarts", "+7 495", "-5 штук @дом => позвонить Ивану", tsImportant, day + 20},
        {"ApostropheBeforeFormula", "'@проект", "'=HYPERLINK(\"http://example.com\")", tsActive, day + 21},
        {"ApostropheAlone", "'", "'просто апостроф", tsActive, day + 22},
        {"OldDate", "Склад", "давняя дата", tsActive, *ordelin::platform::DayCountFromCivil(1, 1, 1)},
        {"FarDate", "Склад", "дальняя дата", tsActive, *ordelin::platform::DayCountFromCivil(9999, 12, 31)},
    };
}

// Fills the first slots of a zeroed table with the tasks, in order.
inline void FillSlots(TTaskSlots& slots, const std::vector<TAwkwardTask>& tasks) {
    // The loop goes by the tasks alone, so the list must not be longer than the table.
    slots.Reset();
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        TTaskRecord& slot = slots[static_cast<int>(i)];
        StoreProgramName(slot, tasks[i].Program);
        StoreText(slot, tasks[i].Text);
        slot.Status = tasks[i].Status;
        // A whole day count, as DayCountFromCivil gives it.
        slot.Date = tasks[i].Date;
    }
}
