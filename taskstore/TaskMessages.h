/*
 * Supplies the Russian wording shown to the user when tasks are loaded, saved, imported, exported,
 * merged, synchronised, undone or restored from a version. Fixed texts are compile-time constants,
 * and texts that carry values are inline functions that build a new string from their arguments;
 * nothing here keeps state or touches a file. Some functions return only a fragment, such as a
 * count with the right ending or a reason, which is meant to go inside a longer sentence. Many
 * texts also state an outcome, for example that the file was left unchanged, so a caller may
 * choose one only when that outcome is true.
 */
#pragma once
// What the task store tells the user.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TaskMessages {

// The pointer is constexpr, so it can be used in constant tables, and inline, so that every source
// file including this header shares one variable and no .cpp file has to define it.
inline constexpr const char* EnterProgramName = "Введите название программы";
inline constexpr const char* Connecting = "Подключение к базе данных";
// The status line while a load or save waits for another program's to end.
inline constexpr const char* WaitingForOther = "База данных занята другой программой, ожидание…";
// Has no closing full stop because CannotReadDatabase continues it with a colon and the file's
// path. A full stop added here would land in the middle of that sentence.
inline constexpr const char* CannotOpenDatabase = "Невозможно открыть базу данных или она еще не создана";
inline constexpr const char* CannotOpenFile = "Невозможно открыть файл";
// Marked and Deleted are the Confirmation texts in the constexpr table TaskActions. They have to
// stay constant expressions of type const char*; turned into functions that build a std::string,
// they would no longer fit that table.
inline constexpr const char* Marked = "Выделенные сообщения успешно помечены";
inline constexpr const char* Deleted = "Выделенные сообщения успешно удалены";
inline constexpr const char* DateExpected = "В начале строки должна быть дата в формате XX.XX.XXXX";
inline constexpr const char* Changed = "Сообщения успешно изменено";
inline constexpr const char* EnterTaskText = "Введите текст задания";
// The limit of 1000 is spelled out in the text and not taken from a constant. WholeFileKept,
// VersionWholeKept and MergeOverflow spell it out too, so a change of the limit means editing all
// four by hand.
inline constexpr const char* DatabaseFull = "База данных заполнена: не более 1000 заданий";
inline constexpr const char* NotLoaded = "База данных не загружена, изменения не сохранены";
inline constexpr const char* TaskNotFound = "Задание не найдено в базе данных";
// The load's counterpart of DatabaseBusy, which is worded for a save. The two are not
// interchangeable: this one says that no database is loaded, the other that the user's changes
// were not written.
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
    // Ends without a full stop on purpose, since DamagedKeptRestorable adds its own ". " and goes
    // on from there. The text states that the damaged file has been renamed and an empty database
    // created, so both steps must have succeeded before it is shown.
    return "Файл базы данных был поврежден. Он сохранен под именем \"" + keptAs +
           "\", создана новая пустая база данных";
}

// The same when a kept version can bring the tasks back: where to find it, and the newest one.
inline std::string DamagedKeptRestorable(const std::string& keptAs, const std::string& date, const std::string& time,
                                         int count) {
    // Builds on DamagedKept so that both variants describe the damage in the same words. The count
    // stands after "заданий:" and not before a noun, so it needs no ending to agree with: 1, 3 and
    // 21 all read correctly. The date and time are inserted as given, already formatted.
    return DamagedKept(keptAs) +
           ". Задания можно вернуть из сохраненной версии: \"Подключение → Восстановить версию…\" (или команды "
           "ordelin versions и ordelin restore). Последняя версия от " +
           date + " " + time + ", заданий: " + std::to_string(count);
}

inline std::string DamagedNotMoved(const std::string& path) {
    // For the case where the rename that DamagedKept reports did not work. No new database is
    // promised here, because the damaged file still occupies the name.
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
    // Tells the user that no new database was made. Creating one through a link whose target is
    // missing, say on an unmounted folder, could leave a second, empty database where the real one
    // belongs.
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
    // Shown for a database that did load but can only be read. NotSavedReadOnly is the wording for
    // the same folder when a save was attempted and its changes were not written.
    return "Папка базы данных \"" + path +
           "\" закрыта для записи. База данных открыта только для чтения, изменения в ней сохранить нельзя";
}

// The tooltip of a control that changes the database while it cannot be saved.
inline constexpr const char* ReadOnlyControl =
    "База данных открыта только для чтения: изменения в ней сохранить нельзя";

inline std::string NotSavedReadOnly(const std::string& path) {
    return "Папка базы данных \"" + path + "\" закрыта для записи, изменения не сохранены";
}

inline std::string LockRefused(const std::string& lockPath) {
    // Names the lock file and not the database, because that is the file the user has to delete or
    // open up to the group. Closing the program for all users comes first in the advice: a lock
    // file deleted while somebody still uses it no longer keeps two programs apart.
    return "Файл блокировки \"" + lockPath +
           "\" нельзя открыть для записи (его создал другой пользователь, или на его месте папка). База данных "
           "открыта только для чтения, изменения в ней сохранить нельзя. Закройте Ordelin у всех пользователей и "
           "удалите этот файл или разрешите группе запись в него";
}

