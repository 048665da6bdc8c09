// The merge an import plans: what it adds where, what it skips, what it refuses and why.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/ImportSummary.h"
#include "taskstore/formats/TaskImport.h"

namespace {

// Later than the 45000 that Item and Put use by default, so a task dated today cannot be mistaken
// for one that kept its own date.
constexpr int Today = 45500;

TTaskItem Item(std::string program, std::string text, std::optional<int> date = 45000, int line = 1) {
    TTaskItem item;
    item.Program = std::move(program);
    item.Text = std::move(text);
    item.Date = date;
    item.Line = line;
    return item;
}

// Takes UTF-8 and goes through the Store functions, so a slot holds its strings in the same form
// as a planned record. The status is left alone; a test that needs one sets it afterwards.
void Put(TTaskSlots& slots, int i, const std::string& program, const std::string& text, double date = 45000) {
    StoreProgramName(slots[i], program);
    StoreText(slots[i], text);
    slots[i].Date = date;
}

struct TRefusalCase {
    const char* Name;
    TTaskItem Task;
    TImportFault Fault;
    std::string Detail;
};

void PrintTo(const TRefusalCase& c, std::ostream* os) { *os << c.Name; }

class ImportRefusal : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(ImportRefusal, IsReportedForThatTaskAlone) {
    // make_unique value-initialises the table, and the slots expected below, 0 and 1, count on it
    // starting empty.
    auto slots = std::make_unique<TTaskSlots>();
    const TImportPlan plan =
        PlanImport(*slots, {Item("Склад", "до", 45000, 1), GetParam().Task, Item("Склад", "после", 45000, 3)}, Today);
    ASSERT_EQ(plan.Refused.size(), 1u);
    EXPECT_EQ(plan.Refused[0].Fault, GetParam().Fault);
    EXPECT_EQ(plan.Refused[0].Detail, GetParam().Detail);
    EXPECT_EQ(plan.Refused[0].Line, 2);
    ASSERT_EQ(plan.Added.size(), 2u);
    EXPECT_EQ(plan.Added[0].Slot, 0);
    EXPECT_EQ(plan.Added[1].Slot, 1) << "a refused task takes no slot";
}

// Takes a string rather than a char because one Cyrillic letter is two bytes in UTF-8.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A task as a reader hands it over when it has already found the fault. Program and text are good,
// so the refusal can come only from the fault passed along, and Detail must arrive unchanged.
TTaskItem Faulty(TImportFault fault, std::string detail) {
    TTaskItem item = Item("Склад", "текст", 45000, 2);
    item.Fault = fault;
    item.Detail = std::move(detail);
    return item;
}

// Lengths are counted in characters, not UTF-8 bytes: 256 letters "ё" take 512 bytes, yet the
// detail says 256. For ifNotCp1251 the detail is the first character that has no place in the code
// page, so "程序" reports "程" alone.
INSTANTIATE_TEST_SUITE_P(
    Table, ImportRefusal,
    ::testing::Values(TRefusalCase{"EmptyText", Item("Склад", "", 45000, 2), ifEmptyText, ""},
                      TRefusalCase{"EmojiInText", Item("Склад", "смайл 😀 тут", 45000, 2), ifNotCp1251, "😀"},
                      TRefusalCase{"ChineseInProgram", Item("程序", "текст", 45000, 2), ifNotCp1251, "程"},
                      TRefusalCase{"ReplacementCharacter", Item("Склад", "\xEF\xBF\xBD", 45000, 2), ifNotCp1251,
                                   "\xEF\xBF\xBD"},
                      TRefusalCase{"Text256", Item("Склад", Repeat("ё", 256), 45000, 2), ifTextTooLong, "256"},
                      TRefusalCase{"Program100", Item(Repeat("П", 100), "текст", 45000, 2), ifProgramTooLong, "100"},
                      TRefusalCase{"ReaderFoundABadStatus", Faulty(ifBadStatus, "later"), ifBadStatus, "later"},
                      TRefusalCase{"ReaderFoundABadDate", Faulty(ifBadDate, "2024-02-30"), ifBadDate, "2024-02-30"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The other side of the limits in the refusal table: 255 and 99 characters fit where 256 and 100
// are refused. Code page 1251 uses one byte a letter, so the stored lengths equal the letter
// counts.
TEST(ImportPlan, LongestTextsAndNamesFit) {
    auto slots = std::make_unique<TTaskSlots>();
    const TImportPlan plan = PlanImport(*slots, {Item(Repeat("П", 99), Repeat("ё", 255))}, Today);
    ASSERT_EQ(plan.Added.size(), 1u);
    EXPECT_EQ(plan.Added[0].Record.Text.Length, 255);
    EXPECT_EQ(plan.Added[0].Record.ProgramName.Length, 99);
}

// Each task already there accounts for one equal task of the file; one whose status the file changes
// is updated rather than skipped.
TEST(ImportPlan, SkipsAsManyEqualTasksAsTheTableHolds) {
    auto slots = std::make_unique<TTaskSlots>();
    Put(*slots, 0, "Склад", "дубль");
    (*slots)[0].Status = tsDone;
    Put(*slots, 1, "Склад", "другая дата", 45001);
    const TImportPlan plan = PlanImport(
        *slots,
        {Item("Склад", "дубль", 45000, 1), Item("Склад", "дубль", 45000, 2), Item("склад", "дубль", 45000, 3),
         Item("Склад", "другая дата", 45000, 4), Item("Склад", "другая дата", 45001, 5)},
        Today);
    ASSERT_EQ(plan.Updated.size(), 1u);
    EXPECT_EQ(plan.Updated[0].Line, 1);
    ASSERT_EQ(plan.Skipped.size(), 1u);
    EXPECT_EQ(plan.Skipped[0].Line, 5);
    ASSERT_EQ(plan.Added.size(), 3u);
    EXPECT_EQ(plan.Added[0].Line, 2);
    EXPECT_EQ(plan.Added[1].Line, 3);
    EXPECT_EQ(plan.Added[2].Line, 4);
}

// Only slots with neither a program nor a text are taken: a task without a program (free for the
// window's next add, but live) is never overwritten by an import.
TEST(ImportPlan, FillsEmptySlotsInOrderAndNeverOverwritesATask) {
    auto slots = std::make_unique<TTaskSlots>();
    Put(*slots, 0, "Склад", "есть");
    Put(*slots, 1, "", "без программы");
    // A name without a text also keeps its slot from being taken, so with slots 0, 1 and 3 in use
    // the three tasks go to 2, 4 and 5.
    StoreProgramName((*slots)[3], "имя без текста");
    const TImportPlan plan = PlanImport(*slots, {Item("A", "1"), Item("A", "2"), Item("A", "3")}, Today);
    ASSERT_EQ(plan.Added.size(), 3u);
    EXPECT_EQ(plan.Added[0].Slot, 2);
    EXPECT_EQ(plan.Added[1].Slot, 4);
    EXPECT_EQ(plan.Added[2].Slot, 5);
    // The plan refers to slots by number, so it has to be applied to the table it was made from,
    // with no change in between.
    ApplyImportPlan(*slots, plan);
    EXPECT_EQ(TextOf((*slots)[1]), "без программы");
    EXPECT_EQ(TextOf((*slots)[4]), "2");
    EXPECT_EQ(ProgramNameOf((*slots)[5]), "A");
}

TEST(ImportPlan, TasksBeyondTheFreeSlotsAreRefusedOneByOne) {
    auto slots = std::make_unique<TTaskSlots>();
    for (int i = 0; i < TTaskSlots::Count - 2; ++i) Put(*slots, i, "Склад", "задание " + std::to_string(i));
    std::vector<TTaskItem> items;
    for (int i = 0; i < 4; ++i) items.push_back(Item("Новая", "новое " + std::to_string(i), 45000, i + 1));
    items.push_back(Item("Склад", "задание 5", 45000, 5));  // already there: skipped, needs no room
    const TImportPlan plan = PlanImport(*slots, items, Today);
    ASSERT_EQ(plan.Added.size(), 2u);
    EXPECT_EQ(plan.Added[1].Slot, 999);
    ASSERT_EQ(plan.Refused.size(), 2u);
    EXPECT_EQ(plan.Refused[0].Fault, ifNoRoom);
    EXPECT_EQ(plan.Refused[0].Line, 3);
    EXPECT_EQ(plan.Refused[1].Line, 4);
    // The equal task comes after the room has run out and is still skipped, not refused: the
    // search for an equal task must not depend on a free slot.
    EXPECT_EQ(plan.Skipped.size(), 1u);
    EXPECT_EQ(RefusedText(plan.Refused[0]), "Строка 3 (\"новое 2\"): " + std::string(TaskMessages::DatabaseFull));
}

TEST(ImportPlan, BuildsRecordsAsTheWindowStoresThem) {
    auto slots = std::make_unique<TTaskSlots>();
    TTaskItem item = Item("Сайт", "первая\r\nвторая", std::nullopt);
    item.Status = tsImportant;
    const TImportPlan plan = PlanImport(*slots, {item}, Today);
    ASSERT_EQ(plan.Added.size(), 1u);
    const TTaskRecord& r = plan.Added[0].Record;
    // The expected bytes are code page 1251, one for each letter, while the item came in as UTF-8.
    // The CRLF inside the text is stored unchanged.
    EXPECT_EQ(r.ProgramName.View(), "\xD1\xE0\xE9\xF2");
    EXPECT_EQ(r.Text.View(), "\xEF\xE5\xF0\xE2\xE0\xFF\r\n\xE2\xF2\xEE\xF0\xE0\xFF");
    EXPECT_EQ(r.Status, tsImportant);
    EXPECT_EQ(r.Date, Today) << "a task the file gave no date is dated today";
    // Nothing is written until the plan is applied.
    EXPECT_FALSE(IsLiveSlot((*slots)[0]));
    ApplyImportPlan(*slots, plan);
    // Compares the whole record, including padding and the unused ends of the strings, so applying
    // the plan has to copy the planned record as a block; assigning field by field could fail
    // here.
    EXPECT_EQ(std::memcmp(&(*slots)[0], &r, sizeof r), 0);
}

TEST(ImportReports, NameTheLineTheTaskAndTheReason) {
    // The braces fill line, text, fault and detail by position, so a change in the order of those
    // fields has to be carried over to this call.
    EXPECT_EQ(RefusedText({7, "смайл 😀 тут", ifNotCp1251, "😀"}),
              "Строка 7 (\"смайл 😀 тут\"): символ \"😀\" не входит в кодовую страницу 1251");
    EXPECT_EQ(SkippedText({2, "дубль"}), "Строка 2 (\"дубль\"): такое задание уже есть в базе данных, пропущено");
    TTaskFile file;
    file.Error = feJsonSyntax;
    file.ErrorLine = 4;
    file.ErrorDetail = "значение";
    EXPECT_EQ(FileErrorText(file), "Строка 4: ошибка JSON, ожидалось: значение");
}

}  // namespace

namespace {

// What the window shows before it writes: every kind of outcome with its lines, long lists cut short.
TEST(ImportSummaryText, ListsWhatWillBeAddedSkippedAndRefusedThenAsks) {
    auto slots = std::make_unique<TTaskSlots>();
    Put(*slots, 0, "Склад", "есть");
    std::vector<TTaskItem> items = {Item("Склад", "есть", 45000, 1), Item("Склад", "новое\r\nвторая строка", 45000, 2),
                                    Item("Склад", "😀", 45000, 3)};
    // Of the 18 tasks to add, 17 come from this loop and one is "новое", which makes
    // ImportSummaryLines 15. The list shows "новое" and "много 0" to "много 13", and the remaining
    // three become "и еще 3".
    for (int i = 0; i < ImportSummaryLines + 2; ++i)
        items.push_back(Item("П", "много " + std::to_string(i), 45000, 4 + i));
    const std::string text = ImportSummary(PlanImport(*slots, items, Today));
    // rfind with position 0 can match only at the start, so this is a prefix test. The ellipsis
    // after "новое" stands for the second line of that text.
    EXPECT_EQ(text.rfind("Будет добавлено заданий: 18\n  Склад: новое…\n  П: много 0\n", 0), 0u) << text;
    EXPECT_NE(text.find("  П: много 13\n  и еще 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Пропущено (уже есть в базе данных): 1\n  Строка 1 (\"есть\"): такое задание уже есть"),
              std::string::npos);
    EXPECT_NE(text.find("Нельзя добавить: 1\n  Строка 3 (\"😀\"): символ \"😀\" не входит в кодовую страницу 1251\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("\nДобавить задания в базу данных?")) << text;

    // The first plan was never applied, so the table still holds just "есть". With nothing to add
    // the summary ends after its last list, without the question.
    const std::string nothing = ImportSummary(PlanImport(*slots, {Item("Склад", "есть")}, Today));
    EXPECT_EQ(nothing,
              "Будет добавлено заданий: 0\nПропущено (уже есть в базе данных): 1\n  Строка 1 (\"есть\"): такое "
              "задание уже есть в базе данных, пропущено");
}

// The window's question box and the command line name the same things in the same words: what is added,
// updated, skipped, refused and dropped, each task on the line the tool prints for it.
TEST(ImportPlan, TheSummaryNamesEveryKindInTheToolsWords) {
    auto slots = std::make_unique<TTaskSlots>();
    Put(*slots, 0, "Склад", "есть");
    Put(*slots, 1, "Склад", "сделать");
    TTaskItem done = Item("Склад", "сделать", 45000, 3);
    done.Status = tsDone;
    TTaskFile file;
    file.Items = {Item("Склад", "новое", 45000, 1), Item("Склад", "есть", 45000, 2), done, Item("", "ничьё", 45000, 4)};
    file.Notes = {{inDue, 2}, {inEvents, 1}};
    // Passing the whole file rather than its items carries the notes into the plan, where the
    // summary finds them.
    const TImportPlan plan = PlanImport(*slots, file, Today);
    ASSERT_EQ(plan.Added.size(), 1u);
    ASSERT_EQ(plan.Updated.size(), 1u);
    ASSERT_EQ(plan.Skipped.size(), 1u);
    ASSERT_EQ(plan.Refused.size(), 1u);
    // Built from the same functions that word the single lines, so the summary cannot drift from
    // them; the literals further down pin what those functions say.
    EXPECT_EQ(ImportSummary(plan),
              "Будет добавлено заданий: 1\n"
              "  Склад: новое\n"
              "Будет обновлено (изменится состояние): 1\n"
              "  " +
                  UpdatedText(plan.Updated[0]) +
                  "\n"
                  "Пропущено (уже есть в базе данных): 1\n"
                  "  " +
                  SkippedText(plan.Skipped[0]) +
                  "\n"
                  "Нельзя добавить: 1\n"
                  "  " +
                  RefusedText(plan.Refused[0]) + "\n" + ImportNotesText(plan.Notes) + "\n" + TaskMessages::ImportAsk);
    EXPECT_EQ(UpdatedText(plan.Updated[0]),
              "Строка 3 (\"сделать\"): задание уже есть, состояние изменено на \"выполнено\"");
    EXPECT_EQ(ImportNotesText(plan.Notes), "Не переносится: срок у 2 заданий, события пропущены: 1");
    EXPECT_EQ(TaskMessages::ImportWouldAdd(1, 1, 1, 1),
              "Будет добавлено заданий: 1, обновлено: 1, пропущено: 1, нельзя добавить: 1");
}

}  // namespace
