#pragma once
// A task's text against iCalendar's SUMMARY and DESCRIPTION, the same for the exported files and the
// CalDAV server: SUMMARY is the title every tool shows, DESCRIPTION the whole text.
#include <string>
#include <string_view>

namespace taskformats {

// The first line of the text that holds more than blanks, or the first line when none does.
std::string_view SummaryOf(std::string_view text);

// The text back from both: DESCRIPTION alone when its own summary line is the SUMMARY (Ordelin's own
// writing), else the SUMMARY with the DESCRIPTION after a line break, since another tool's note says more.
std::string TextOfSummary(const std::string& summary, const std::string& description);

}  // namespace taskformats
