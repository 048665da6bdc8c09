/*
 * Writes tasks as iCalendar VTODOs, in one calendar or one calendar per task, and reads the VTODOs
 * of a calendar back as tasks. Both writers share the same steps: number the tasks for their UIDs,
 * escape the texts, then fold each line as it is appended. The reader goes the other way: it joins
 * folded lines, checks their encoding, follows BEGIN and END on a stack and collects the
 * properties of one VTODO until its END turns them into an item. Broken structure discards all
 * items, while a bad status or date marks only the item it belongs to.
 */
#include "taskstore/formats/ICalendarFormat.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "platform/AsciiCase.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/StatusWords.h"
#include "taskstore/formats/TaskId.h"
#include "taskstore/formats/TaskSummary.h"
#include "taskstore/formats/Utf8Text.h"

namespace taskformats {
namespace {

using ordelin::platform::AsciiUpper;

// The limit counts bytes, not characters, and leaves out the CRLF.
constexpr std::size_t FoldOctets = 75;

// Appends one content line, folded so that no physical line passes 75 octets, with CRLF after each.
void AppendFolded(std::string& out, std::string_view line) {
    // A line of 200 ASCII characters goes out as 75, then a blank and 74, then a blank and the
    // last 51.
    std::size_t room = FoldOctets;
    std::size_t start = 0;
    while (line.size() - start > room) {
        std::size_t cut = start + room;
        // Back off to the start of a UTF-8 character.
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(start, cut - start));
        out += "\r\n ";
        start = cut;
        room = FoldOctets - 1;  // the leading blank counts
    }
    out.append(line.substr(start));
    out += "\r\n";
}

// Tab is below 0x20 and so stops the run in EscapeText as well, where it is then written
// unchanged.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '\\' || c == ';' || c == ','; }

// Escapes a TEXT value; true when the text had to be changed to fit one.
bool EscapeText(std::string_view text, std::string& out) {
    bool changed = false;
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain characters go across in one piece.
        std::size_t run = i;
        while (run < text.size() && !NeedsEscape(static_cast<unsigned char>(text[run]))) ++run;
        out.append(text.substr(i, run - i));
        if (run == text.size()) break;
        i = run;
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ';': out += "\\;"; break;
        case ',': out += "\\,"; break;
        case '\t': out += '\t'; break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                // Steps over the CR here; the increment after the switch steps over the LF.
                ++i;
            } else {
                changed = true;
            }
            out += "\\n";
            break;
        case '\n':
            changed = true;
            out += "\\n";
            break;
        default: changed = true;  // a control character no text value may hold
        }
        ++i;
    }
    return changed;
}

std::string DateTime(int days) { return UtcStampOfLocalDay(days); }

// A line break comes back as CRLF, the form EscapeText takes without reporting a change. So
// "a\;b\nc" gives "a;b", CRLF and "c".
std::string Unescape(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (v[i] != '\\' || i + 1 >= v.size()) {
            out += v[i];
            continue;
        }
        const char e = v[++i];
        if (e == 'n' || e == 'N')
            out += "\r\n";
        else if (e == '\\' || e == ';' || e == ',')
            out += e;
        else {
            // An escape iCalendar does not define keeps its backslash, so no character of the text
            // is lost.
            out += '\\';
            out += e;
        }
    }
    return out;
}

// The first value of a list such as CATEGORIES: up to its first comma that is not escaped.
std::string_view FirstListValue(std::string_view v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\') {
            // Steps over the escaped character, so an escaped comma does not end the value.
            ++i;
        } else if (v[i] == ',') {
            return v.substr(0, i);
        }
    }
    return v;
}

// What was gathered of the VTODO being read. The optional fields tell an absent property from an
// empty one and keep the first seen, while Status, Priority and OwnStatus take the last.
struct TTodo {
    int Line = 0;
    std::optional<std::string> Summary, Description, Category, Created;
    std::string Status, Priority, OwnStatus, Uid;
    bool Due = false, Repeat = false, Alarm = false, MoreCategories = false;
};

// SUMMARY is the title every tool shows; DESCRIPTION adds the note. Ordelin's own DESCRIPTION is the
// whole text with the SUMMARY as its first line that holds more than blanks, so it stands alone.
std::string TextOf(const TTodo& todo) {
    return TextOfSummary(todo.Summary.value_or(""), todo.Description.value_or(""));
}

