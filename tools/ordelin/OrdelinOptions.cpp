/*
 * Turns the argument list into a TOrdelinOptions, or into one Russian message that says why it
 * can't. ParseOrdelinOptions first walks the arguments, setting the command and the plain words
 * apart and checking options against the command seen so far. A switch on the verb then gives the
 * plain words their meaning. Status words and the separator rule are settled last, because they
 * depend on the verb and on the final format. The first error ends the parse, and the only look at
 * the disk is import asking whether its argument is a folder.
 */
#include "OrdelinOptions.h"

#include "platform/FileSystem.h"
#include "taskstore/formats/StatusWords.h"

namespace {

// One table serves both directions: VerbNamed reads it from name to verb, OrdelinVerbName from
// verb to name. A new verb needs a row here, or it can't be typed and its name comes out empty in
// messages.
struct TVerbName {
    TOrdelinVerb Verb;
    const char* Name;
};

constexpr TVerbName VerbNames[] = {
    {TOrdelinVerb::Help, "help"},         {TOrdelinVerb::Programs, "programs"}, {TOrdelinVerb::List, "list"},
    {TOrdelinVerb::Show, "show"},         {TOrdelinVerb::Add, "add"},           {TOrdelinVerb::Mark, "mark"},
    {TOrdelinVerb::Delete, "delete"},     {TOrdelinVerb::Export, "export"},     {TOrdelinVerb::Import, "import"},
    {TOrdelinVerb::Versions, "versions"}, {TOrdelinVerb::Restore, "restore"},   {TOrdelinVerb::Edit, "edit"},
};

// The match is exact, so case matters and abbreviations aren't accepted.
std::optional<TOrdelinVerb> VerbNamed(const std::string& name) {
    for (const auto& v : VerbNames)
        if (name == v.Name) return v.Verb;
    return std::nullopt;
}

// Which options each command takes, besides --database and --help.
bool Takes(TOrdelinVerb verb, const std::string& option) {
    using V = TOrdelinVerb;
    // --database and --help are absent because the parser handles them before it asks here. Import
    // doesn't take --separator, though it does take --format csv.
    if (option == "--status") return verb == V::List || verb == V::Mark;
    if (option == "--format") return verb == V::List || verb == V::Export || verb == V::Import;
    if (option == "--separator") return verb == V::List || verb == V::Export;
    if (option == "--split") return verb == V::Export;
    if (option == "--dry-run" || option == "--partial" || option == "--program") return verb == V::Import;
    if (option == "--text" || option == "--date") return verb == V::Edit;
    return false;
}

// Decides whether the parser consumes the next argument. A new option goes here or into the
// parser's list of flags, and also into Takes and the chain of assignments; an option in neither
// of the first two is reported as unknown.
bool TakesValue(const std::string& option) {
    return option == "--database" || option == "--status" || option == "--format" || option == "--separator" ||
           option == "--text" || option == "--date" || option == "--program";
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

const char* OrdelinVerbName(TOrdelinVerb verb) {
    for (const auto& v : VerbNames)
        if (v.Verb == verb) return v.Name;
    return "";
}

TOrdelinParse ParseOrdelinOptions(const std::vector<std::string>& args) {
    TOrdelinParse result;
    // Clears Options on every failure, so a caller can tell success by Options alone.
    auto fail = [&result](std::string error) {
        result.Error = std::move(error);
        result.Options.reset();
        return result;
    };
    TOrdelinOptions o;
    std::vector<std::string> plain;
    std::optional<TOrdelinVerb> verb;
    bool help = false, optionsEnded = false, separatorGiven = false;
    std::string statusText;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // The size test comes first so that a[0] isn't read from an empty argument. A lone "-"
        // counts as a plain word, since add, import and export use it for the standard streams.
        if (optionsEnded || a.size() < 2 || a[0] != '-' || a == "-") {
            if (!verb) {
                verb = VerbNamed(a);
                if (!verb) return fail("Неизвестная команда " + Quoted(a));
            } else {
                plain.push_back(a);
            }
            continue;
        }
        // From here on a word like "-5 degrees" is plain text. The "--" itself is dropped and
        // doesn't count as an argument.
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            help = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Splits at the first "=", so --text=a=b gives the option --text and the value "a=b".
        // Arguments with a single dash aren't split.
        if (const std::size_t eq = a.find('='); eq != std::string::npos && a.starts_with("--")) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasValue = true;
        }
        if (!TakesValue(a) && a != "--dry-run" && a != "--partial" && a != "--split")
            return fail("Неизвестный ключ " + Quoted(a));
        if (TakesValue(a) && !hasValue) {
            if (i + 1 >= args.size()) return fail("После ключа " + a + " нужно значение");
            // The next argument is taken whatever it looks like: in "--text --date" the new text
            // is "--date". Advancing i keeps the loop from reading the value again as an option.
            value = args[++i];
        } else if (!TakesValue(a) && hasValue) {
            return fail("Ключ " + a + " не принимает значения");
        }
        if (a == "--database") {
            if (value.empty()) return fail("После ключа --database нужен путь к базе данных");
            o.Database = value;
            continue;
        }
        // The verb must already be known, so "--format csv list" fails while "--database PATH
        // list" works: --database was handled just above.
        if (!verb || !Takes(*verb, a))
            return fail("Ключ " + a + " не подходит к команде " +
                        (verb ? OrdelinVerbName(*verb) : std::string("(нет)")));
        if (a == "--status") {
            // Only kept for now; the words are checked after the loop. A repeated --status
            // replaces the earlier one instead of adding to it.
            statusText = value;
        } else if (a == "--format") {
            o.Format = TaskFormatFromName(value);
            if (!o.Format) return fail("Неизвестный формат " + Quoted(value) + ": " + TaskFormatNames());
        } else if (a == "--separator") {
            if (value == "," || value == ";")
                o.Separator = value[0];
            else if (value == "tab" || value == "\t")
                o.Separator = '\t';
            else
                return fail("Разделитель CSV: \",\", \";\" или tab");
            separatorGiven = true;
        } else if (a == "--program") {
            if (value.empty()) return fail("После ключа --program нужно название программы");
            o.ImportProgram = value;
        } else if (a == "--split") {
            o.Split = true;
        } else if (a == "--dry-run") {
            o.DryRun = true;
        } else if (a == "--partial") {
            o.Partial = true;
        } else if (a == "--text") {
            o.NewText = value;
        } else if (a == "--date") {
            o.NewDate = value;
        }
    }
    // Without a command, only an empty argument list is an error; --help or --database alone leads
    // to the general help.
    if (!verb) {
        if (!help && args.empty()) return fail("Не указана команда");
        o.Verb = TOrdelinVerb::Help;
        result.Options = o;
        return result;
    }
    o.Verb = *verb;
    // Comes before the argument counts, so "add --help" works without a program and a text. Bad
    // options have already failed in the loop.
    if (help) {
        o.HelpFor = *verb == TOrdelinVerb::Help ? std::nullopt : verb;
        o.Verb = TOrdelinVerb::Help;
        result.Options = o;
        return result;
    }

