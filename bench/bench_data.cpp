// Makes the data the comparison runs on, the same bytes on every machine:
//   ordelin-bench-data text FILE MIB      text of Russian and Latin words in code page 1251
//   ordelin-bench-data random FILE MIB    random bytes
//   ordelin-bench-data database FOLDER    FOLDER/Ordelin.dat holding 1000 tasks, as the program saves it
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BenchTasks.h"
#include "platform/Cp1251.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

namespace fsys = ordelin::platform;

namespace {

// Everyday office prose: frequent short words more often than rare long ones, as in real text.
const char* const RussianWords[] = {
    "и",
    "в",
    "не",
    "на",
    "что",
    "с",
    "по",
    "для",
    "это",
    "как",
    "к",
    "из",
    "от",
    "до",
    "при",
    "после",
    "задача",
    "задачи",
    "проект",
    "программа",
    "программы",
    "отчет",
    "отчета",
    "клиент",
    "клиента",
    "договор",
    "договора",
    "счет",
    "оплата",
    "поставка",
    "поставки",
    "сроки",
    "срок",
    "неделя",
    "месяц",
    "квартал",
    "года",
    "сотрудник",
    "сотрудники",
    "отдел",
    "отдела",
    "директор",
    "бухгалтерия",
    "склад",
    "сервер",
    "сервера",
    "база",
    "данных",
    "ошибка",
    "ошибку",
    "исправить",
    "проверить",
    "подготовить",
    "обновить",
    "отправить",
    "получить",
    "согласовать",
    "обсудить",
    "написать",
    "позвонить",
    "перенести",
    "встреча",
    "встречу",
    "совещание",
    "совещания",
    "презентацию",
    "документацию",
    "письмо",
    "письма",
    "заказ",
    "заказать",
    "картриджи",
    "принтера",
    "резервные",
    "копии",
    "бюджет",
    "следующего",
    "текущего",
    "новый",
    "новая",
    "старый",
    "важно",
    "срочно",
    "готово",
    "отменено",
    "понедельник",
    "вторник",
    "среду",
    "четверг",
    "пятницу",
    "утром",
    "вечером",
    "сегодня",
    "завтра",
    "вчера",
    "требуется",
    "необходимо",
    "можно",
    "нужно",
    "уже",
    "еще",
    "только",
    "также",
    "который",
    "которые",
    "работы",
    "работа",
    "вопрос",
    "вопросы",
    "решение",
    "изменения",
    "версии",
    "версия",
    "модуль",
    "модуле",
    "печати",
    "интерфейс",
    "пользователь",
    "пользователей",
    "настройки",
    "файл",
    "файлы",
    "Москва",
    "Санкт-Петербург",
    "Новосибирск",
    "Иванов",
    "Петрова",
    "Сидоров",
    "ООО",
    "Ромашка",
};
// The order matters: Skewed favours the front, so moving a word changes how often it appears.
const char* const LatinWords[] = {
    "the",   "of",       "and",    "to",       "in",      "is",      "for",    "on",     "with",    "release",
    "build", "server",   "client", "database", "archive", "backup",  "report", "update", "version", "error",
    "fix",   "patch",    "test",   "Windows",  "Linux",   "Ordelin", "Excel",  "Word",   "Outlook", "e-mail",
    "http",  "www",      "ftp",    "SQL",      "select",  "from",    "where",  "order",  "by",      "user",
    "admin", "password", "login",  "config",   "log",     "TODO",    "FIXME",  "OK",     "PDF",     "DOC",
    "XLS",   "ZIP",      "USB",    "CD-ROM",   "LAN",     "IP",      "DNS",    "VPN",
};

// Words are drawn with a skew towards the front of each list, like word frequencies in prose.
template <std::size_t N>
std::size_t Skewed(std::mt19937& random, const char* const (&)[N]) {
    // Squaring u crowds the draws towards 0: half of them land in the first quarter of the list.
    // With the 58 Latin words, u = 0.5 gives 14.5 and so index 14. The min keeps the index inside
    // the list should rounding make u equal to 1.
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    return std::min<std::size_t>(N - 1, static_cast<std::size_t>(u * u * N));
}

std::vector<std::string> Cp1251Words() {
    std::vector<std::string> out;
    // The order of RussianWords is kept, so an index drawn by Skewed for that array also fits this
    // vector.
    for (const char* w : RussianWords) out.push_back(fsys::Utf8ToCp1251(w));
    return out;
}

// Upper case of the first letter, in code page 1251 as well as in ASCII.
void Capitalise(std::string& word) {
    // Seen as unsigned, because a plain char may be signed and would then never reach 0xE0.
    unsigned char& c = reinterpret_cast<unsigned char&>(word[0]);
    // In code page 1251 the letters а to я fill 0xE0 to 0xFF, with their capitals 32 lower: з,
    // 0xE7, becomes 0xC7. The letter ё lies outside that run and needs its own case. Digits and
    // capitals stay as they are, so a sentence may begin with a date or a number.
    if (c >= 'a' && c <= 'z')
        c = static_cast<unsigned char>(c - 32);
    else if (c >= 0xE0)
        c = static_cast<unsigned char>(c - 32);
    else if (c == 0xB8)
        c = 0xA8;
}

void WriteText(const std::string& path, std::int64_t size) {
    static const std::vector<std::string> russian = Cp1251Words();
    // A fixed seed repeats the same sequence of draws in each run; changing the number or order of
    // the draws below changes all the text after that point.
    std::mt19937 random(1251);
    std::uniform_int_distribution<int> percent(0, 99), sentence(4, 16), number(1, 31), year(1998, 2026);
    fsys::File out(path, fsys::FileOpen::CreateTruncate);
    std::string block;
    std::int64_t written = 0;
    std::size_t lineLength = 0;
    // Only bytes already handed to the file count here, not those waiting in block. The count
    // changes only where block is emptied, so nothing is left to write when the loop ends. A size
    // of 0 leaves an empty file.
    while (written < size) {
        const int words = sentence(random);
        for (int w = 0; w < words; ++w) {
            std::string word;
            // One draw picks the kind of word: 72 in 100 are Russian, 23 Latin, 3 dates and 2
            // plain numbers below 100000. The month is a day number taken modulo 12 plus 1, so 31
            // gives 8.
            const int kind = percent(random);
            if (kind < 72)
                word = russian[Skewed(random, RussianWords)];
            else if (kind < 95)
                word = LatinWords[Skewed(random, LatinWords)];
            else if (kind < 98)
                word = std::to_string(number(random)) + "." + std::to_string(number(random) % 12 + 1) + "." +
                       std::to_string(year(random));
            else
                word = std::to_string(random() % 100000);
            if (w == 0) Capitalise(word);
            // The last word ends the sentence: 85 in 100 times with a full stop, otherwise a
            // second draw chooses evenly between the other two marks. Commas can follow only the
            // words before it.
            if (w == words - 1)
                word += percent(random) < 85 ? "." : (percent(random) < 50 ? "!" : "?");
            else if (percent(random) < 8)
                word += ",";
            // The word already carries its punctuation, and the 1 stands for the space before it.
            // After 70 characters a word of 5 still fits, making 76; one of 6 starts a new line,
            // and the line break takes the place of the space. One byte is one character in this
            // code page, so size() is the width.
            if (lineLength + word.size() + 1 > 76) {
                block += "\r\n";
                lineLength = 0;
            } else if (lineLength > 0) {
                block += ' ';
                ++lineLength;
            }
            block += word;
            lineLength += word.size();
        }
        if (percent(random) < 12) {  // a paragraph ends
            block += "\r\n\r\n";
            lineLength = 0;
        }
        // Text is gathered to at least 1 MiB before each write. A block usually runs a little
        // over, so the last one is cut to the bytes still wanted and the file gets exactly the
        // size asked for.
        if (block.size() >= 1 << 20) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(block.size(), size - written));
            out.Write(block.data(), n);
            written += static_cast<std::int64_t>(n);
            block.clear();
        }
    }
    out.Close();
}

