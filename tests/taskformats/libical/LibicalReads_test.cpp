// libical, the library the CalDAV sync and many calendar tools read with, reads each awkward task of an
// iCalendar export without an error and gets the text back that Ordelin's own reader gets. libical trims
// the blanks at both ends of a value (and so finds a value of blanks alone empty, an error to it), which
// is one reason the import keeps a reader of its own.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <memory>
#include <string>

#include "AwkwardTasks.h"
#include "taskstore/formats/ICalendarFormat.h"

using namespace taskformats;

namespace {

// libical gives a line break as a bare LF; the task store keeps CR LF.
std::string WithCrLf(const char* text) {
    std::string out;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        out += *p;
    }
    return out;
}

std::string WithoutEndBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TEST(LibicalReads, EveryAwkwardTaskOfAnExport) {
    for (const TAwkwardTask& task : AwkwardTasks()) {
        SCOPED_TRACE(task.Name);
        TTaskItem item;
        item.Program = task.Program;
        item.Text = task.Text;
        item.Status = task.Status;
        item.Date = task.Date;
        std::vector<int> changed;
        const std::string data = WriteICalendar({item}, task.Date, &changed);
        const std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> calendar(icalparser_parse_string(data.c_str()),
                                                                                icalcomponent_free);
        ASSERT_TRUE(calendar);
        const TTaskFile ours = ReadICalendar(data);
        ASSERT_EQ(ours.Items.size(), 1u);
        const std::string expected = WithoutEndBlanks(ours.Items[0].Text);
        if (!expected.empty()) {
            EXPECT_EQ(icalcomponent_count_errors(calendar.get()), 0);
        }
        ASSERT_EQ(icalcomponent_count_components(calendar.get(), ICAL_VTODO_COMPONENT), 1);
        icalcomponent* todo = icalcomponent_get_first_component(calendar.get(), ICAL_VTODO_COMPONENT);
        icalproperty* description = icalcomponent_get_first_property(todo, ICAL_DESCRIPTION_PROPERTY);
        const std::string text = description ? WithCrLf(icalproperty_get_description(description))
                                             : WithCrLf(icalcomponent_get_summary(todo));
        EXPECT_EQ(text, expected);
        if (changed.empty()) {
            EXPECT_EQ(ours.Items[0].Text, task.Text);
        }
        const char* uid = icalcomponent_get_uid(todo);
        EXPECT_EQ(std::string(uid ? uid : ""), TaskUid(item, 0));
    }
}

}  // namespace