    auto count = [&](std::size_t least, std::size_t most) { return plain.size() >= least && plain.size() <= most; };
    const std::string name = OrdelinVerbName(o.Verb);
    const std::string wrongCount = "Неверное число аргументов команды " + name;
    using V = TOrdelinVerb;
    switch (o.Verb) {
    case V::Help:
        if (!count(0, 1)) return fail(wrongCount);
        if (!plain.empty()) {
            o.HelpFor = VerbNamed(plain[0]);
            if (!o.HelpFor) return fail("Неизвестная команда " + Quoted(plain[0]));
        }
        break;
    case V::Programs:
    case V::Versions:
        if (!count(0, 0)) return fail(wrongCount);
        break;
    case V::List:
        if (!count(0, 1)) return fail(wrongCount);
        if (!plain.empty()) {
            o.Program = plain[0];
            o.HasProgram = true;
        }
        break;
    case V::Show: {
        if (!count(1, 1)) return fail(wrongCount);
        // True lets show accept a bare slot number such as 17. Commands that change a task pass
        // false and want the full form, such as 17-3fa9c2.
        const auto id = ParseTaskId(plain[0], true);
        if (!id) return fail("Неверный номер задания " + Quoted(plain[0]));
        o.Ids.push_back(*id);
        break;
    }
    case V::Add:
        // The text has to arrive as one argument, so the shell must quote a text of several words.
        if (!count(2, 2)) return fail(wrongCount);
        o.Program = plain[0];
        o.HasProgram = true;
        o.Text = plain[1];
        break;
    case V::Mark:
    case V::Delete:
        if (plain.empty()) return fail(wrongCount);
        for (const std::string& p : plain) {
            const auto id = ParseTaskId(p, false);
            if (!id) return fail("Неверный номер задания " + Quoted(p) + ": нужен номер, как его печатает list");
            o.Ids.push_back(*id);
        }
        break;
    case V::Export:
        if (!count(1, 2)) return fail(wrongCount);
        o.File = plain[0];
        if (plain.size() == 2) {
            o.Program = plain[1];
            o.HasProgram = true;
        }
        // An explicit --format wins, then the file's extension, and only then the default for
        // --split. A split folder whose name ends in another format's extension is therefore
        // refused below.
        if (!o.Format) o.Format = TaskFormatFromPath(o.File);
        if (o.Split && !o.Format) o.Format = tfICalendar;  // a folder's name has no extension
        if (!o.Format) return fail("Укажите формат: --format " + TaskFormatNames());
        if (o.Split && (*o.Format != tfICalendar || o.File == "-"))
            return fail("Ключ --split записывает по файлу .ics на задание в папку: --format ics и папка");
        break;
    case V::Import:
        if (!count(1, 1)) return fail(wrongCount);
        o.File = plain[0];
        // A folder is a calendar tool's: one .ics a task.
        if (!o.Format && o.File != "-" && ordelin::platform::DirectoryExists(o.File)) o.Format = tfICalendar;
        // The folder test came first, so a folder named tasks.csv is still read as iCalendar
        // unless --format says otherwise.
        if (!o.Format) o.Format = TaskFormatFromPath(o.File);
        if (!o.Format) return fail("Укажите формат: --format " + TaskFormatNames());
        break;
    case V::Restore:
        if (!count(1, 1)) return fail(wrongCount);
        o.Version = plain[0];
        break;
    case V::Edit: {
        if (!count(1, 1)) return fail(wrongCount);
        const auto id = ParseTaskId(plain[0], false);
        if (!id) return fail("Неверный номер задания " + Quoted(plain[0]) + ": нужен номер, как его печатает list");
        o.Ids.push_back(*id);
        // Tests whether the options were given, not whether they hold anything: an empty --text
        // passes here.
        if (!o.NewText && !o.NewDate) return fail("Команде edit нужен ключ --text или --date");
        break;
    }
    }

