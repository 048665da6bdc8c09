#pragma once
// What the task store tells the user.
#include <string>

namespace TaskMessages {

inline constexpr const char* EnterProgramName = "Введите название программы";
inline constexpr const char* Connecting = "Подключение к базе данных";
// The status line while a load or save waits for another program's to end.
inline constexpr const char* WaitingForOther = "База данных занята другой программой, ожидание…";
inline constexpr const char* CannotOpenDatabase = "Невозможно открыть базу данных или она еще не создана";
inline constexpr const char* CannotOpenFile = "Невозможно открыть файл";
inline constexpr const char* Marked = "Выделенные сообщения успешно помечены";
inline constexpr const char* Deleted = "Выделенные сообщения успешно удалены";
inline constexpr const char* DateExpected = "В начале строки должна быть дата в формате XX.XX.XXXX";
inline constexpr const char* Changed = "Сообщения успешно изменено";
inline constexpr const char* EnterTaskText = "Введите текст задания";
inline constexpr const char* DatabaseFull = "База данных заполнена: не более 1000 заданий";
inline constexpr const char* NotLoaded = "База данных не загружена, изменения не сохранены";
inline constexpr const char* TaskNotFound = "Задание не найдено в базе данных";
inline constexpr const char* DatabaseBusyNotLoaded = "База данных занята другой программой. База данных не загружена";
inline constexpr const char* AlreadyOpen =
    "Ordelin уже открыт с этой базой данных. Закройте его или перейдите в его окно";

inline std::string StatusCount(const std::string& program, int count) {
    return "Для программы \"" + program + "\" " + std::to_string(count) + " заданий";
}

inline std::string Added(const std::string& program) {
    return "Задание для программы \"" + program + "\" успешно добавлено в базу данных";
}

inline std::string DamagedKept(const std::string& keptAs) {
    return "Файл базы данных был поврежден. Он сохранен под именем \"" + keptAs +
           "\", создана новая пустая база данных";
}

// The same when a kept version can bring the tasks back: where to find it, and the newest one.
inline std::string DamagedKeptRestorable(const std::string& keptAs, const std::string& date, const std::string& time,
                                         int count) {
    return DamagedKept(keptAs) +
           ". Задания можно вернуть из сохраненной версии: \"Подключение → Восстановить версию…\" (или команды "
           "ordelin versions и ordelin restore). Последняя версия от " +
           date + " " + time + ", заданий: " + std::to_string(count);
}

inline std::string DamagedNotMoved(const std::string& path) {
    return "Файл базы данных \"" + path + "\" поврежден, но его не удалось переименовать. База данных не загружена";
}

inline std::string FolderInPlace(const std::string& path) {
    return "На месте файла базы данных \"" + path + "\" находится папка. База данных не загружена";
}

inline std::string Unreadable(const std::string& path) {
    return "Нет доступа к файлу базы данных \"" + path +
           "\" или он не читается. Файл оставлен без изменений, база данных не загружена";
}

inline std::string DanglingLink(const std::string& path) {
    return "Файл базы данных \"" + path +
           "\" - ссылка на файл, которого нет (папка не подключена?). Новая база данных не создана, база данных не "
           "загружена";
}

inline std::string NotAFile(const std::string& path) {
    return "На месте файла базы данных \"" + path + "\" находится не обычный файл. База данных не загружена";
}

inline std::string FileReadOnly(const std::string& path) {
    return "Файл базы данных \"" + path + "\" доступен только для чтения, изменения не сохранены";
}

inline std::string ReadOnlyFolder(const std::string& path) {
    return "Папка базы данных \"" + path +
           "\" закрыта для записи. База данных открыта только для чтения, изменения в ней сохранить нельзя";
}

// The tooltip of a control that changes the database while it cannot be saved.
inline constexpr const char* ReadOnlyControl =
    "База данных открыта только для чтения: изменения в ней сохранить нельзя";

inline std::string NotSavedReadOnly(const std::string& path) {
    return "Папка базы данных \"" + path + "\" закрыта для записи, изменения не сохранены";
}

inline std::string DiskFullOnLoad(const std::string& path) {
    return "Недостаточно места на диске для чтения базы данных \"" + path +
           "\". Файл базы данных оставлен без изменений, база данных не загружена";
}

inline std::string WholeFileKept(const std::string& keptAs) {
    return "В базе данных было больше 1000 заданий, сохранены только первые 1000. Прежний файл со всеми "
           "заданиями сохранен под именем \"" +
           keptAs + "\"";
}

}  // namespace TaskMessages