inline std::string NotSavedLockRefused(const std::string& lockPath) {
    // The save's form of LockRefused. It gives the same remedy, so a change to the advice in one
    // belongs in the other as well.
    return "Файл блокировки \"" + lockPath +
           "\" нельзя открыть для записи, изменения не сохранены. Закройте Ordelin у всех пользователей и удалите "
           "этот файл или разрешите группе запись в него";
}

inline std::string LockFolderMissing(const std::string& folder) {
    // Takes the folder and not the database's path, unlike ReadOnlyFolder, whose argument is
    // called path. The text names it as the folder that could not be found.
    return "Папка базы данных \"" + folder +
           "\" не найдена. База данных открыта только для чтения, изменения в ней сохранить нельзя. Проверьте путь "
           "к базе данных или подключите папку";
}

inline std::string NotSavedLockFolderMissing(const std::string& folder) {
    return "Папка базы данных \"" + folder +
           "\" не найдена, изменения не сохранены. Проверьте путь к базе данных или подключите папку";
}

inline std::string DamagedLeft(const std::string& path) {
    // Unlike DamagedKept, this is for a caller that neither renamed the file nor made a new one.
    // It sends the user to the window, where the damaged file is set aside under another name, or
    // to a kept version.
    return "Файл базы данных \"" + path +
           "\" поврежден. Он оставлен без изменений, база данных не загружена. Откройте его в окне Ordelin, чтобы "
           "сохранить поврежденный файл под другим именем и создать новую базу данных, или восстановите его из "
           "сохраненной версии";
}

inline std::string NotAnArchive(const std::string& path) {
    return "Файл \"" + path +
           "\" - не база данных Ordelin. Он оставлен без изменений. Укажите файл Ordelin.dat или экспортируйте "
           "задания в этот формат командой import";
}

inline std::string DisplacedKept(const std::string& keptAs) {
    // The file named here belongs to the other program and was displaced by the save. Its tasks
    // may be missing from the database now in place, so the text has to carry the name under which
    // that file can be found.
    return "Во время сохранения другая программа (например, синхронизация) заменила файл базы данных. Ее файл "
           "сохранен под именем \"" +
           keptAs + "\": восстановите из него задания, которых не хватает";
}

inline std::string DiskFullOnLoad(const std::string& path) {
    return "Недостаточно места на диске для чтения базы данных \"" + path +
           "\". Файл базы данных оставлен без изменений, база данных не загружена";
}

// written: the tasks the save wrote (fewer than 1000 once some of the first 1000 were deleted).
inline std::string WholeFileKept(const std::string& keptAs, int written) {
    return "В базе данных было больше 1000 заданий, записано только " + std::to_string(written) +
           ". Прежний файл со всеми заданиями сохранен под именем \"" + keptAs + "\"";
}

// A load or save that failed, for a user who sees no error box: the reason in Russian and what to do;
// the file layer's own words may follow in parentheses (WithDetail).
inline std::string WithDetail(const std::string& message, const std::string& detail) {
    // An empty detail returns the message untouched, which avoids a trailing " ()". With detail
    // "EACCES" the result is the message followed by " (EACCES)".
    return detail.empty() ? message : message + " (" + detail + ")";
}
inline std::string NotSavedDiskFull(const std::string& path) {
    // One of three texts for a save that failed, chosen by cause: no space here, a refusal by the
    // system in NotSavedRefused, and anything else in NotSavedFailed. Each ends with its own
    // remedy, so a wrong choice sends the user to check the wrong thing.
    return "Изменения не сохранены: на диске не хватает места для файла базы данных \"" + path +
           "\". Освободите место на диске и повторите";
}
inline std::string NotSavedRefused(const std::string& path) {
    return "Изменения не сохранены: система не дает записать файл базы данных \"" + path +
           "\". Проверьте права на файл и его папку и не защищен ли файл от изменений, затем повторите";
}
inline std::string NotSavedFailed(const std::string& path) {
    // Promises that the database file was left as it was. That holds only if the save failed
    // before the file was replaced.
    return "Изменения не сохранены: файл базы данных \"" + path +
           "\" записать не удалось, он оставлен без изменений. Проверьте, что диск и папка доступны, и повторите";
}
inline std::string CannotCreateDatabase(const std::string& path) {
    return "Невозможно создать или прочитать базу данных \"" + path +
           "\". Проверьте, что папка существует и открыта для записи и что на диске есть место, затем повторите";
}
inline std::string CannotReadDatabase(const std::string& path) {
    // The constant is wrapped in std::string because two const char pointers cannot be joined with
    // +. Once the left side is a string, the rest of the chain appends to it.
    return std::string(CannotOpenDatabase) + ": файл \"" + path +
           "\" прочитан не до конца и оставлен без изменений. Повторите; если ошибка не пройдет, восстановите "
           "сохраненную версию (ordelin versions, ordelin restore)";
}

}  // namespace TaskMessages