    // An empty --status value counts as none: mark fails, while list goes on with Statuses empty.
    if (o.Verb == V::Mark && statusText.empty()) return fail("Команде mark нужен ключ --status");
    if (!statusText.empty()) {
        std::size_t pos = 0;
        for (;;) {
            // For "active,done" the comma is at 6, the first word is "active" and pos becomes 7;
            // the next search finds no comma, so "done" is the last word. After a trailing comma
            // the last word is empty.
            const std::size_t comma = statusText.find(',', pos);
            const std::string word =
                statusText.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            const auto status = taskformats::ParseStatusWord(word);
            // A mark sets one of the four statuses the window sets; a list may look for any byte.
            if (!status || (o.Verb == V::Mark && !taskformats::IsKnownStatus(*status)))
                return fail("Неизвестное состояние " + Quoted(word) + ": active, important, done или cancelled");
            o.Statuses.push_back(*status);
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
        if (o.Verb == V::Mark && o.Statuses.size() != 1) return fail("Команда mark ставит одно состояние");
    }
    // Has to follow the switch, where export may take the format from the extension: "export
    // tasks.csv --separator ;" passes without --format.
    const bool csv = o.Format && *o.Format == tfCsv;
    if (separatorGiven && !csv) return fail("Ключ --separator нужен только для формата csv");
    result.Options = o;
    return result;
}