// Turns a finished VTODO into an item and counts what could not be taken over. The counting comes
// before the checks, so an item with a fault is counted too. The first fault ends the conversion:
// with a bad CREATED the status is not read.
TTaskItem ItemOf(const TTodo& todo, std::map<TImportNote, int>& notes) {
    TTaskItem item;
    item.Line = todo.Line;
    item.Text = TextOf(todo);
    item.Program = todo.Category.value_or("");
    item.Uid = todo.Uid;
    if (todo.Due) ++notes[inDue];
    if (todo.Repeat) ++notes[inRepeat];
    if (todo.Alarm) ++notes[inAlarm];
    if (todo.MoreCategories) ++notes[inMoreCategories];
    // DTSTAMP is when the other tool wrote the file, never when the task was added.
    if (todo.Created) {
        item.Date = LocalDayOfStamp(*todo.Created);
        // A CREATED that is there but unreadable is a fault; an absent one is only a note.
        if (!item.Date) {
            item.Fault = ifBadDate;
            item.Detail = *todo.Created;
            return item;
        }
    } else {
        ++notes[inNoCreated];
    }
    const std::string status = AsciiUpper(todo.Status);
    if (status == "COMPLETED") {
        item.Status = tsDone;
    } else if (status == "CANCELLED") {
        item.Status = tsCancelled;
    } else if (status.empty() || status == "NEEDS-ACTION" || status == "IN-PROCESS") {
        // 1 to 4 are the high priorities.
        const std::string& p = todo.Priority;
        // Only a single digit is looked at, so 0, an empty value or "10" leaves the status alone
        // and adds no note.
        if (p.size() == 1 && p[0] >= '1' && p[0] <= '4') item.Status = tsImportant;
        if (p.size() == 1 && p[0] >= '5' && p[0] <= '9') ++notes[inLowPriority];
    } else {
        item.Fault = ifBadStatus;
        item.Detail = todo.Status;
        return item;
    }
    // The exact status an export wrote wins over the one derived from STATUS and PRIORITY. It is
    // reached only when STATUS itself was readable.
    if (!todo.OwnStatus.empty()) {
        const auto own = ParseStatusWord(todo.OwnStatus);
        if (!own) {
            item.Fault = ifBadStatus;
            item.Detail = todo.OwnStatus;
            return item;
        }
        item.Status = *own;
    }
    return item;
}

}  // namespace

// Built from the content alone, so the same task gets the same UID in every export. A changed
// program, text or date gives another UID; a changed status does not. Occurrence counts from 0
// among tasks equal in all three: the first gets no suffix, the second "-2".
std::string TaskUid(const TTaskItem& item, int occurrence) {
    std::string key = item.Program;
    // The NUL between the parts keeps program "ab" with text "c" apart from program "a" with text
    // "bc".
    key += '\0';
    key += item.Text;
    key += '\0';
    key += item.Date ? IsoDate(*item.Date) : std::string();
    char buffer[40];
    // Always 16 digits, with zeros in front, so the buffer is more than large enough.
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(Fnv1a64(key)));
    std::string uid = "ordelin-";
    uid += buffer;
    if (occurrence > 0) {
        uid += '-';
        uid += std::to_string(occurrence + 1);
    }
    uid += "@ordelin";
    return uid;
}

