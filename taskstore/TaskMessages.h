#pragma once
// What the task store tells the user.
#include <string>

namespace TaskMessages {

inline constexpr const char* EnterProgramName = "Введите название программы";
inline constexpr const char* Connecting = "Подключение к базе данных";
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

}  // namespace TaskMessages
