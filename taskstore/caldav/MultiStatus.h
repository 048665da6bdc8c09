#pragma once
// The WebDAV multistatus answer of a PROPFIND or a calendar REPORT, read by libxml2 with the network and
// every external entity off: the server's XML is not trusted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace caldav {

// One <response>: the resource, and those of its properties a sync reads (empty when not sent or not 200).
struct TDavResource {
    std::string Href;
    long Status = 0;  // of the response or of its 200 propstat
    std::string ETag;
    std::string CalendarData;
    std::string CTag;       // the collection's getctag (calendarserver.org)
    std::string SyncToken;  // the collection's sync-token (RFC 6578)
    std::string DisplayName;
    bool IsCalendar = false;   // resourcetype holds a calendar
    bool HoldsTasks = true;    // supported-calendar-component-set names VTODO, or is not sent
    std::string Principal;     // current-user-principal's href
    std::string CalendarHome;  // calendar-home-set's href
};

// Nothing when the text is not a multistatus document.
std::optional<std::vector<TDavResource>> ParseMultiStatus(std::string_view xml);

}  // namespace caldav
