// ordelin's command line: what each command takes, and the wrong lines it turns away with a reason.
#include <gtest/gtest.h>

#include "OrdelinHelp.h"
#include "OrdelinOptions.h"

namespace {

// Checks the command-line parser alone, without running a command or opening a database. Good
// lines go through Parsed, which expects options and hands them back for field-by-field checks;
// wrong lines come from a table and must give no options and an error with the expected beginning.
// The help test also ties the parser's verbs to the help and usage texts. What the parser accepts
// may still be refused when the command runs, as an empty program name is.
TOrdelinOptions Parsed(const std::vector<std::string>& args) {
    const TOrdelinParse p = ParseOrdelinOptions(args);
    EXPECT_TRUE(p.Options) << p.Error;
    // With no options, the defaults are returned, so a failed parse is reported above without
    // reading an empty optional.
    return p.Options.value_or(TOrdelinOptions{});
}

TEST(OrdelinOptions, EachCommandWithItsArgumentsAndOptions) {
    TOrdelinOptions o = Parsed({"list", "Склад", "--status", "active,important,7", "--database", "/tmp/x.dat"});
    EXPECT_EQ(o.Verb, TOrdelinVerb::List);
    EXPECT_EQ(o.Program, "Склад");
    EXPECT_TRUE(o.HasProgram);
    // Names and bare numbers may be mixed and keep their order. A number such as 7 is accepted for
    // list, while mark refuses it in the table below.
    EXPECT_EQ(o.Statuses, (std::vector<std::uint8_t>{tsActive, tsImportant, 7}));
    EXPECT_EQ(o.Database, "/tmp/x.dat");

    // Options may stand before the command, and a value may follow either an equals sign or a
    // space.
    o = Parsed({"--database=db.dat", "list", "--format=csv", "--separator", ";"});
    EXPECT_FALSE(o.HasProgram);
    EXPECT_EQ(o.Format, tfCsv);
    EXPECT_EQ(o.Separator, ';');
    EXPECT_EQ(o.Database, "db.dat");

    // After "--" a leading dash no longer makes an option, so "-5 градусов" is taken as the task's
    // text.
    o = Parsed({"add", "Склад", "--", "-5 градусов"});
    EXPECT_EQ(o.Text, "-5 градусов");
    // A lone "-" is an ordinary argument and needs no "--" before it. The empty program name still
    // counts as an argument, so the number of arguments is right.
    o = Parsed({"add", "", "-"});
    EXPECT_EQ(o.Text, "-");
    EXPECT_TRUE(o.Program.empty());

    // IDs may stand on both sides of an option. Slot 999 is the highest accepted: 1000-000000 is
    // turned away in the table below.
    o = Parsed({"mark", "17-3fa9c2", "--status", "done", "999-000000"});
    ASSERT_EQ(o.Ids.size(), 2u);
    EXPECT_EQ(o.Ids[1].Slot, 999);
    EXPECT_EQ(o.Statuses, (std::vector<std::uint8_t>{tsDone}));

    // show takes a slot without the check part, and HasCheck records that it was left out; mark
    // and edit refuse such an ID.
    o = Parsed({"show", "17"});
    EXPECT_FALSE(o.Ids[0].HasCheck);

    // With no --format, the format comes from the file's extension, whatever its case. "-" has no
    // extension, so the next line has to name one.
    o = Parsed({"export", "задачи.ICS", "Склад"});
    EXPECT_EQ(o.Format, tfICalendar);
    EXPECT_EQ(o.Program, "Склад");
    o = Parsed({"export", "-", "--format", "todotxt"});
    EXPECT_EQ(o.File, "-");

    o = Parsed({"import", "a.json", "--dry-run", "--partial"});
    EXPECT_TRUE(o.DryRun && o.Partial);
    EXPECT_EQ(o.Format, tfJson);

    // The word after --text is taken as its value even when it begins with a dash, so no "--" is
    // needed here. The date stays as the text that was typed.
    o = Parsed({"edit", "17-3fa9c2", "--date=05.03.2024", "--text", "-5 градусов"});
    EXPECT_EQ(o.Verb, TOrdelinVerb::Edit);
    ASSERT_EQ(o.Ids.size(), 1u);
    EXPECT_EQ(o.Ids[0].Slot, 17);
    EXPECT_EQ(o.NewDate, "05.03.2024");
    EXPECT_EQ(o.NewText, "-5 градусов");
    // An option that was not given leaves its field unset, which tells "leave the text alone"
    // apart from a new text.
    EXPECT_FALSE(Parsed({"edit", "1-000000", "--date", "01.01.2020"}).NewText);
    o = Parsed({"restore", "20261216-101500"});
    EXPECT_EQ(o.Version, "20261216-101500");
}

TEST(OrdelinOptions, HelpForTheToolAndEachCommand) {
    EXPECT_EQ(Parsed({"--help"}).Verb, TOrdelinVerb::Help);
    EXPECT_FALSE(Parsed({"help"}).HelpFor);
    EXPECT_EQ(Parsed({"help", "mark"}).HelpFor, TOrdelinVerb::Mark);
    // --help wins over whatever else is wrong with the line.
    EXPECT_EQ(Parsed({"mark", "--help"}).HelpFor, TOrdelinVerb::Mark);
    for (TOrdelinVerb v : {TOrdelinVerb::Programs, TOrdelinVerb::List, TOrdelinVerb::Show, TOrdelinVerb::Add,
                           TOrdelinVerb::Mark, TOrdelinVerb::Delete, TOrdelinVerb::Export, TOrdelinVerb::Import,
                           TOrdelinVerb::Versions, TOrdelinVerb::Restore}) {
        const std::string help = OrdelinHelp(v);
        // rfind with position 0 can match only at the start, so a result of 0 means that the help
        // begins with this usage line.
        EXPECT_EQ(help.rfind(std::string("Использование: ordelin ") + OrdelinVerbName(v), 0), 0u) << help;
        EXPECT_NE(OrdelinUsage().find(std::string("ordelin ") + OrdelinVerbName(v)), std::string::npos);
    }
}

struct TWrongLine {
    const char* Name;
    std::vector<std::string> Args;
    const char* Error;  // the start of the reason
};

// GoogleTest finds this overload by the argument's type and shows the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const TWrongLine& c, std::ostream* os) { *os << c.Name; }

class OrdelinWrongLine : public ::testing::TestWithParam<TWrongLine> {};

TEST_P(OrdelinWrongLine, IsTurnedAwayWithAReason) {
    const TOrdelinParse p = ParseOrdelinOptions(GetParam().Args);
    EXPECT_FALSE(p.Options);
    // Only the beginning is compared, so a row can leave out the rest of a long reason. The full
    // error is printed on a mismatch.
    EXPECT_EQ(p.Error.rfind(GetParam().Error, 0), 0u) << p.Error;
}

// The lambda makes each row's Name part of its test's name, so names must be unique and made of
// plain letters and digits. Several rows use words that are valid elsewhere: "17" is enough for
// show but not for mark, and --dry-run belongs to import but not to list.
INSTANTIATE_TEST_SUITE_P(
    Table, OrdelinWrongLine,
    ::testing::Values(
        TWrongLine{"Nothing", {}, "Не указана команда"},
        TWrongLine{"UnknownCommand", {"frobnicate"}, "Неизвестная команда \"frobnicate\""},
        TWrongLine{"UnknownOption", {"list", "--colour"}, "Неизвестный ключ \"--colour\""},
        TWrongLine{"OptionOfAnotherCommand", {"list", "--dry-run"}, "Ключ --dry-run не подходит к команде list"},
        TWrongLine{"TooManyArguments", {"list", "a", "b"}, "Неверное число аргументов команды list"},
        TWrongLine{"AddWithoutText", {"add", "Склад"}, "Неверное число аргументов команды add"},
        TWrongLine{"MarkWithABareSlot", {"mark", "17", "--status", "done"}, "Неверный номер задания \"17\""},
        TWrongLine{"MarkWithoutStatus", {"mark", "17-3fa9c2"}, "Команде mark нужен ключ --status"},
        TWrongLine{"MarkWithTwoStatuses", {"mark", "1-000000", "--status", "done,active"}, "Команда mark ставит одно"},
        TWrongLine{"MarkWithAStatusByte", {"mark", "1-000000", "--status", "7"}, "Неизвестное состояние \"7\""},
        TWrongLine{"SlotOutsideTheTable", {"delete", "1000-000000"}, "Неверный номер задания"},
        TWrongLine{"ShowTwo", {"show", "1", "2"}, "Неверное число аргументов команды show"},
        TWrongLine{"ExportWithoutFormat", {"export", "задачи"}, "Укажите формат"},
        TWrongLine{"ImportFromStdinWithoutFormat", {"import", "-"}, "Укажите формат"},
        TWrongLine{"UnknownFormat", {"export", "-", "--format", "xml"}, "Неизвестный формат \"xml\""},
        TWrongLine{"SeparatorWithoutCsv", {"export", "a.json", "--separator", ";"}, "Ключ --separator нужен только"},
        TWrongLine{"BadSeparator", {"export", "a.csv", "--separator", "|"}, "Разделитель CSV"},
        TWrongLine{"DatabaseWithoutPath", {"list", "--database"}, "После ключа --database нужно значение"},
        TWrongLine{"EmptyDatabasePath", {"list", "--database="}, "После ключа --database нужен путь"},
        TWrongLine{"ValueForAFlag", {"import", "a.csv", "--dry-run=yes"}, "Ключ --dry-run не принимает значения"},
        TWrongLine{"HelpForNothing", {"help", "frobnicate"}, "Неизвестная команда \"frobnicate\""},
        TWrongLine{"EditWithoutAChange", {"edit", "1-000000"}, "Команде edit нужен ключ --text или --date"},
        TWrongLine{"EditWithABareSlot", {"edit", "1", "--text", "x"}, "Неверный номер задания \"1\""},
        TWrongLine{
            "EditTwo", {"edit", "1-000000", "2-000000", "--text", "x"}, "Неверное число аргументов команды edit"},
        TWrongLine{"TextForAnotherCommand", {"add", "P", "x", "--text", "y"}, "Ключ --text не подходит к команде add"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
