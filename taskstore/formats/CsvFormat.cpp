/*
 * Writes tasks as CSV rows and reads them back, also from files other programs saved. Reading
 * decodes the bytes, picks the separator from the header row, splits the text into records and
 * finds the columns by name before it turns rows into tasks. A fault of the whole file ends the
 * reading with an error, while a bad status or date only marks its own item, which stays in the
 * result. Writer and reader share one test for cells that would look like formulas, so the mark
 * put on by one is taken off by the other.
 */
#include "taskstore/formats/CsvFormat.h"

#include "platform/AsciiCase.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/StatusWords.h"
#include "taskstore/formats/Utf8Text.h"

namespace taskformats {
namespace {

using ordelin::platform::AsciiLower;

// Spreadsheets take a cell that begins with one of these for a formula; a leading apostrophe (which
// they hide) keeps it text.
bool IsFormulaStart(char c) { return c == '=' || c == '+' || c == '-' || c == '@'; }

// Apostrophes already in front of such a start get one more, so that the reader's one mark off gives
// back exactly what was stored.
bool NeedsTextMark(std::string_view field) {
    // Looks past leading apostrophes: "=1" and "'=1" both need the mark, "'tis" does not, and a
    // field of nothing but apostrophes does not either.
    const std::size_t start = field.find_first_not_of('\'');
    return start != std::string_view::npos && IsFormulaStart(field[start]);
}

// Writes the field as it stands, or in quotes when it holds the separator, a quote or a line
// break, or has a blank or tab at either end.
void AppendQuotable(std::string& out, std::string_view field, char separator) {
    // Not a terminated string, so its length is given to string_view by hand.
    const char specials[] = {separator, '"', '\r', '\n'};
    const bool quote = field.find_first_of(std::string_view(specials, 4)) != std::string_view::npos ||
                       (!field.empty() &&
                        (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' || field.back() == '\t'));
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    // A quote inside is doubled; everything between quotes goes across in one piece.
    for (std::size_t pos = 0;;) {
        const std::size_t q = field.find('"', pos);
        // Copies up to and including the next quote, then the line below adds its double: a"b goes
        // out as "a""b". After the last quote the rest is copied and the loop ends.
        out.append(field.substr(pos, q == std::string_view::npos ? std::string_view::npos : q + 1 - pos));
        if (q == std::string_view::npos) break;
        out += '"';
        pos = q + 1;
    }
    out += '"';
}

// The mark goes on before quoting, so it lands inside the quotes, where the reader finds it once
// the cell is unquoted.
void AppendField(std::string& out, std::string_view field, char separator) {
    if (!NeedsTextMark(field)) return AppendQuotable(out, field, separator);
    AppendQuotable(out, "'" + std::string(field), separator);
}

// Takes off the mark AppendField put in front of a cell; a foreign apostrophe before anything else stays.
std::string WithoutTextMark(std::string field) {
    // Exactly one apostrophe goes: the cell "'=1" gives "=1" and "''=1" gives "'=1", while "'tis"
    // is left whole.
    if (field.size() > 1 && field[0] == '\'' && NeedsTextMark(std::string_view(field).substr(1))) field.erase(0, 1);
    return field;
}

// The separator the header row uses most, outside quotes.
char DetectSeparator(std::string_view text) {
    // Counts only as far as the first line end outside quotes. A tie between commas and semicolons
    // goes to the comma, one between semicolons and tabs to the semicolon if both outnumber the
    // commas; a header with a single column also gives the comma.
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\r' || c == '\n') break;
        if (c == ',') ++commas;
        if (c == ';') ++semicolons;
        if (c == '\t') ++tabs;
    }
    if (semicolons > commas && semicolons >= tabs) return ';';
    if (tabs > commas && tabs > semicolons) return '\t';
    return ',';
}

// Line is where the record starts, counted from 1; a quoted line break can make it span several
// lines.
struct TRecord {
    std::vector<std::string> Fields;
    int Line = 0;
};

// Splits the text into records. False when a quoted field is never closed.
bool SplitRecords(std::string_view text, char separator, std::vector<TRecord>& records, int& badLine) {
    std::size_t i = 0;
    int line = 1;
    while (i < text.size()) {
        TRecord record;
        record.Line = line;
        std::string field;
        bool endOfRecord = false;
        while (!endOfRecord) {
            // A quote opens a quoted part only as the first character of a field; later ones are
            // ordinary characters.
            if (i < text.size() && text[i] == '"') {
                const int quoteLine = line;
                ++i;
                for (;;) {
                    if (i >= text.size()) {
                        badLine = quoteLine;
                        return false;
                    }
                    const char c = text[i++];
                    if (c == '"') {
                        // Two quotes inside a quoted field stand for one; a single one closes it.
                        if (i < text.size() && text[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    // Line breaks inside quotes belong to the field but still count, so the line
                    // numbers of later records stay right.
                    if (c == '\n') ++line;
                    field += c;
                }
            }
            // Unquoted characters, or stray ones after a closing quote, up to the separator or line end.
            while (i < text.size() && text[i] != separator && text[i] != '\r' && text[i] != '\n') field += text[i++];
            record.Fields.push_back(std::move(field));
            field.clear();
            if (i >= text.size()) {
                endOfRecord = true;
            } else if (text[i] == separator) {
                // The record goes on after a separator, even at the end of the text: "a," gives
                // two fields, the second one empty.
                ++i;
            } else {
                // CRLF is one line end; a lone CR or LF is one too.
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                ++i;
                ++line;
                endOfRecord = true;
            }
        }
        records.push_back(std::move(record));
    }
    return true;
}

// A header's name with its blanks dropped, letter case aside.
std::string HeaderName(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return AsciiLower(out);
}

}  // namespace

std::string WriteCsv(const std::vector<TTaskItem>& items, char separator) {
    std::string out = "\xEF\xBB\xBF";
    out.reserve(items.size() * 400 + 32);
    // The names must stand in the order in which the loop below writes the fields.
    for (const char* name : {"program", "status", "date"}) {
        out += name;
        out += separator;
    }
    out += "text\r\n";
    for (const TTaskItem& item : items) {
        AppendField(out, item.Program, separator);
        out += separator;
        out += StatusWord(item.Status);
        out += separator;
        // A task without a date gets an empty cell, which ReadCsv takes as no date.
        if (item.Date) out += IsoDate(*item.Date);
        out += separator;
        AppendField(out, item.Text, separator);
        out += "\r\n";
    }
    return out;
}

TTaskFile ReadCsv(std::string_view data) {
    TTaskFile file;
    const TFileText decoded = DecodeFileText(data, obCp1251);
    if (decoded.Error != feNone) {
        file.Error = decoded.Error;
        return file;
    }
    const std::string* text = &decoded.Text;
    std::vector<TRecord> records;
    if (!SplitRecords(*text, DetectSeparator(*text), records, file.ErrorLine)) {
        file.Error = feUnclosedQuote;
        return file;
    }
    if (records.empty()) return file;  // an empty file holds no task
    // -1 means the column is absent. The first of several columns with the same name counts.
    int program = -1, status = -1, date = -1, column = -1;
    const std::vector<std::string>& header = records.front().Fields;
    for (int c = 0; c < static_cast<int>(header.size()); ++c) {
        const std::string name = HeaderName(header[static_cast<std::size_t>(c)]);
        if (name == "program" && program < 0) program = c;
        if (name == "status" && status < 0) status = c;
        if (name == "date" && date < 0) date = c;
        if (name == "text" && column < 0) column = c;
    }
    if (column < 0) {
        file.Error = feNoTextColumn;
        file.ErrorLine = 1;
        return file;
    }
    for (std::size_t r = 1; r < records.size(); ++r) {
        const TRecord& record = records[r];
        // SplitRecords turns a blank line into one empty field.
        if (record.Fields.size() == 1 && record.Fields[0].empty()) continue;  // a blank line
        // Gives an empty string for an absent column and for a row shorter than the header, so
        // neither is an error.
        auto field = [&record](int c) -> std::string {
            return c >= 0 && c < static_cast<int>(record.Fields.size()) ? record.Fields[static_cast<std::size_t>(c)]
                                                                        : std::string();
        };
        TTaskItem item;
        item.Line = record.Line;
        // Only these two columns can carry the mark, as WriteCsv puts it on no others.
        item.Program = WithoutTextMark(field(program));
        item.Text = WithoutTextMark(field(column));
        const std::string statusText = field(status);
        // Lets the caller tell a status the file gave from the default one.
        item.StatusGiven = !statusText.empty();
        if (!statusText.empty()) {
            if (const auto s = ParseStatusWord(statusText)) {
                item.Status = *s;
            } else {
                item.Fault = ifBadStatus;
                item.Detail = statusText;
            }
        }
        const std::string dateText = field(date);
        // An item holds one fault, so after a bad status the date is not looked at.
        if (!dateText.empty() && item.Fault == ifNone) {
            bool twoDigitYear = false;
            item.Date = ParseAnyDate(dateText, &twoDigitYear);
            if (!item.Date) {
                item.Fault = ifBadDate;
                item.Detail = dateText;
            } else if (twoDigitYear) {
                // The date is accepted, but counted, because its century was not in the file.
                ++file.Notes[inTwoDigitYear];
            }
        }
        file.Items.push_back(std::move(item));
    }
    return file;
}

}  // namespace taskformats
