/*
 * Reads and edits one calendar object through libical, translating between its properties and the
 * fields the sync compares. An object is parsed from server text or built new around a UID; either
 * way it owns a calendar that holds a VTODO, which the other methods rely on. Reading turns line
 * breaks into CRLF and derives one status from STATUS and PRIORITY together. Writing first
 * compares the wanted fields with that same reading and does nothing when they agree; otherwise it
 * changes single properties and renews the time stamps.
 */
#include "taskstore/caldav/TVTodo.h"

#include <libical/ical.h>

#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/TaskSummary.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace caldav {
namespace {

// Drops each CR and writes each LF as CRLF, so "a\nb" and "a\r\nb" both give "a\r\nb". A null
// pointer, which libical returns for an absent property, gives an empty string.
std::string CrLf(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r') continue;
        if (*p == '\n')
            out += "\r\n";
        else
            out += *p;
    }
    return out;
}

// The way back for libical, which holds a line break in a text value as a single LF: "a\r\nb\rc"
// becomes "a\nb\nc". A lone CR turns into LF here, while CrLf drops it.
std::string Lf(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\r' ? '\n' : text[i];
    }
    return out;
}

// No PRIORITY, 0 (undefined in iCalendar) and 5 to 9 all count as not high.
bool HighPriority(icalcomponent* todo) {
    icalproperty* p = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY);
    if (!p) return false;
    const int priority = icalproperty_get_priority(p);
    return priority >= 1 && priority <= 4;
}

// Asks for the first property again after each removal, so no iterator has to survive a change of
// the list. Removing only detaches the property; freeing it is then up to us.
void RemoveAll(icalcomponent* todo, icalproperty_kind kind) {
    while (icalproperty* p = icalcomponent_get_first_property(todo, kind)) {
        icalcomponent_remove_property(todo, p);
        icalproperty_free(p);
    }
}

// The first value of a list such as CATEGORIES, where libical left it in one piece.
std::string FirstValue(const char* list) {
    if (!list) return {};
    const std::string_view v(list);
    return std::string(v.substr(0, v.find(',')));
}

// Reuses the first property of this kind and replaces only its value, or adds a property when
// there is none. The value goes in unescaped, since libical escapes it when the text is written.
void SetText(icalcomponent* todo, icalproperty_kind kind, const std::string& value) {
    icalproperty* p = icalcomponent_get_first_property(todo, kind);
    if (!p) {
        p = icalproperty_new(kind);
        icalcomponent_add_property(todo, p);
    }
    icalproperty_set_value(p, icalvalue_new_text(value.c_str()));
}

}  // namespace

TVTodo::TVTodo(icalcomponent_impl* calendar) : FCalendar(calendar) {}
// The source is left with a null calendar, so its destructor frees nothing; it may then only be
// destroyed or assigned to.
TVTodo::TVTodo(TVTodo&& other) noexcept : FCalendar(std::exchange(other.FCalendar, nullptr)) {}
TVTodo& TVTodo::operator=(TVTodo&& other) noexcept {
    // The calendar held until now moves to the other object and is freed with it.
    std::swap(FCalendar, other.FCalendar);
    return *this;
}
TVTodo::~TVTodo() {
    if (FCalendar) icalcomponent_free(FCalendar);
}

std::optional<TVTodo> TVTodo::Parse(std::string_view ics) {
    // A fault in the server's text is a missing property, never an abort.
    icalerror_set_errors_are_fatal(0);
    // libical needs a terminated string, which a string_view does not promise.
    const std::string text(ics);
    icalcomponent* c = icalparser_parse_string(text.c_str());
    if (!c) return std::nullopt;
    // Takes ownership before the checks, so a rejected component is freed on return.
    TVTodo result(c);
    if (icalcomponent_isa(c) != ICAL_VCALENDAR_COMPONENT || !result.Todo()) return std::nullopt;
    return result;
}

TVTodo TVTodo::Create(const std::string& uid, const TSyncFields& fields, std::optional<int> createdDay) {
    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Morlenk Soft//Ordelin//RU"));
    icalcomponent* todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    icalcomponent_set_uid(todo, uid.c_str());
    icalcomponent_set_dtstamp(todo, icaltime_current_time_with_zone(icaltimezone_get_utc_timezone()));
    if (createdDay) {
        const std::string created = taskformats::BasicDate(*createdDay) + "T000000Z";
        icalcomponent_add_property(todo, icalproperty_new_created(icaltime_from_string(created.c_str())));
    }
    // From here the calendar owns the VTODO, and the next line hands the calendar to the result,
    // whose destructor frees both.
    icalcomponent_add_component(calendar, todo);
    TVTodo result(calendar);
    result.Apply(fields);
    return result;
}

// Borrowed from FCalendar, so never free it. With several VTODOs in the calendar, only the first
// is read and edited.
icalcomponent_impl* TVTodo::Todo() const { return icalcomponent_get_first_component(FCalendar, ICAL_VTODO_COMPONENT); }

std::string TVTodo::Uid() const {
    const char* uid = icalcomponent_get_uid(Todo());
    return uid ? uid : "";
}

