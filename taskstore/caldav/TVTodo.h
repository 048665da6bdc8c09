#pragma once
// One calendar object resource from the server, held as libical parsed it, so an update edits the
// server's own VTODO in place: only the properties Ordelin stores are touched (SUMMARY, DESCRIPTION,
// STATUS, the first category, PRIORITY where importance changes, COMPLETED with the status); DUE, RRULE,
// alarms, other priorities, the categories after the first, X- properties and components Ordelin does
// not know stay as the server had them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "taskstore/caldav/TSyncFields.h"

struct icalcomponent_impl;

namespace caldav {

class TVTodo {
public:
    // Nothing when the text is no VCALENDAR holding a VTODO.
    static std::optional<TVTodo> Parse(std::string_view ics);
    // A new resource for a task of Ordelin's, under uid.
    // createdDay: the day Ordelin added it (whole days since 1899-12-30), written as CREATED.
    static TVTodo Create(const std::string& uid, const TSyncFields& fields, std::optional<int> createdDay = {});

    TVTodo(TVTodo&&) noexcept;
    TVTodo& operator=(TVTodo&&) noexcept;
    ~TVTodo();

    std::string Uid() const;
    // The day of CREATED, as the export writes the date a task was added; nothing when absent.
    std::optional<int> CreatedDay() const;
    // Whether the VTODO has a category at all (a phone's task may have none).
    bool HasCategory() const;
    // What Ordelin reads of it. A SUMMARY the phone changed without the DESCRIPTION comes first, the old
    // DESCRIPTION behind it, so neither is lost.
    TSyncFields Fields() const;
    // Sets Ordelin's fields; everything else stays.
    void Apply(const TSyncFields& fields);
    std::string Text() const;

private:
    explicit TVTodo(icalcomponent_impl* calendar);
    icalcomponent_impl* Todo() const;

    icalcomponent_impl* FCalendar = nullptr;
};

}  // namespace caldav
