#include "taskstore/formats/TodoTxtFormat.h"

#include <cstdio>

#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/StatusWords.h"
#include "taskstore/formats/Utf8Text.h"

namespace taskformats {
namespace {

void AppendHex(std::string& out, unsigned char c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
    out += buffer;
}

// Bytes from 0x80 up are not controls, so UTF-8 letters pass through unescaped.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The last word of a line whose text or program Ordelin had to escape.
constexpr std::string_view EscapedMark = " ordelin:esc";

std::string EscapeText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Only a full CR LF becomes \n. A lone LF is written as \x0A and a lone CR as \x0D, so
            // reading gives back exactly the break that was there.
            out += "\\n";
            ++i;
        } else if (IsControl(c)) {
            AppendHex(out, c);
        } else {
            out += text[i];
        }
    }
    return out;
}

// Leaves no blank in the program, since the reader takes it as the one word after the last blank:
// "My_App 2" becomes "My\_App_2".
std::string EscapeProgram(std::string_view program) {
    std::string out;
    for (char ch : program) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\')
            out += "\\\\";
        else if (c == '_')
            out += "\\_";
        else if (c == ' ')
            out += '_';
        else if (IsControl(c))
            AppendHex(out, c);
        else
            out += ch;
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the escapes; an unknown one (a path like C:\Users in a foreign file) stays as written.
std::string Unescape(std::string_view s, bool program) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // In a program a bare underscore stands for a blank; a real one comes as \_ and is handled
        // below.
        if (program && c == '_') {
            out += ' ';
            continue;
        }
        // A backslash at the very end has nothing to escape and is kept.
        if (c != '\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        const char e = s[i + 1];
        if (e == '\\' || (program && e == '_')) {
            out += e;
            ++i;
        } else if (e == 'n') {
            out += "\r\n";
            ++i;
        } else if (e == 'x' && i + 3 < s.size() && HexValue(s[i + 2]) >= 0 && HexValue(s[i + 3]) >= 0 &&
                   HexValue(s[i + 2]) < 8) {
            // The first digit must be below 8, so the result is at most 0x7F and can't break the
            // UTF-8 around it. "\x0A" gives 0 * 16 + 10, a line feed; i moves 3 here and 1 in the
            // loop, past all four characters.
            out += static_cast<char>(HexValue(s[i + 2]) * 16 + HexValue(s[i + 3]));
            i += 3;
        } else {
            // Only the backslash is copied; the character after it is read as usual in the next
            // round.
            out += c;
        }
    }
    return out;
}

// Takes "WORD " (or WORD at the end) off the front of rest when test accepts the word.
template <typename Test>
bool TakeWord(std::string_view& rest, std::string_view& word, Test test) {
    const std::size_t space = rest.find(' ');
    const std::string_view w = rest.substr(0, space);
    // On refusal rest and word stay untouched, so the caller can try another test on the same
    // word.
    if (!test(w)) return false;
    word = w;
    rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
    return true;
}

bool IsPriority(std::string_view w) {
    return w.size() == 3 && w[0] == '(' && w[1] >= 'A' && w[1] <= 'Z' && w[2] == ')';
}