namespace {

void AppendCalendarStart(std::string& out) {
    AppendFolded(out, "BEGIN:VCALENDAR");
    AppendFolded(out, "VERSION:2.0");
    AppendFolded(out, "PRODID:-//Morlenk Soft//Ordelin//RU");
    AppendFolded(out, "CALSCALE:GREGORIAN");
}

// Writes one VTODO and, when changed is given, adds the task's Slot at most once if its text or
// program could not be written exactly.
void AppendTodo(std::string& out, const TTaskItem& item, const std::string& uid, int today, std::vector<int>* changed) {
    AppendFolded(out, "BEGIN:VTODO");
    AppendFolded(out, "UID:" + uid);
    // DTSTAMP is required in a VTODO, so a task without a date takes today. CREATED is left out
    // for it, and the reader then gives it no date.
    AppendFolded(out, "DTSTAMP:" + DateTime(item.Date.value_or(today)));
    if (item.Date) AppendFolded(out, "CREATED:" + DateTime(*item.Date));
    std::string summary = "SUMMARY:", description = "DESCRIPTION:";
    // The result is not needed here, since the whole text is checked as DESCRIPTION on the next
    // line.
    EscapeText(SummaryOf(item.Text), summary);
    const bool textChanged = EscapeText(item.Text, description);
    AppendFolded(out, summary);
    AppendFolded(out, description);
    if (!item.Program.empty()) {
        std::string categories = "CATEGORIES:";
        // EscapeText has to stand first: it also appends the program to categories, and with
        // textChanged in front the call would be skipped for a changed text.
        if (EscapeText(item.Program, categories) || textChanged) {
            if (changed) changed->push_back(item.Slot);
        }
        AppendFolded(out, categories);
    } else if (textChanged && changed) {
        changed->push_back(item.Slot);
    }
    const bool done = item.Status == tsDone;
    const bool cancelled = item.Status == tsCancelled;
    AppendFolded(out, std::string("STATUS:") + (done ? "COMPLETED" : cancelled ? "CANCELLED" : "NEEDS-ACTION"));
    if (item.Status == tsImportant) AppendFolded(out, "PRIORITY:1");
    // iCalendar has no word for such a status, so STATUS says NEEDS-ACTION and this property
    // carries the real one, which ItemOf puts above it.
    if (!IsKnownStatus(item.Status)) AppendFolded(out, "X-ORDELIN-STATUS:" + StatusWord(item.Status));
    AppendFolded(out, "END:VTODO");
}

// The UID of each task, numbered as the single file numbers tasks that share program, text and date.
std::vector<std::string> UidsOf(const std::vector<TTaskItem>& items) {
    std::map<std::tuple<std::string, std::string, std::optional<int>>, int> seen;
    std::vector<std::string> uids;
    uids.reserve(items.size());
    // The counter starts at 0 and is raised after use, so three equal tasks get occurrences 0, 1
    // and 2. The numbers follow the order of items: another order gives equal tasks each other's
    // UIDs.
    for (const TTaskItem& item : items) uids.push_back(TaskUid(item, seen[{item.Program, item.Text, item.Date}]++));
    return uids;
}

}  // namespace

// Today only fills DTSTAMP of tasks without a date; changed may be null.
std::string WriteICalendar(const std::vector<TTaskItem>& items, int today, std::vector<int>* changed) {
    std::string out;
    out.reserve(items.size() * 700 + 128);
    AppendCalendarStart(out);
    const std::vector<std::string> uids = UidsOf(items);
    for (std::size_t i = 0; i < items.size(); ++i) AppendTodo(out, items[i], uids[i], today, changed);
    AppendFolded(out, "END:VCALENDAR");
    return out;
}

std::vector<TSplitCalendar> WriteICalendarSplit(const std::vector<TTaskItem>& items, int today,
                                                std::vector<int>* changed) {
    std::vector<TSplitCalendar> out;
    // Numbered over the whole list before splitting. Numbered file by file, equal tasks would all
    // be occurrence 0 and share one UID.
    const std::vector<std::string> uids = UidsOf(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string data;
        AppendCalendarStart(data);
        AppendTodo(data, items[i], uids[i], today, changed);
        AppendFolded(data, "END:VCALENDAR");
        out.push_back({uids[i], std::move(data)});
    }
    return out;
}