std::optional<int> TVTodo::CreatedDay() const {
    icalproperty* p = icalcomponent_get_first_property(Todo(), ICAL_CREATED_PROPERTY);
    if (!p) return std::nullopt;
    const icaltimetype t = icalproperty_get_created(p);
    // A CREATED value that cannot be used counts as an absent one.
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
    char basic[16];
    std::snprintf(basic, sizeof basic, "%04d%02d%02d", t.year, t.month, t.day);
    return taskformats::ParseBasicDate(basic);
}

bool TVTodo::HasCategory() const {
    return icalcomponent_get_first_property(Todo(), ICAL_CATEGORIES_PROPERTY) != nullptr;
}

TSyncFields TVTodo::Fields() const {
    icalcomponent* todo = Todo();
    TSyncFields f;
    f.Text =
        taskformats::TextOfSummary(CrLf(icalcomponent_get_summary(todo)), CrLf(icalcomponent_get_description(todo)));
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_CATEGORIES_PROPERTY))
        f.Program = FirstValue(icalproperty_get_categories(p));
    switch (icalcomponent_get_status(todo)) {
    case ICAL_STATUS_COMPLETED: f.Status = tsDone; break;
    case ICAL_STATUS_CANCELLED: f.Status = tsCancelled; break;
    // Priority matters for open tasks alone: COMPLETED with PRIORITY 1 reads as done, while a
    // missing STATUS, NEEDS-ACTION or IN-PROCESS with PRIORITY 1 reads as important.
    default: f.Status = HighPriority(todo) ? tsImportant : tsActive;
    }
    return f;
}

void TVTodo::Apply(const TSyncFields& fields) {
    icalcomponent* todo = Todo();
    // Without a difference even DTSTAMP and LAST-MODIFIED stay, so an unchanged task does not look
    // newer to other clients.
    if (Fields() == fields) return;
    SetText(todo, ICAL_SUMMARY_PROPERTY, Lf(std::string(taskformats::SummaryOf(fields.Text))));
    SetText(todo, ICAL_DESCRIPTION_PROPERTY, Lf(fields.Text));

    icalproperty* category = icalcomponent_get_first_property(todo, ICAL_CATEGORIES_PROPERTY);
    // An empty Program skips this block and leaves existing categories as they are.
    if (!fields.Program.empty()) {
        if (!category) {
            icalcomponent_add_property(todo, icalproperty_new_categories(fields.Program.c_str()));
        } else {
            // Only the first value is Ordelin's; the rest of an unsplit list stays.
            const std::string_view old(icalproperty_get_categories(category) ? icalproperty_get_categories(category)
                                                                             : "");
            const auto comma = old.find(',');
            std::string value = fields.Program;
            // The rest is taken with its comma: "Home,Garden" with the program "Work" becomes
            // "Work,Garden".
            if (comma != std::string_view::npos) value += old.substr(comma);
            icalproperty_set_categories(category, value.c_str());
        }
    }

    const icalproperty_status old = icalcomponent_get_status(todo);
    icalproperty_status status = old;
    if (fields.Status == tsDone) {
        status = ICAL_STATUS_COMPLETED;
    } else if (fields.Status == tsCancelled) {
        status = ICAL_STATUS_CANCELLED;
    } else if (old != ICAL_STATUS_INPROCESS) {
        // Active and important are both open; a task the phone has in progress stays in progress.
        status = ICAL_STATUS_NEEDSACTION;
    }
    if (status != old) {
        icalcomponent_set_status(todo, status);
        if (status == ICAL_STATUS_COMPLETED) {
            // A completion time already there is kept; otherwise the moment of this call is
            // written.
            if (!icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY))
                icalcomponent_add_property(
                    todo, icalproperty_new_completed(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
        } else {
            // A task that is no longer completed must not keep a completion time.
            RemoveAll(todo, ICAL_COMPLETED_PROPERTY);
        }
    }
    // Importance is PRIORITY 1 to 4; a priority of 5 to 9 the phone set stays while the task is not important.
    const bool important = fields.Status == tsImportant;
    // An important task that already has PRIORITY 3 keeps it; one with 7 or none gets 1.
    if (important && !HighPriority(todo)) {
        RemoveAll(todo, ICAL_PRIORITY_PROPERTY);
        icalcomponent_add_property(todo, icalproperty_new_priority(1));
    } else if (!important && fields.Status != tsDone && fields.Status != tsCancelled && HighPriority(todo)) {
        RemoveAll(todo, ICAL_PRIORITY_PROPERTY);
    }
    // Clients pick the newer copy by these.
    const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    icalcomponent_set_dtstamp(todo, now);
    RemoveAll(todo, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_lastmodified(now));
}

std::string TVTodo::Text() const {
    // The _r variant returns a buffer the caller owns, hence the copy and the free.
    char* text = icalcomponent_as_ical_string_r(FCalendar);
    std::string out = text ? text : "";
    icalmemory_free_buffer(text);
    return out;
}

}  // namespace caldav
