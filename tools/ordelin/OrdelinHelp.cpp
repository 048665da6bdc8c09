/*
 * Builds the Russian help texts from one constant table that holds a verb, a one-line synopsis and
 * a longer text for each command. OrdelinUsage strings the synopses together; OrdelinHelp either
 * picks one command's entry or sets that same list between a title and the exit codes. A synopsis
 * is thus written once and shows up both in the list and in the command's own help. Both functions
 * only return strings, and printing is left to the caller.
 */
#include "OrdelinHelp.h"

namespace {

// Text ends with its own newline because OrdelinHelp appends nothing after it. Synopsis has none
// and leaves out --database: OrdelinUsage adds the newline and names that key in its closing line,
// and OrdelinHelp adds both itself.
struct TCommandHelp {
    TOrdelinVerb Verb;
    const char* Synopsis;
    const char* Text;
};

// The order of the entries is the order of the printed list. The options named in these texts have
// to be kept in step by hand with Takes and ParseOrdelinOptions, since nothing checks that they
// agree.
constexpr TCommandHelp Commands[] = {
    {TOrdelinVerb::Programs, "ordelin programs",
     "Программы базы данных в порядке их первого задания, с числом заданий каждой.\n"},
    {TOrdelinVerb::List, "ordelin list [ПРОГРАММА] [--status СОСТОЯНИЯ] [--format ФОРМАТ]",
     "Задания всех программ или одной: номер (ID), дата добавления, состояние, программа и текст.\n"
     "  --status active,important,done,cancelled   только задания в этих состояниях\n"
     "  --format csv|json|todotxt|ics|taskwarrior   те же задания в машинном формате\n"
     "  --separator ';'                             разделитель CSV (',', ';' или tab)\n"
     "ID — номер ячейки, дефис и шесть знаков проверки, например 17-3fa9c2. Команды mark и\n"
     "delete меняют задание, только пока в ячейке то же задание (программа и текст), которое\n"
     "напечатал list; после удаления номера сдвигаются: вызовите list снова.\n"},
    {TOrdelinVerb::Show, "ordelin show ID",
     "Полный текст задания. ID — как его печатает list, или только номер ячейки.\n"},
    {TOrdelinVerb::Add, "ordelin add ПРОГРАММА ТЕКСТ",
     "Добавляет задание с сегодняшней датой. ТЕКСТ \"-\" читается со стандартного ввода; переводы\n"
     "строк сохраняются. Текст, который начинается с \"-\", ставьте после \"--\".\n"
     "Печатает сообщение и, отдельной строкой, ID нового задания.\n"},
    {TOrdelinVerb::Mark, "ordelin mark ID... --status active|important|done|cancelled",
     "Помечает задания как активные, важные, выполненные или отмененные.\n"},
    {TOrdelinVerb::Delete, "ordelin delete ID...", "Удаляет задания из базы данных.\n"},
    {TOrdelinVerb::Edit, "ordelin edit ID [--text ТЕКСТ] [--date ДД.ММ.ГГГГ]",
     "Меняет текст или дату задания, как правка строки в окне: дата в формате ДД.ММ.ГГГГ,\n"
     "текст целиком (переводы строк сохраняются). Текст длиннее 255 знаков или с символами вне\n"
     "кодовой страницы 1251 не сохраняется. Печатает сообщение и, отдельной строкой, новый ID\n"
     "задания: проверка в ID зависит от текста.\n"},
    {TOrdelinVerb::Export, "ordelin export ФАЙЛ|ПАПКА|- [--format ФОРМАТ] [--split] [ПРОГРАММА]",
     "Записывает задания (всех программ или одной) в файл или, для \"-\", на стандартный вывод.\n"
     "Формат берется из --format или из расширения файла: .csv, .json, .txt, .ics;\n"
     "JSON программы Taskwarrior (task import, task export) — только --format taskwarrior.\n"
     "  --separator ';'   разделитель CSV (',', ';' или tab)\n"
     "  --split           по файлу .ics на задание в ПАПКУ (для календарей и серверов CalDAV)\n"},
    {TOrdelinVerb::Import, "ordelin import ФАЙЛ|ПАПКА|- [--format ФОРМАТ] [--program НАЗВАНИЕ] [--dry-run] [--partial]",
     "Добавляет задания из файла, из папки файлов .ics или со стандартного ввода к базе данных.\n"
     "Задание, которое уже есть (тот же UID календаря Ordelin или та же программа, текст и дата),\n"
     "не добавляется второй раз: меняется только его состояние, если в файле оно другое. Если\n"
     "какое-то задание добавить нельзя, ничего не записывается.\n"
     "  --program НАЗВАНИЕ   программа для заданий, у которых в файле ее нет\n"
     "  --dry-run            только показать, что будет сделано, ничего не меняя\n"
     "  --partial            добавить те задания, которые можно добавить\n"},
    {TOrdelinVerb::Versions, "ordelin versions", "Сохраненные прежние версии базы данных.\n"},
    {TOrdelinVerb::Restore, "ordelin restore ВЕРСИЯ", "Возвращает базу данных к сохраненной версии.\n"},
};

// The phone sync is its own command with its own help, built only where its libraries are.
#ifdef ORDELIN_WITH_SYNC
constexpr const char* SyncSynopsis =
    "ordelin sync [--url АДРЕС] [--user ИМЯ] [--password-file ФАЙЛ] [--list СПИСОК] [--dry-run] [--yes]\n"
    "  ordelin sync setup|forget|lists ...   (синхронизация с телефоном через CalDAV: ordelin sync --help)";
#else
// Null makes OrdelinUsage leave the line out, so a build without the sync libraries doesn't offer
// the command.
constexpr const char* SyncSynopsis = nullptr;
#endif

}  // namespace

std::string OrdelinUsage() {
    std::string out = "Использование:\n";
    // The explicit std::string is needed: the indent and Synopsis are both plain character
    // pointers, and + can't join two of those.
    for (const auto& c : Commands) out += std::string("  ") + c.Synopsis + "\n";
    // SyncSynopsis holds two lines. The spaces added here indent the first; the second carries its
    // indent inside the literal.
    if (SyncSynopsis) out += std::string("  ") + SyncSynopsis + "\n";
    out += "Ключи всех команд: --database ПУТЬ (по умолчанию Ordelin.dat в текущей папке), --help.\n";
    return out;
}

std::string OrdelinHelp(std::optional<TOrdelinVerb> verb) {
    // A verb with no entry in the table, such as Help itself, finds no match and gets the general
    // text, the same as no verb at all.
    if (verb)
        for (const auto& c : Commands)
            if (c.Verb == *verb) return std::string("Использование: ") + c.Synopsis + " [--database ПУТЬ]\n\n" + c.Text;
    return "ordelin — задания Ordelin из командной строки.\n\n" + OrdelinUsage() +
           "\nСправка по команде: ordelin КОМАНДА --help.\n"
           "Коды выхода: 0 — успех, 1 — ошибка (сообщение на стандартном выводе ошибок),\n"
           "2 — неверная командная строка.\n";
}
