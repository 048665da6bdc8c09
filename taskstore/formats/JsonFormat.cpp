/*
 * Writes tasks as a JSON array and reads them back. Reading goes through ReadJsonArray, which
 * decodes, parses and checks for an array, and then ItemOf makes one task of each element. An
 * error in the file as a whole leaves it without items, while a fault in one element is noted on
 * that item alone and the others are still read.
 */
#include "taskstore/formats/JsonFormat.h"

#include <cstdio>
#include <map>
#include <utility>

#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/JsonReader.h"
#include "taskstore/formats/StatusWords.h"
#include "taskstore/formats/Utf8Text.h"

namespace taskformats {

void AppendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Plain characters go across in one piece.
        std::size_t run = i;
        while (run < utf8.size()) {
            // Compared as unsigned, because where char is signed the bytes of non-ASCII characters
            // would be negative and be taken for control characters.
            const auto c = static_cast<unsigned char>(utf8[run]);
            if (c < 0x20 || c == '"' || c == '\\') break;
            ++run;
        }
        out.append(utf8.substr(i, run - i));
        if (run == utf8.size()) break;
        const auto c = static_cast<unsigned char>(utf8[run]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        }
        }
        i = run + 1;
    }
    out += '"';
}

std::string WriteJson(const std::vector<TTaskItem>& items) {
    if (items.empty()) return "[]\n";
    std::string out = "[\n";
    // A rough size per task to save reallocations; longer texts still fit, as the string grows.
    out.reserve(items.size() * 600);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TTaskItem& item = items[i];
        out += "  {\"slot\": ";
        out += std::to_string(item.Slot);
        out += ", \"id\": ";
        AppendJsonString(out, item.Id);
        out += ", \"program\": ";
        AppendJsonString(out, item.Program);
        out += ", \"status\": ";
        // A byte outside the four is a number, and a number it stays.
        if (IsKnownStatus(item.Status))
            AppendJsonString(out, StatusWord(item.Status));
        else
            out += std::to_string(item.Status);
        out += ", \"date\": ";
        if (item.Date)
            AppendJsonString(out, IsoDate(*item.Date));
        else
            out += "null";
        out += ", \"text\": ";
        AppendJsonString(out, item.Text);
        // JSON allows no comma after the last element, so only the items before it get one.
        out += i + 1 < items.size() ? "},\n" : "}\n";
    }
    out += "]\n";
    return out;
}

namespace {

// Stops at the first fault, with Fault saying what kind and Detail naming the field or holding the
// value. Fields read before it stay filled in.
TTaskItem ItemOf(const TJsonValue& v, std::map<TImportNote, int>& notes) {
    TTaskItem item;
    // Set before any check, so that a refused item can still be traced to its place in the file.
    item.Line = v.Line;
    if (v.Kind != TJsonValue::jkObject) {
        item.Fault = ifBadField;
        item.Detail = "{…}";
        return item;
    }
    std::string status, date;
    for (const char* name : {"program", "text"}) {
        std::string& target = name[0] == 'p' ? item.Program : item.Text;
        if (!StringMember(v, name, target)) {
            item.Fault = ifBadField;
            item.Detail = name;
            return item;
        }
    }
    // A status may also be given as its number.
    if (const TJsonValue* s = v.Member("status"); s && s->Kind == TJsonValue::jkNumber) {
        // The parser keeps a number as its source text, so 7 arrives as "7" and goes through
        // ParseStatusWord like a word.
        status = s->Text;
    } else if (!StringMember(v, "status", status)) {
        item.Fault = ifBadField;
        item.Detail = "status";
        return item;
    }
    if (!StringMember(v, "date", date)) {
        item.Fault = ifBadField;
        item.Detail = "date";
        return item;
    }
    // An absent status is no fault: Status keeps its initial value, and this flag tells that apart
    // from a status the file did give.
    item.StatusGiven = !status.empty();
    if (!status.empty()) {
        const auto parsed = ParseStatusWord(status);
        if (!parsed) {
            item.Fault = ifBadStatus;
            item.Detail = status;
            return item;
        }
        item.Status = *parsed;
    }
    if (!date.empty()) {
        bool twoDigitYear = false;
        item.Date = ParseAnyDate(date, &twoDigitYear);
        if (!item.Date) {
            item.Fault = ifBadDate;
            item.Detail = date;
        } else if (twoDigitYear) {
            // Counted only once the date has proved valid; the map starts a missing count at zero.
            ++notes[inTwoDigitYear];
        }
    }
    return item;
}

}  // namespace

// The array is touched only on success. On failure the file holds the error, with the line where
// the parser stopped or where the wrong top-level value begins.
bool ReadJsonArray(std::string_view data, TTaskFile& file, TJsonValue& array) {
    const TFileText decoded = DecodeFileText(data, obRefuse);
    if (decoded.Error != feNone) {
        file.Error = decoded.Error;
        return false;
    }
    TJsonResult json = ParseJson(decoded.Text);
    if (!json.Ok) {
        file.Error = feJsonSyntax;
        file.ErrorLine = json.ErrorLine;
        file.ErrorDetail = json.Error;
        return false;
    }
    if (json.Value.Kind != TJsonValue::jkArray) {
        file.Error = feJsonNotArray;
        file.ErrorLine = json.Value.Line;
        return false;
    }
    // The values own their strings, so the array may outlive the decoded text it was parsed from.
    array = std::move(json.Value);
    return true;
}

TTaskFile ReadJson(std::string_view data) {
    TTaskFile file;
    TJsonValue array;
    if (!ReadJsonArray(data, file, array)) return file;
    for (const TJsonValue& v : array.Items) file.Items.push_back(ItemOf(v, file.Notes));
    return file;
}

}  // namespace taskformats
