#include "taskstore/formats/TaskFormat.h"

#include "taskstore/formats/AsciiCase.h"

using taskformats::AsciiLower;

std::optional<TTaskFormat> TaskFormatFromName(std::string_view name) {
    const std::string n = AsciiLower(name);
    if (n == "csv") return tfCsv;
    if (n == "json") return tfJson;
    if (n == "todotxt" || n == "todo.txt" || n == "todo") return tfTodoTxt;
    if (n == "ics" || n == "ical" || n == "icalendar") return tfICalendar;
    return std::nullopt;
}

std::optional<TTaskFormat> TaskFormatFromPath(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string ext = AsciiLower(name.substr(dot + 1));
    if (ext == "csv") return tfCsv;
    if (ext == "json") return tfJson;
    if (ext == "txt" || ext == "todo") return tfTodoTxt;
    if (ext == "ics" || ext == "ical" || ext == "ifb") return tfICalendar;
    return std::nullopt;
}

const char* TaskFormatName(TTaskFormat format) {
    switch (format) {
    case tfCsv: return "csv";
    case tfJson: return "json";
    case tfTodoTxt: return "todotxt";
    case tfICalendar: return "ics";
    }
    return "";
}

const char* TaskFormatExtension(TTaskFormat format) {
    switch (format) {
    case tfCsv: return ".csv";
    case tfJson: return ".json";
    case tfTodoTxt: return ".txt";
    case tfICalendar: return ".ics";
    }
    return "";
}