// Reads in two passes: first the physical lines are unfolded, then the content lines are
// interpreted.
TTaskFile ReadICalendar(std::string_view bytes) {
    TTaskFile file;
    const TFileText decoded = DecodeFileText(bytes, obKeep);
    if (decoded.Error != feNone) {
        file.Error = decoded.Error;
        return file;
    }
    // A view into decoded, which has to outlive it.
    const std::string_view data = decoded.Text;
    // Unfolded content lines, each with the number of its first physical line. Folding joins octets, so
    // a line folded inside a UTF-8 character is whole again before its text is checked.
    std::vector<std::pair<std::string, int>> lines;
    int physical = 0;
    for (std::size_t pos = 0; pos < data.size();) {
        ++physical;
        // The last line may lack its LF: find then gives npos, the end becomes the size of the
        // data, and pos passes it and ends the loop.
        const std::size_t end = std::min(data.find('\n', pos), data.size());
        std::string_view line = data.substr(pos, end - pos);
        pos = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Only the one leading blank or tab belongs to the fold; further blanks are text. The very
        // first line has nothing to be joined to and is kept as it is.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back().first.append(line.substr(1));
            continue;
        }
        // Blank lines are left out but were counted above, so the line numbers in errors still
        // match the file.
        if (line.empty()) continue;
        lines.emplace_back(std::string(line), physical);
    }
    for (const auto& [line, number] : lines)
        if (!IsValidUtf8(line)) {
            file.Error = feNotUtf8;
            return file;
        }

    std::vector<std::string> open;  // the components we are inside, outermost first
    bool sawCalendar = false;
    TTodo todo;
    for (const auto& [line, number] : lines) {
        // The name runs to the first ';' or ':'; parameters may quote a ':' of their own.
        std::size_t colon = std::string::npos;
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            // In X;P="a:b":c the colon inside the quotes is passed over, and the value is "c".
            if (line[i] == ':' && !quoted) {
                colon = i;
                break;
            }
        }
        if (colon == std::string::npos) {
            file.Error = feCalendarSyntax;
            file.ErrorLine = number;
            file.ErrorDetail = Excerpt(line);
            file.Items.clear();
            return file;
        }
        // A ';' may also stand in the value, hence the smaller of the two positions: "SUMMARY:a;b"
        // gives the name SUMMARY. Without any ';' the colon decides.
        const std::string name = AsciiUpper(std::string_view(line).substr(0, std::min(line.find(';'), colon)));
        const std::string_view value = std::string_view(line).substr(colon + 1);
        if (name == "BEGIN") {
            const std::string component = AsciiUpper(value);
            // Outermost there may only be calendars, though several may follow one another.
            // Anything else means no calendar file when none has been seen yet, and a syntax error
            // after one.
            if (open.empty() && component != "VCALENDAR") {
                file.Error = sawCalendar ? feCalendarSyntax : feNoCalendar;
                file.ErrorLine = number;
                file.ErrorDetail = Excerpt(line);
                file.Items.clear();
                return file;
            }
            if (component == "VCALENDAR") sawCalendar = true;
            open.push_back(component);
            // Depth 2 is directly inside the calendar. Starting from a fresh TTodo keeps the
            // properties of the task before out of this one.
            if (component == "VTODO" && open.size() == 2) {
                todo = TTodo();
                todo.Line = number;
            }
            if (open.size() == 2 && component == "VEVENT") ++file.Notes[inEvents];
            if (open.size() == 2 && component == "VJOURNAL") ++file.Notes[inJournals];
            // An alarm counts only when it sits directly inside a task, not in an event.
            if (open.size() == 3 && open[1] == "VTODO" && component == "VALARM") todo.Alarm = true;
            continue;
        }
        if (name == "END") {
            // An END has to close the innermost open component; a crossed or surplus one makes the
            // whole file an error.
            if (open.empty() || open.back() != AsciiUpper(value)) {
                file.Error = feCalendarSyntax;
                file.ErrorLine = number;
                file.ErrorDetail = Excerpt(line);
                file.Items.clear();
                return file;
            }
            // Has to come before pop_back, as the test needs the VTODO still on the stack.
            if (open.size() == 2 && open.back() == "VTODO") file.Items.push_back(ItemOf(todo, file.Notes));
            open.pop_back();
            continue;
        }
        // This also keeps out the properties of an alarm inside the task, whose DESCRIPTION would
        // otherwise pass for the task's own.
        if (open.size() != 2 || open.back() != "VTODO") continue;  // not a property of a task
        if (name == "SUMMARY" && !todo.Summary) todo.Summary = Unescape(value);
        if (name == "DESCRIPTION" && !todo.Description) todo.Description = Unescape(value);
        if (name == "CATEGORIES") {
            const std::string_view first = FirstListValue(value);
            // A second CATEGORIES line and a list with a comma both mean that categories are left
            // behind, since an item holds one program.
            if (todo.Category || first.size() < value.size()) todo.MoreCategories = true;
            if (!todo.Category) todo.Category = Unescape(first);
        }
        if (name == "CREATED" && !todo.Created) todo.Created = std::string(value);
        if (name == "UID" && todo.Uid.empty()) todo.Uid = value;
        if (name == "DUE") todo.Due = true;
        if (name == "RRULE" || name == "RDATE") todo.Repeat = true;
        if (name == "STATUS") todo.Status = value;
        if (name == "PRIORITY") todo.Priority = value;
        if (name == "X-ORDELIN-STATUS") todo.OwnStatus = value;
    }
    // Reached without an error when the file has no BEGIN at all, such as an empty one.
    if (!sawCalendar) {
        file.Error = feNoCalendar;
        file.Items.clear();
        return file;
    }
    // The text ended inside a component, so it may be cut off and its items are not to be relied
    // on. The error names the END missed first, at the last physical line.
    if (!open.empty()) {
        file.Error = feCalendarSyntax;
        file.ErrorLine = physical;
        file.ErrorDetail = "END:" + open.back();
        file.Items.clear();
    }
    return file;
}

}  // namespace taskformats