// Tasks in open formats: import and export.
namespace TaskMessages {

inline constexpr const char* ImportEmptyText = "пустой текст задания";
inline constexpr const char* ImportAlreadyThere = "такое задание уже есть в базе данных, пропущено";
inline constexpr const char* ImportNotUtf8 = "Файл не в кодировке UTF-8";
inline constexpr const char* ImportNoTextColumn = "В первой строке файла нет столбца \"text\"";
inline constexpr const char* ImportJsonNotArray = "Файл JSON должен содержать массив заданий";
inline constexpr const char* ImportNoCalendar = "В файле нет календаря (BEGIN:VCALENDAR)";
inline constexpr const char* ImportTooLarge = "Файл слишком велик для списка заданий (больше 16 МБ)";
inline constexpr const char* ImportNothingAdded =
    "Ничего не добавлено: исправьте эти задания в файле или добавьте остальные (--partial)";

inline std::string ImportBadStatus(const std::string& word) { return "неизвестное состояние \"" + word + "\""; }
inline std::string ImportBadDate(const std::string& text) { return "неверная дата \"" + text + "\""; }
inline std::string ImportBadField(const std::string& name) { return "неверное поле \"" + name + "\""; }
inline std::string ImportNotCp1251(const std::string& character) {
    return "символ \"" + character + "\" не входит в кодовую страницу 1251";
}
inline std::string ImportTextTooLong(const std::string& length) {
    return "текст длиннее 255 символов (" + length + ")";
}
inline std::string ImportProgramTooLong(const std::string& length) {
    return "название программы длиннее 99 символов (" + length + ")";
}
// One task of an import file: where it stands, how it begins, what becomes of it.
inline std::string ImportTaskLine(int line, const std::string& excerpt, const std::string& what) {
    return "Строка " + std::to_string(line) + " (\"" + excerpt + "\"): " + what;
}
inline std::string ImportUnclosedQuote(int line) {
    return "Строка " + std::to_string(line) + ": кавычка не закрыта до конца файла";
}
inline std::string ImportJsonSyntax(int line, const std::string& expected) {
    return "Строка " + std::to_string(line) + ": ошибка JSON, ожидалось: " + expected;
}
inline std::string ImportCalendarSyntax(int line, const std::string& found) {
    return "Строка " + std::to_string(line) + ": ошибка в календаре: \"" + found + "\"";
}
inline constexpr const char* UnknownFileType =
    "Неизвестный тип файла: выберите файл .csv, .json, .txt (todo.txt) или .ics";
inline constexpr const char* ImportAsk = "Добавить задания в базу данных?";
inline std::string ImportWillAdd(int count) { return "Будет добавлено заданий: " + std::to_string(count); }
inline std::string ImportWillSkip(int count) { return "Пропущено (уже есть в базе данных): " + std::to_string(count); }
inline std::string ImportCannotAdd(int count) { return "Нельзя добавить: " + std::to_string(count); }
inline std::string ImportMore(int count) { return "и еще " + std::to_string(count); }
inline constexpr const char* ChangedOutside =
    "Файл базы данных изменен другой программой после загрузки, изменения не сохранены";
inline constexpr const char* DatabaseBusy = "База данных занята другой программой, изменения не сохранены";
inline std::string CannotWrite(const std::string& path, const std::string& reason) {
    return "Невозможно записать файл \"" + path + "\": " + reason;
}
inline std::string CannotRead(const std::string& path, const std::string& reason) {
    return "Невозможно открыть файл \"" + path + "\": " + reason;
}
inline std::string CannotAdd(const std::string& reason) { return "Задание не добавлено: " + reason; }
inline std::string Exported(int count, const std::string& path) {
    return "Заданий записано: " + std::to_string(count) + ", файл \"" + path + "\"";
}
inline std::string ImportWouldAdd(int added, int skipped, int refused) {
    return "Будет добавлено заданий: " + std::to_string(added) + ", пропущено: " + std::to_string(skipped) +
           ", нельзя добавить: " + std::to_string(refused);
}
inline std::string ImportAdded(int added, int skipped, int refused) {
    return "Добавлено заданий: " + std::to_string(added) + ", пропущено: " + std::to_string(skipped) +
           ", не добавлено: " + std::to_string(refused);
}
inline std::string ExportedWithoutDate(int slot, const std::string& excerpt) {
    return "Задание " + std::to_string(slot) + " (\"" + excerpt + "\"): дата не календарная, записано без даты";
}
inline std::string ExportedTextChanged(int slot, const std::string& excerpt) {
    return "Задание " + std::to_string(slot) + " (\"" + excerpt +
           "\"): одиночные переводы строки и управляющие символы в iCalendar не передаются, текст записан с "
           "изменениями";
}

}  // namespace TaskMessages