// Tasks in open formats: import and export.
namespace TaskMessages {

// Starts in lower case and has no full stop because it is a reason and not a sentence. Such
// reasons fit after the colon in ImportTaskLine, CannotAdd and CannotEdit; the same goes for the
// other lower-case texts of this group.
inline constexpr const char* ImportEmptyText = "пустой текст задания";
inline constexpr const char* ImportAlreadyThere = "такое задание уже есть в базе данных, пропущено";
inline constexpr const char* ImportNotUtf8 = "Файл не в кодировке UTF-8";
inline constexpr const char* ImportNoTextColumn = "В первой строке файла нет столбца \"text\"";
inline constexpr const char* ImportJsonNotArray = "Файл JSON должен содержать массив заданий";
inline constexpr const char* ImportNoCalendar = "В файле нет календаря (BEGIN:VCALENDAR)";
// The 16 MB here and in StdInTooLong are plain text. They have to be kept in step with the limits
// the readers apply.
inline constexpr const char* ImportTooLarge = "Файл слишком велик для списка заданий (больше 16 МБ)";
inline constexpr const char* StdInTooLong = "стандартный ввод длиннее 16 МБ, чтение остановлено";
// Says that the whole import was held back because of some bad tasks, and names the switch that
// lets the others through. It is untrue once a single task has been added.
inline constexpr const char* ImportNothingAdded =
    "Ничего не добавлено: исправьте эти задания в файле или добавьте остальные (--partial)";

inline constexpr const char* ImportNoProgram =
    "не указана программа: укажите ее в файле или при импорте (--program НАЗВАНИЕ)";
inline constexpr const char* NotAFolder = "это не папка и создать ее нельзя";
inline constexpr const char* ImportAskProgram =
    "У некоторых заданий в файле не указана программа. Для какой программы их добавить?";
inline constexpr const char* ImportNotText = "Файл не текстовый: это не список заданий";
inline std::string ImportControlChar(const std::string& name) {
    return "управляющий символ " + name + " в тексте или программе";
}
inline std::string ImportStatusChanged(const std::string& status) {
    return "задание уже есть, состояние изменено на \"" + status + "\"";
}
// "у 1 задания", "у 3 заданий": how many tasks of an import file a note concerns.
inline std::string OfTasks(int count) {
    // Chooses the genitive ending by the last digits. 1, 21 and 121 give "задания"; 0, 3, 11 and
    // 111 give "заданий", since 111 % 10 is 1 but 111 % 100 is 11. Two forms are enough only
    // because "у" puts the whole phrase in the genitive; after a bare nominative number Russian
    // would need a third form for 2, 3 and 4.
    return "у " + std::to_string(count) + (count % 10 == 1 && count % 100 != 11 ? " задания" : " заданий");
}
// A fragment that names what is lost and for how many tasks: 21 gives "срок у 21 задания". It
// needs a lead in front, such as ImportDroppedLead, to become a sentence.
inline std::string ImportDroppedDue(int n) { return "срок " + OfTasks(n); }
inline std::string ImportDroppedRepeat(int n) { return "повторение " + OfTasks(n); }
inline std::string ImportDroppedAlarm(int n) { return "напоминание " + OfTasks(n); }
inline std::string ImportDroppedLowPriority(int n) { return "приоритет от 5 до 9 " + OfTasks(n); }
inline std::string ImportDroppedCategories(int n) { return "вторая и следующие категории " + OfTasks(n); }
// Events and journal entries are not tasks, so OfTasks would name the wrong thing. With the number
// after a colon, no ending has to agree with it.
inline std::string ImportDroppedEvents(int n) { return "события пропущены: " + std::to_string(n); }
inline std::string ImportDroppedJournals(int n) { return "записи журнала пропущены: " + std::to_string(n); }
// The range of years is written out here, so it must match the rule by which the import expands
// two digits: 30 is read as 1930 and 29 as 2029.
inline std::string ImportTwoDigitYears(int n) { return "год из двух цифр прочитан как 1930–2029 " + OfTasks(n); }
// OfTasks stands in the middle here, so it must not bring punctuation of its own; the comma after
// it belongs to this text.
inline std::string ImportNoCreated(int n) { return "нет даты создания " + OfTasks(n) + ", поставлена сегодняшняя"; }
// Both leads end with a colon and a space, so the first fragment can be appended directly.
// Separators between further fragments are left to the caller.
inline constexpr const char* ImportDroppedLead = "Не переносится: ";
inline constexpr const char* ImportAssumedLead = "При чтении принято: ";
inline std::string ImportBadStatus(const std::string& word) { return "неизвестное состояние \"" + word + "\""; }
inline std::string ImportBadDate(const std::string& text) { return "неверная дата \"" + text + "\""; }
inline std::string ImportBadField(const std::string& name) { return "неверное поле \"" + name + "\""; }
inline std::string ImportNotCp1251(const std::string& character) {
    return "символ \"" + character + "\" не входит в кодовую страницу 1251";
}
// The length comes as a string, so the caller decides how it is written. The limits of 255 here
// and 99 in ImportProgramTooLong count characters as stored in code page 1251, not UTF-8 bytes.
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
    // Syntax errors name only a line, with no excerpt as in ImportTaskLine, because at that point
    // there may be no complete task to quote.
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
inline std::string ImportWillUpdate(int count) {
    return "Будет обновлено (изменится состояние): " + std::to_string(count);
}
inline std::string ImportWillSkip(int count) { return "Пропущено (уже есть в базе данных): " + std::to_string(count); }
inline std::string ImportCannotAdd(int count) { return "Нельзя добавить: " + std::to_string(count); }
inline std::string ImportMore(int count) { return "и еще " + std::to_string(count); }
inline constexpr const char* ChangedOutside =
    "Файл базы данных изменен другой программой после загрузки, изменения не сохранены";
// A change made while another program changed the file, applied to what the file held then.
inline constexpr const char* AppliedToNewContents =
    "Файл базы данных был изменен другой программой, изменение применено к новому содержимому файла";
// The same, with the ticked tasks the other program had already deleted (their texts, UTF-8).
inline std::string AppliedPassingOver(const std::vector<std::string>& texts) {
    // With nothing passed over, the plain sentence is returned. Going on would leave a colon with
    // no list behind it.
    if (texts.empty()) return AppliedToNewContents;
    std::string out = std::string(AppliedToNewContents) + ". Пропущены задания, которых больше нет в базе данных:";
    // The opening quote is part of the separator, and the closing one is added after each text.
    // Two texts A and B therefore come out as "A", "B", with no comma left at the end.
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i == 0 ? " \"" : ", \"") + texts[i] + "\"";
    return out;
}
inline constexpr const char* DatabaseBusy = "База данных занята другой программой, изменения не сохранены";
// The export's file could not be written: what to check first, then the system's own words.
inline std::string CannotWrite(const std::string& path, const std::string& reason) {
    // The reason is put in parentheses without a check, unlike in WithDetail, so it is expected to
    // be non-empty. An empty one would leave a bare "()".
    return "Невозможно записать файл \"" + path +
           "\". Проверьте, что папка существует, в нее можно писать и на диске есть место (" + reason + ")";
}
inline std::string CannotRead(const std::string& path, const std::string& reason) {
    return "Невозможно открыть файл \"" + path + "\": " + reason;
}
inline std::string CannotAdd(const std::string& reason) { return "Задание не добавлено: " + reason; }
inline std::string CannotEdit(const std::string& reason) { return "Задание не изменено: " + reason; }
inline std::string Exported(int count, const std::string& path) {
    return "Заданий записано: " + std::to_string(count) + ", файл \"" + path + "\"";
}
inline std::string ExportIsDatabase(const std::string& path) {
    // States that no tasks were written to the file. The check that leads here therefore has to
    // run before the export opens or empties its target; otherwise the database itself would
    // already be damaged. ExportNotAFile makes the same statement.
    return "Файл \"" + path +
           "\" - это база данных заданий (или ее версия, рабочий файл, файл блокировки), задания в него не "
           "записаны. Выберите другое имя файла";
}
inline std::string ExportNotAFile(const std::string& path) {
    return "\"" + path +
           "\" - не обычный файл (папка, канал или устройство), задания в него не записаны. Выберите другое имя "
           "файла";
}
// ordelin-archive: names an archive may not give and names it cannot store.
inline std::string ArchiveNameRefused(int index, const std::string& name, const std::string& detail) {
    // The index identifies the entry even when its name is hard to read or holds unusual
    // characters. The text says the file was not extracted, so the name has to be refused before
    // anything is created on disk.
    return "Файл (" + std::to_string(index) + ") не извлечен: его имя в архиве \"" + name +
           "\" недопустимо (разделитель папок, диск, шаг \"..\" или символ NUL), с ним файл мог бы попасть вне "
           "выбранной папки. Архив может быть подделан, извлекайте из него только то, чему доверяете (" +
           detail + ")";
}
inline std::string ArchiveNameNotCp1251(const std::string& name, const std::string& stored) {
    // Shows both the real name and what code page 1251 would make of it, so the user can see which
    // characters are lost. It also says the archive is unchanged, so the names must be checked
    // before writing to it starts.
    return "Файл \"" + name +
           "\" не добавлен: в его имени есть символы вне кодовой страницы 1251, в архиве "
           "оно стало бы \"" +
           stored + "\". Переименуйте файл. Архив не изменен";
}
// ", обновлено: 2" when an import changes tasks already there, nothing otherwise.
inline std::string UpdatedCount(int updated) {
    // Brings its own leading comma and space, so callers can put it straight after a number. Zero
    // gives an empty string, and the sentence around it closes up with no gap.
    return updated > 0 ? ", обновлено: " + std::to_string(updated) : std::string();
}
inline std::string ImportWouldAdd(int added, int skipped, int refused, int updated = 0) {
    // The updated count is the last parameter but is printed second: (5, 2, 1, 3) reads as 5
    // added, 3 updated, 2 skipped, 1 refused. Its default of 0 drops that part for imports that
    // change no existing task. All four are int, so the compiler does not notice swapped
    // arguments.
    return "Будет добавлено заданий: " + std::to_string(added) + UpdatedCount(updated) +
           ", пропущено: " + std::to_string(skipped) + ", нельзя добавить: " + std::to_string(refused);
}
inline std::string ImportAdded(int added, int skipped, int refused, int updated = 0) {
    // The same counts in the same order as ImportWouldAdd, but in the past tense. It belongs after
    // the save, the other before the user has agreed.
    return "Добавлено заданий: " + std::to_string(added) + UpdatedCount(updated) +
           ", пропущено: " + std::to_string(skipped) + ", не добавлено: " + std::to_string(refused);
}
// The head of one file's part of the question box when several files are imported at once.
inline std::string ImportFromFile(const std::string& name) { return "Файл \"" + name + "\":"; }
// The last line of that box before the question: all the files together.
inline std::string ImportAllFiles(int added, int skipped, int refused, int updated = 0) {
    // Expects totals already added up over the files; nothing is summed here.
    return "Всего из файлов: будет добавлено заданий: " + std::to_string(added) + UpdatedCount(updated) +
           ", пропущено: " + std::to_string(skipped) + ", нельзя добавить: " + std::to_string(refused);
}
inline std::string ExportedWithoutDate(int slot, const std::string& excerpt) {
    // Says that the task was still exported, only without its date. It is a note on one task and
    // not an error that ends the export.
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
inline std::string VersionWholeKept(const std::string& keptAs, std::int64_t records) {
    // The record count is 64-bit because it describes what a file holds, which is not bound by the
    // table's 1000 tasks. For 1200 records the text says that the first 1000 were restored and
    // that the full version was kept, so that copy must exist before this is shown.
    return "В версии было " + std::to_string(records) +
           " заданий, восстановлены только первые 1000. Версия со всеми заданиями сохранена под именем \"" + keptAs +
           "\"";
}
inline std::string KeptVersionReadOnly(const std::string& path) {
    // Explains why a version opened like a database refuses changes, and points to the restore as
    // the way to bring it back.
    return "Файл \"" + path +
           "\" - сохраненная версия базы данных. Она открыта только для чтения; чтобы вернуть ее, используйте "
           "восстановление версии";
}
inline std::string VersionsFolderNotWritable(const std::string& folder) {
    // A lasting condition, unlike VersionNotKeptDiskFull: no versions are kept until the rights
    // change. VersionsFolderNotOwn covers the case where a file or link stands in the folder's
    // place and has to be moved away.
    return "Версии базы данных не сохраняются: нет прав на запись в папку \"" + folder +
           "\". Дайте себе права на эту папку или храните базу данных в своей папке";
}
inline std::string VersionsFolderNotOwn(const std::string& folder) {
    return "Версии базы данных не сохраняются: \"" + folder +
           "\" - не папка версий (на ее месте файл или ссылка). Переименуйте или удалите его, чтобы версии "
           "снова сохранялись";
}
inline std::string VersionNotKeptDiskFull(const std::string& folder) {
    // Says outright that the user's changes were saved. It therefore fits only a save that went
    // through without its version, not one that failed for lack of space, which is what
    // NotSavedDiskFull is for.
    return "Версия базы данных не сохранена: на диске мало места (папка \"" + folder +
           "\"). Изменения сохранены; освободите место на диске, чтобы версии снова сохранялись";
}

// Undo and Redo are the commands passed to WithChange, which adds the colon and the name of the
// step. They carry no punctuation, so they can also stand alone in a menu.
inline constexpr const char* Undo = "Отменить";
inline constexpr const char* Redo = "Повторить";
// "Отменить: удаление 3 заданий"; the bare word when there is nothing to name.
inline std::string WithChange(const char* command, const std::string& change) {
    // The change is one of the Change texts below, which start in lower case so that they read on
    // after the colon. With ChangeMark for 21 important tasks the result is "Отменить: пометка 21
    // задания как важного".
    return change.empty() ? std::string(command) : std::string(command) + ": " + change;
}
// The status line after an undo or a redo: "Отменено: удаление 3 заданий".
inline std::string Undone(const std::string& change) {
    // Without a name for the step, a full sentence is used in place of the bare word, since
    // "Отменено" alone would not say what was undone.
    return change.empty() ? std::string("Изменение отменено") : "Отменено: " + change;
}
inline std::string Redone(const std::string& change) {
    return change.empty() ? std::string("Изменение повторено") : "Повторено: " + change;
}
// "задания" after 1, 21, 31, ... (but not 11), "заданий" after the rest: the genitive after a number.
inline std::string TasksOf(int count) {
    // The same test as in OfTasks, without the preposition: 101 gives "101 задания", while 111
    // gives "111 заданий" because its last two digits are 11. The rule is written out separately
    // in both functions and again in ChangeMark, so a change to it has to reach all three.
    return std::to_string(count) + (count % 10 == 1 && count % 100 != 11 ? " задания" : " заданий");
}
inline constexpr const char* ChangeAdd = "добавление задания";
inline constexpr const char* ChangeEdit = "изменение задания";
inline constexpr const char* ChangeImport = "импорт заданий";
inline std::string ChangeDelete(int count) { return "удаление " + TasksOf(count); }
// one, many: the adjective after one task and after several ("важного", "важных"), from the action's row.
inline std::string ChangeMark(int count, const char* one, const char* many) {
    // Repeats the test of TasksOf so that noun and adjective agree: 21 gives "21 задания как
    // важного", 11 gives "11 заданий как важных". If the two tests differed, a singular noun could
    // meet a plural adjective.
    const bool single = count % 10 == 1 && count % 100 != 11;
    // The chosen adjective must not be null, because appending a null pointer to a string is
    // undefined behaviour. The delete row of TaskActions holds null for both forms; ActionChange
    // keeps it away from here by testing Deletes first.
    return "пометка " + TasksOf(count) + " как " + (single ? one : many);
}
inline std::string ChangeRestore(const std::string& date, const std::string& time) {
    return "восстановление версии от " + date + " " + time;
}

// The undo step of a merge of copies from another computer.
inline constexpr const char* ChangeMerge = "объединение с копией с другого компьютера";

// A copy of the database that a sync client left beside it has been merged into it.
struct TMergedCopyCounts {
    // The three counts start at zero, so a merge adds up only what it really did, and a count left
    // untouched prints as 0.
    int Added = 0;
    int Changed = 0;
    int Deleted = 0;
    // False when no earlier version common to both copies was found. It starts as true, so a merge
    // without such a base has to clear it, or the user is not told why nothing was deleted.
    bool HadBase = true;
};

inline std::string MergedFromOtherComputer(const std::string& copyName, const TMergedCopyCounts& counts) {
    std::string text = "Внесены изменения с другого компьютера (файл \"" + copyName + "\"): добавлено " +
                       std::to_string(counts.Added) + ", изменено " + std::to_string(counts.Changed) + ", удалено " +
                       std::to_string(counts.Deleted);
    // Without a common earlier version, a task missing from one copy may have been deleted there
    // or added in the other, and nothing tells the two cases apart. The text therefore says that
    // tasks of both copies were kept; Deleted is expected to be 0 in this case.
    if (!counts.HadBase) text += ". Общая прежняя версия не найдена: ничего не удалено, оставлены задания обеих копий";
    return text;
}

// One line per task that both computers changed, or one deleted and the other changed.
inline std::string MergeConflictBoth(const std::string& caption) {
    // Names a single caption because one variant won. MergeConflictBothKept takes two captions,
    // for the case where both variants remain as separate tasks.
    return "Изменено на обоих компьютерах, оставлен один вариант: \"" + caption + "\"";
}
inline std::string MergeConflictBothKept(const std::string& here, const std::string& there) {
    return "Изменено на обоих компьютерах, оставлены оба варианта: \"" + here + "\" и \"" + there + "\"";
}
inline std::string MergeConflictDeleted(const std::string& caption) {
    // A change wins over a deletion: the task named here is still in the database, and the user
    // can delete it again if that was meant.
    return "Удалено на одном компьютере и изменено на другом, оставлено: \"" + caption + "\"";
}
inline std::string MergeOverflow(int count, const std::string& keptAs) {
    // The tasks that did not fit now exist only in the copy named here, so that file must be kept
    // when this text is used.
    return "Не поместились в базу данных (не более 1000 заданий): " + std::to_string(count) +
           ". Они остались в копии \"" + keptAs + "\"";
}

inline std::string MergeNotSaved(const std::string& copyName) {
    // Promises that the copy is still in place, so the copy may be moved away only after the
    // merged database has been written.
    return "Изменения с другого компьютера (файл \"" + copyName +
           "\") не сохранены: база данных не записана. Копия оставлена на месте";
}
inline std::string MergedCopyNotMoved(const std::string& copyPath) {
    // Gives the full path and not just the name as the other merge texts do, because the user has
    // to find the file where it stayed.
    return "Копию \"" + copyPath + "\" не удалось перенести в папку версий, она осталась на месте";
}

// The sync with a task list on a CalDAV server (ordelin sync).
inline constexpr const char* SyncWrongPassword =
    "Сервер не принял имя пользователя или пароль. Проверьте их и запустите синхронизацию снова; ничего не изменено";
// Names the --url switch, so it suits the command line. SyncNoSuchListWindow says the same for the
// window, with its button in place of the switch.
inline constexpr const char* SyncNoSuchList =
    "На сервере нет такого списка задач. Проверьте адрес списка (--url) и запустите синхронизацию снова; ничего не "
    "изменено";
// Like its neighbours, it ends by saying that nothing was changed. These texts fit failures met
// before the first write on either side; once something has been written, SyncUnfinished is the
// one that stays true.
inline constexpr const char* SyncUnreachable =
    "Сервер недоступен. Проверьте адрес и подключение к сети и запустите синхронизацию снова; ничего не изменено";
inline constexpr const char* SyncCertificate =
    "Сертификат сервера не принят: соединение может быть подменено. Проверьте адрес сервера или установите его "
    "сертификат в систему; ничего не изменено";
inline constexpr const char* SyncInsecureUrl =
    "Пароль передается только по https (по http — только на этот компьютер, 127.0.0.1). Укажите адрес, "
    "начинающийся с https://; ничего не изменено";
inline constexpr const char* SyncServerError = "Сервер ответил ошибкой; ничего не изменено";
// The only failure text here that admits partial work. It promises that the next run finishes
// without repeats, which needs each completed step to be recorded as it is done.
inline constexpr const char* SyncUnfinished =
    "Синхронизация прервана на стороне сервера. Сделанное записано: запустите синхронизацию снова, она закончит "
    "работу без повторов";
inline constexpr const char* SyncStateUnreadable = "Не удалось прочитать или записать сведения о прошлой синхронизации";
// True only if the database is saved before anything is sent to the server. With the order
// reversed, a failed save would leave the server already changed.
inline constexpr const char* SyncNotSaved = "База данных не сохранена, на сервере ничего не изменено";
inline constexpr const char* SyncNotTransferred = "не перенесено: ";
// When both sides changed the same value, the one in Ordelin wins. The text ends with a colon and
// a space so that the value or task can be appended directly.
inline constexpr const char* SyncConflict = "изменено с обеих сторон, оставлено значение Ordelin: ";
inline constexpr const char* SyncKeptOverDelete = "удалено с одной стороны и изменено с другой, оставлено: ";
inline constexpr const char* SyncDryRun = "Пробный запуск: ничего не изменено";
inline constexpr const char* SyncNeedsUrl =
    "Укажите адрес списка задач (--url) и имя пользователя (--user) или сохраните их командой \"ordelin sync setup\"";
inline constexpr const char* SyncNeedsPasswordFile =
    "Укажите файл с паролем: --password-file ФАЙЛ (или сохраните пароль в хранилище паролей командой \"ordelin sync "
    "setup --password-file ФАЙЛ\")";
// The password in the desktop's secret service (ordelin sync setup --password-file, ordelin sync forget).
inline constexpr const char* SyncPasswordStored =
    "Пароль сохранен в хранилище паролей рабочего стола; следующие запуски без --password-file возьмут его оттуда";
// States that the password was not written to any file, so a setup without a secret service must
// not fall back to storing it elsewhere.
inline constexpr const char* SyncNoSecretService =
    "На этом компьютере нет хранилища паролей рабочего стола (Secret Service, например gnome-keyring): пароль не "
    "сохранен, ни в какой файл он не записан. Указывайте его при каждом запуске: --password-file ФАЙЛ";
inline constexpr const char* SyncSecretNotStored =
    "Хранилище паролей рабочего стола не сохранило пароль. Разблокируйте его и повторите \"ordelin sync setup\" или "
    "указывайте пароль при каждом запуске: --password-file ФАЙЛ";
inline constexpr const char* SyncSecretNotRead =
    "Не удалось взять пароль из хранилища паролей рабочего стола. Разблокируйте его и запустите снова или укажите "
    "--password-file ФАЙЛ; ничего не изменено";
inline constexpr const char* SyncPasswordForgotten = "Пароль удален из хранилища паролей рабочего стола";
inline constexpr const char* SyncNoStoredPassword =
    "В хранилище паролей рабочего стола нет пароля для этого адреса и пользователя";
inline constexpr const char* SyncNoSecretServiceToForget =
    "На этом компьютере нет хранилища паролей рабочего стола (Secret Service): удалять нечего, Ordelin пароль не "
    "хранит";
inline constexpr const char* SyncSecretNotForgotten =
    "Хранилище паролей рабочего стола не удалило пароль. Разблокируйте его и повторите \"ordelin sync forget\"";
// The adjacent literals are joined into one string at compile time, so each line needs its own \n.
// The columns are lined up with spaces, and continuation lines are indented to match. The switches
// and the deletion limits are plain text and have to follow the code that reads and applies them.
inline constexpr const char* SyncUsage =
    "Использование:\n"
    "  ordelin sync [--url АДРЕС] [--user ИМЯ] [--password-file ФАЙЛ] [--list СПИСОК] [--dry-run] [--yes]\n"
    "  ordelin sync setup --url АДРЕС --user ИМЯ [--list СПИСОК] [--password-file ФАЙЛ]\n"
    "  ordelin sync forget [--url АДРЕС] [--user ИМЯ]\n"
    "  ordelin sync lists --url АДРЕС --user ИМЯ [--password-file ФАЙЛ]\n\n"
    "Синхронизирует базу данных со списком задач на сервере CalDAV (Nextcloud, Radicale) в обе стороны.\n"
    "  --url            адрес списка задач (или сервера, вместе с --list)\n"
    "  --password-file  файл с паролем, который не могут прочитать другие (chmod 600); без него пароль берется\n"
    "                   из хранилища паролей рабочего стола, куда его кладет setup\n"
    "  --list           имя списка задач на сервере (ordelin sync lists покажет их)\n"
    "  --dry-run        только показать, что получит каждая сторона, ничего не меняя\n"
    "  --yes            разрешить удаление более трех заданий или более десятой части\n"
    "setup сохраняет адрес, имя пользователя и список для следующих запусков, а с --password-file кладет пароль\n"
    "в хранилище паролей рабочего стола (Secret Service: gnome-keyring, KWallet); в файл пароль не записывается.\n"
    "forget удаляет этот пароль из хранилища.\n";
inline std::string SyncNeedsYes(int inOrdelin, int onServer) {
    // The first number is the deletions in Ordelin, the second those on the server; both are int,
    // so a swap goes unnoticed. It speaks of what would have happened, and so belongs before any
    // deletion.
    return "Синхронизация удалила бы задания: в Ordelin " + std::to_string(inOrdelin) + ", на сервере " +
           std::to_string(onServer) + ". Проверьте это (--dry-run) и запустите с ключом --yes; ничего не изменено";
}
inline std::string SyncPasswordFileOpen(const std::string& path) {
    // The path appears twice: once to name the file and once inside the chmod command that the
    // user is to run.
    return "Файл с паролем \"" + path + "\" могут прочитать другие пользователи. Выполните chmod 600 \"" + path +
           "\" и запустите снова";
}
inline std::string SyncPasswordFileUnreadable(const std::string& path) {
    return "Не удалось прочитать файл с паролем \"" + path + "\"";
}
inline std::string SyncSummary(int la, int lc, int ld, int sa, int sc, int sd) {
    // The arguments come in two groups of three, each in the order added, changed, deleted: first
    // Ordelin, then the server. (1, 0, 0, 0, 2, 0) reads as one task added in Ordelin and two
    // changed on the server. All six are int, so the order is the only guard against a mix-up.
    return "Ordelin: добавлено " + std::to_string(la) + ", изменено " + std::to_string(lc) + ", удалено " +
           std::to_string(ld) + "; сервер: добавлено " + std::to_string(sa) + ", изменено " + std::to_string(sc) +
           ", удалено " + std::to_string(sd);
}
inline std::string SyncNoListNamed(const std::string& name) {
    return "На сервере нет списка задач \"" + name +
           "\". Посмотрите имеющиеся командой \"ordelin sync lists\"; ничего не изменено";
}
inline std::string SyncSetupSaved(const std::string& path) {
    // States that the password is not written to this file, so the saved settings must hold only
    // the address, the user name and the list.
    return "Адрес и имя пользователя сохранены в \"" + path + "\" (пароль в него не записывается)";
}

// The window's sync ("Подключение" → "Синхронизация…").
inline constexpr const char* ChangeSync = "синхронизация с сервером";
inline constexpr const char* SyncRunning = "Синхронизация…";
inline constexpr const char* SyncNoSuchListWindow =
    "На сервере нет такого списка задач. Проверьте адрес и список в окне \"Синхронизация\" (кнопка \"Найти "
    "списки\" покажет имеющиеся) и запустите синхронизацию снова; ничего не изменено";
inline constexpr const char* SyncNeedsFields = "Укажите адрес сервера, имя пользователя и пароль";
inline constexpr const char* SyncFindingLists = "Поиск списков…";
inline constexpr const char* SyncNoLists = "На сервере не найдено ни одного списка задач";
// Covers a sync that found the tasks changed while it was running. Its result no longer fits the
// current tasks, so it is dropped and repeated, not written over the newer changes.
inline constexpr const char* SyncPostponed =
    "Синхронизация отложена: задания изменились, пока она шла. Она будет повторена, ничего не потеряно";
inline constexpr const char* SyncPasswordNotKept =
    "Пароль не сохранен: на этом компьютере нет хранилища паролей. Он будет запрошен при следующем запуске";
// The window's sync lives in a module of its own: what the menu item says when it cannot be loaded.
inline std::string SyncUnavailable(const std::string& why) { return "Синхронизация недоступна: " + why; }
// A reason for SyncUnavailable and not a sentence of its own: together they read "Синхронизация
// недоступна: нет файла" and the path.
inline std::string SyncModuleMissing(const std::string& path) { return "нет файла " + path; }
inline std::string SyncListsFound(int count) { return "Найдено списков задач: " + std::to_string(count); }
inline std::string SyncAskDeletes(int inOrdelin, int onServer) {
    // The window's form of SyncNeedsYes: a question the user can answer at once, where the command
    // line has to be started again with --yes.
    return "Синхронизация удалит задания: в Ordelin " + std::to_string(inOrdelin) + ", на сервере " +
           std::to_string(onServer) + ". Удалить их?";
}
inline std::string SyncDeletesWait(int inOrdelin, int onServer) {
    // For a sync that runs with nobody there to answer a question. It changes nothing and leaves
    // the deletions waiting until the user starts the sync from its window.
    return "Синхронизация удалила бы задания (в Ordelin " + std::to_string(inOrdelin) + ", на сервере " +
           std::to_string(onServer) +
           ") и ждет подтверждения: нажмите \"Синхронизировать\" в окне "
           "\"Синхронизация\"; ничего не изменено";
}
inline std::string SyncPasswordStoreFailed(const std::string& detail) {
    // The space before the parenthesis belongs to the optional part, so an empty detail leaves
    // neither "()" nor a stray space before the full stop. WithDetail cannot be used here because
    // the sentence goes on after the detail.
    return "Пароль не сохранен в хранилище паролей" + (detail.empty() ? std::string() : " (" + detail + ")") +
           ". Он будет запрошен при следующем запуске";
}

}  // namespace TaskMessages
