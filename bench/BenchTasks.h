#pragma once
// A full table of 1000 tasks of Russian text for the benchmarks and their data: the same table every
// time, so figures from different programs describe the same database.
#include <iterator>
#include <random>
#include <string>

#include "archive/TZLBArchive.h"
#include "platform/FileSystem.h"
#include "taskstore/TTaskRecord.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskSlots.h"
#include "taskstore/WorkFile.h"

namespace bench {

inline const char* const TaskWords[] = {
    "проверить", "отчет",        "по",           "продажам",  "за",          "квартал",     "позвонить",
    "клиенту",   "обновить",     "документацию", "исправить", "ошибку",      "в",           "модуле",
    "печати",    "согласовать",  "договор",      "с",         "поставщиком", "подготовить", "презентацию",
    "для",       "совещания",    "отправить",    "счет",      "бухгалтерии", "уточнить",    "сроки",
    "поставки",  "оборудования", "написать",     "письмо",    "директору",   "перенести",   "встречу",
    "на",        "пятницу",      "проверить",    "резервные", "копии",       "сервера",     "заказать",
    "картриджи", "принтера",     "обсудить",     "бюджет",    "следующего",  "года",
};

inline const char* const TaskPrograms[] = {"Бухгалтерия", "Склад", "Сайт компании", "Отдел кадров", "Ордерлин 2.0"};

// taskCount tasks (1000 when not given) of 30 to 250 letters; programCount programs (1 to 5) share
// them in turn. With distinctPrograms every task has a program of its own.
inline void FillTaskTable(int programCount, int taskCount = TTaskSlots::Count, bool distinctPrograms = false) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> length(30, 250), word(0, static_cast<int>(std::size(TaskWords)) - 1),
        status(0, 3);
    const int statuses[] = {tsActive, tsImportant, tsDone, tsCancelled};
    TaskSlots.Reset();
    for (int i = 0; i < TTaskSlots::Count; ++i) {
        std::string text;
        const int target = length(random);
        while (static_cast<int>(text.size()) < target * 2) {  // two UTF-8 bytes a letter
            if (!text.empty()) text += ' ';
            text += TaskWords[word(random)];
        }
        if (i >= taskCount) continue;  // the same texts for the first tasks, whatever the count
        TTaskRecord& slot = TaskSlots[i];
        if (distinctPrograms)
            StoreProgramName(slot, std::string(TaskPrograms[i % 5]) + " " + std::to_string(i));
        else
            StoreProgramName(slot, TaskPrograms[i % programCount]);
        StoreText(slot, text);
        slot.Status = static_cast<std::uint8_t>(statuses[status(random)]);
        slot.Date = 45000 + i % 400;
    }
}

// Writes the table as the program saves it: the work file of live slots, added to a new archive at
// fcMaximum, then removed. An existing file of that name is replaced.
inline void WriteDatabaseFile(const std::string& databasePath) {
    const std::string work = WorkFilePath(databasePath);
    ordelin::platform::TryRemoveFile(databasePath);
    WriteLiveSlots(work, TaskSlots);
    TZLBArchive archive;
    archive.CreateArchive(databasePath);
    archive.SetCompressionLevel(fcMaximum);
    archive.AddFile(work);
    archive.CloseArchive();
    ordelin::platform::TryRemoveFile(work);
}

}  // namespace bench