// Undo, redo and kept versions of the database.
namespace TaskMessages {

inline constexpr const char* NoVersions = "Сохраненных версий базы данных нет";
inline constexpr const char* VersionDamaged = "повреждена";
inline std::string VersionNotFound(const std::string& name) { return "Версия \"" + name + "\" не найдена"; }
inline std::string VersionCannotRestore(const std::string& name) {
    return "Версия \"" + name + "\" повреждена и не может быть восстановлена";
}
inline std::string Restored(const std::string& date, const std::string& time, int count) {
    return "База данных восстановлена из версии от " + date + " " + time + ", заданий: " + std::to_string(count);
}
inline std::string CannotListVersions(const std::string& reason) {
    return "Невозможно прочитать сохраненные версии: " + reason;
}

inline constexpr const char* Undo = "Отменить";
inline constexpr const char* Redo = "Повторить";
// "Отменить: удаление 3 заданий"; the bare word when there is nothing to name.
inline std::string WithChange(const char* command, const std::string& change) {
    return change.empty() ? std::string(command) : std::string(command) + ": " + change;
}
// The status line after an undo or a redo: "Отменено: удаление 3 заданий".
inline std::string Undone(const std::string& change) {
    return change.empty() ? std::string("Изменение отменено") : "Отменено: " + change;
}
inline std::string Redone(const std::string& change) {
    return change.empty() ? std::string("Изменение повторено") : "Повторено: " + change;
}
// "задания" after 1, 21, 31, ... (but not 11), "заданий" after the rest: the genitive after a number.
inline std::string TasksOf(int count) {
    return std::to_string(count) + (count % 10 == 1 && count % 100 != 11 ? " задания" : " заданий");
}
inline constexpr const char* ChangeAdd = "добавление задания";
inline constexpr const char* ChangeEdit = "изменение задания";
inline constexpr const char* ChangeImport = "импорт заданий";
inline std::string ChangeDelete(int count) { return "удаление " + TasksOf(count); }
// action: the index of the action list, 0 to 3.
inline std::string ChangeMark(int count, int action) {
    static constexpr const char* one[] = {"активного", "важного", "выполненного", "отмененного"};
    static constexpr const char* many[] = {"активных", "важных", "выполненных", "отмененных"};
    const bool single = count % 10 == 1 && count % 100 != 11;
    return "пометка " + TasksOf(count) + " как " + (single ? one : many)[action];
}
inline std::string ChangeRestore(const std::string& date, const std::string& time) {
    return "восстановление версии от " + date + " " + time;
}

}  // namespace TaskMessages