TTaskItem ReadLine(std::string_view line, int lineNumber) {
    TTaskItem item;
    item.Line = lineNumber;
    // Only a line that Ordelin escaped carries its mark; every other line is read as written.
    const bool escaped = line.ends_with(EscapedMark);
    // The mark must go first, or it would be taken for the last word and hide the status and the
    // program.
    if (escaped) line.remove_suffix(EscapedMark.size());
    auto unescape = [escaped](std::string_view s, bool program) {
        return escaped ? Unescape(s, program) : std::string(s);
    };
    std::string_view rest = line, word;
    bool done = false;
    std::optional<int> first, second;
    if (TakeWord(rest, word, [](std::string_view w) { return w == "x"; })) done = true;
    // Every priority from (A) to (Z) makes the task important; the letter itself is not kept.
    if (!done && TakeWord(rest, word, IsPriority)) item.Status = tsImportant;
    // The length test admits only words as long as "2024-05-01", whatever else ParseIsoDate may
    // take.
    if (TakeWord(rest, word, [](std::string_view w) { return w.size() == 10 && ParseIsoDate(w); })) {
        first = ParseIsoDate(word);
        // A done line may carry its completion date and then its creation date.
        if (done && TakeWord(rest, word, [](std::string_view w) { return w.size() == 10 && ParseIsoDate(w); }))
            second = ParseIsoDate(word);
    }
    // In "x 2024-05-02 2024-05-01 Call" the second date is the creation date and becomes the
    // task's; with one date, that one is used.
    item.Date = second ? second : first;
    if (done) item.Status = tsDone;

    // The status word and the program stand last, each after a blank.
    std::string_view body = rest;
    const std::size_t lastSpace = body.rfind(' ');
    if (lastSpace != std::string_view::npos && body.substr(lastSpace + 1).starts_with("status:")) {
        const std::string_view value = body.substr(lastSpace + 1 + 7);
        const auto status = ParseStatusWord(value);
        // A word that is no status stays in the body as part of the text.
        if (status) {
            // Overrides what the front of the line said: a cancelled task begins with "x", and
            // this word turns it from done into cancelled.
            item.Status = *status;
            body = body.substr(0, lastSpace);
        }
    }
    const std::size_t programSpace = body.rfind(' ');
    const std::string_view last = programSpace == std::string_view::npos ? body : body.substr(programSpace + 1);
    // Also takes a lone "+", which the writer puts for an empty program; a text that itself ends
    // in "+word" is thus not mistaken for one with a program.
    if (last.starts_with('+')) {
        item.Program = unescape(last.substr(1), true);
        item.Text =
            unescape(programSpace == std::string_view::npos ? std::string_view() : body.substr(0, programSpace), false);
        return item;
    }
    // A line from elsewhere: its first "+word" names the program, and the text stays whole.
    std::size_t pos = 0;
    // "Call Bob +home tomorrow" gets the program "home" and keeps all its words as text; a lone
    // "+" is passed over.
    while (pos < body.size()) {
        const std::size_t end = std::min(body.find(' ', pos), body.size());
        const std::string_view w = body.substr(pos, end - pos);
        if (w.size() > 1 && w[0] == '+') {
            item.Program = unescape(w.substr(1), true);
            break;
        }
        pos = end + 1;
    }
    item.Text = unescape(body, false);
    return item;
}

}  // namespace

std::string WriteTodoTxt(const std::vector<TTaskItem>& items) {
    std::string out;
    for (const TTaskItem& item : items) {
        const std::string date = item.Date ? IsoDate(*item.Date) : std::string();
        const bool done = item.Status == tsDone || item.Status == tsCancelled;
        // The date is written here as the completion date and again below as the creation date,
        // since a task has only one; the reader takes the second.
        if (done) out += date.empty() ? "x " : "x " + date + " ";
        if (item.Status == tsImportant) out += "(A) ";
        if (!date.empty()) out += date + " ";
        std::string text = EscapeText(item.Text);
        // Without a date the text stands where a reader looks for "x", a priority or a date: a first
        // character that could start one of them is written as an escape.
        if (date.empty() && !text.empty() && (text[0] == 'x' || text[0] == '(' || (text[0] >= '0' && text[0] <= '9'))) {
            // "x-ray" becomes "\x78-ray". It is done after EscapeText, which would otherwise
            // double the new backslash.
            std::string guarded;
            AppendHex(guarded, static_cast<unsigned char>(text[0]));
            text = guarded + text.substr(1);
        }
        const std::string program = EscapeProgram(item.Program);
        // Compared after the guard above, so a text changed only by the guard gets the mark as
        // well.
        const bool escaped = text != item.Text || program != item.Program;
        out += text;
        // The plus is written even for an empty program, so the reader always finds the end of the
        // text.
        out += " +" + program;
        if (item.Status == tsCancelled)
            out += " status:cancelled";
        else if (!IsKnownStatus(item.Status))
            out += " status:" + StatusWord(item.Status);
        // Must be the last word of the line, because the reader looks for it only there.
        if (escaped) out += EscapedMark;
        out += '\n';
    }
    return out;
}

TTaskFile ReadTodoTxt(std::string_view data) {
    TTaskFile file;
    const TFileText decoded = DecodeFileText(data, obCp1251);
    if (decoded.Error != feNone) {
        file.Error = decoded.Error;
        return file;
    }
    const std::string* text = &decoded.Text;
    // rest is a view into decoded.Text, which has to live until the loop ends.
    std::string_view rest = *text;
    int lineNumber = 0;
    while (!rest.empty()) {
        // Blank lines are counted too, so the numbers in messages agree with those of a text
        // editor.
        ++lineNumber;
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;  // a blank line
        file.Items.push_back(ReadLine(line, lineNumber));
    }
    return file;
}

}  // namespace taskformats
