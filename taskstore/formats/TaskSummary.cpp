/*
 * Picks a title line out of a task's text and joins title and text again, so a whole text sent
 * with its own SummaryOf comes back unchanged.
 */
#include "taskstore/formats/TaskSummary.h"

#include <algorithm>

namespace taskformats {

std::string_view SummaryOf(std::string_view text) {
    std::string_view first;
    bool haveFirst = false;
    for (std::size_t pos = 0; pos <= text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        if (!haveFirst) {
            first = line;
            haveFirst = true;
        }
        if (line.find_first_not_of(" \t") != std::string_view::npos) return line;
        if (end == text.size()) break;
        pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return first;
}

std::string TextOfSummary(const std::string& summary, const std::string& description) {
    if (description.empty()) return summary;
    // SUMMARY "Buy" with DESCRIPTION "Buy\r\nmilk" gives the DESCRIPTION; with DESCRIPTION "milk"
    // it gives "Buy\r\nmilk".
    if (summary.empty() || SummaryOf(description) == summary) return description;
    return summary + "\r\n" + description;
}

}  // namespace taskformats
