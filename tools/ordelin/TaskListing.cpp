/*
 * Formats tasks and per-program counts as plain text tables for a terminal. TaskTable and
 * ProgramTable build rows of cells, header first, and Columns aligns them. Widths are measured in
 * characters through CharacterCount, so cells must be UTF-8 by the time they reach Columns.
 */
#include "TaskListing.h"

#include <map>

#include "platform/Cp1251.h"
#include "platform/LocalDate.h"
#include "taskstore/TaskFields.h"
#include "taskstore/formats/StatusWords.h"

namespace {

std::string OneLine(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // Skips the second half of a CR LF pair, so "a\r\nb" gives one mark, not two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += " ¶ ";
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// Lays rows out in columns; the last column is not padded.
std::string Columns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], CharacterCount(row[c]));
        }
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            out += row[c];
            // With "ID" above "17-3fa9c2" the width is 9, so "ID" gets 9 - 2 + 2 = 9 spaces. The
            // width is the column's maximum, so the subtraction can't go below zero.
            if (c + 1 < row.size()) out += std::string(widths[c] - CharacterCount(row[c]) + 2, ' ');
        }
        out += '\n';
    }
    return out;
}

// Skips UTF-8 continuation bytes (10xxxxxx): "Дата" is 8 bytes but counts as 4.
std::size_t CharacterCount(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string StatusName(std::uint8_t status) { return taskformats::StatusNameRu(status); }

std::string TaskTable(const std::vector<TTaskItem>& items, bool withProgram) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"ID", "Дата", "Состояние"});
    if (withProgram) rows.back().push_back("Программа");
    rows.back().push_back("Текст");
    for (const TTaskItem& item : items) {
        rows.push_back({item.Id, item.Date ? ordelin::platform::FormatShortDate(*item.Date) : "00.00.0000",
                        StatusName(item.Status)});
        // Cells must be appended in the header's order, with the program between status and text.
        if (withProgram) rows.back().push_back(OneLine(item.Program));
        rows.back().push_back(OneLine(item.Text));
    }
    return Columns(rows);
}

std::string ProgramTable(const TTaskSlots& slots) {
    std::vector<std::string> order;
    std::map<std::string, int> counts;
    int withoutProgram = 0;
    for (const TTaskRecord& record : slots) {
        if (!IsLiveSlot(record)) continue;
        if (record.ProgramName.Empty()) {
            ++withoutProgram;
            continue;
        }
        const std::string name(record.ProgramName.View());
        // A new key starts at 0, so a name enters order at its first task: B, A, B lists B with 2,
        // then A with 1. The map alone would sort them.
        if (counts[name]++ == 0) order.push_back(name);
    }
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"Программа", "Заданий"});
    for (const std::string& name : order)
        rows.push_back({OneLine(ordelin::platform::Cp1251ToUtf8(name)), std::to_string(counts[name])});
    if (withoutProgram > 0) rows.push_back({"(без программы)", std::to_string(withoutProgram)});
    return Columns(rows);
}