void WriteRandom(const std::string& path, std::int64_t size) {
    std::mt19937_64 random(64);
    // 131,072 values of 8 bytes make a block of 1 MiB. It is filled anew in each round, as a
    // repeated block would give a compressor something to find.
    std::vector<std::uint64_t> block(1 << 17);
    fsys::File out(path, fsys::FileOpen::CreateTruncate);
    std::int64_t written = 0;
    while (written < size) {
        for (auto& v : block) v = random();
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(block.size() * 8, size - written));
        out.Write(block.data(), n);
        written += static_cast<std::int64_t>(n);
    }
    out.Close();
}

// The database as the program itself makes it: 1000 tasks of five programs.
void WriteDatabase(const std::string& folder) {
    std::string dir = folder;
    // The empty test comes first because back() needs at least one character.
    if (dir.empty() || dir.back() != fsys::PathSeparator) dir += fsys::PathSeparator;
    // WriteDatabaseFile is given only a path, so the table must be filled before it is called.
    bench::FillTaskTable(5);
    bench::WriteDatabaseFile(dir + "Ordelin.dat");
}

int Usage() {
    std::fputs("usage: ordelin-bench-data text FILE MIB | random FILE MIB | database FOLDER\n", stderr);
    // 2 means a wrong command line, 1 a failure while working, so a calling script can tell them
    // apart.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string what = argv[1];
    try {
        if (what == "database" && argc == 3) {
            WriteDatabase(argv[2]);
            return 0;
        }
        if (argc != 4) return Usage();
        // The shift turns MiB into bytes: 64 becomes 67,108,864. For text that does not start with
        // a number stoll throws, which ends in the handler below with exit code 1 and not in
        // Usage.
        const std::int64_t size = std::stoll(argv[3]) << 20;
        if (what == "text")
            WriteText(argv[2], size);
        else if (what == "random")
            WriteRandom(argv[2], size);
        else
            return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ordelin-bench-data: %s\n", e.what());
        return 1;
    }
    return 0;
}
