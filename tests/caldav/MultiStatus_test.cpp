// The multistatus reader over what real servers send, and over XML meant to harm: an external entity
// is never loaded, a document that is no multistatus is refused.
#include <gtest/gtest.h>

#include "taskstore/caldav/MultiStatus.h"
#include "tests/support/ScratchFolder.h"

namespace {

// The DAV: namespace is the default in the first and third responses and bound to x: in the
// second, and the CalDAV one goes by C: and then cal:. The reader therefore has to match on
// namespace and local name; a match on the written prefix would lose the whole second response.
TEST(MultiStatus, ReadsHrefEtagAndDataWhateverThePrefixes) {
    // The carriage return in the calendar data is written as a character reference because an XML
    // parser turns a literal CR LF into a lone LF. The reference plus the real line break after it
    // gives the "\r\n" expected in CalendarData.
    const char* xml = R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav" xmlns:CS="http://calendarserver.org/ns/">
 <response><href>/phone/tasks/</href>
  <propstat><prop><resourcetype><collection/><C:calendar/></resourcetype><displayname> Задачи </displayname>
   <CS:getctag>"ctag-1"</CS:getctag><sync-token> http://radicale.org/ns/sync/7f </sync-token></prop><status>HTTP/1.1 200 OK</status></propstat>
  <propstat><prop><getetag/></prop><status>HTTP/1.1 404 Not Found</status></propstat>
 </response>
 <x:response xmlns:x="DAV:"><x:href>/phone/tasks/a.ics</x:href>
  <x:propstat><x:prop><x:getetag>"e1"</x:getetag><cal:calendar-data xmlns:cal="urn:ietf:params:xml:ns:caldav">BEGIN:VCALENDAR&#13;
END:VCALENDAR</cal:calendar-data></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>
 </x:response>
 <response><href>/phone/tasks/gone.ics</href><status>HTTP/1.1 404 Not Found</status></response>
</multistatus>)";
    const auto list = caldav::ParseMultiStatus(xml);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    // White space around the display name and the sync token is trimmed, but the quotes of the
    // ctag and the ETag belong to the value and stay.
    const auto& c = (*list)[0];
    EXPECT_EQ(c.Href, "/phone/tasks/");
    EXPECT_TRUE(c.IsCalendar);
    EXPECT_EQ(c.DisplayName, "Задачи");
    EXPECT_EQ(c.CTag, "\"ctag-1\"");
    EXPECT_EQ(c.SyncToken, "http://radicale.org/ns/sync/7f");
    EXPECT_EQ(c.ETag, "") << "a property in a 404 propstat is not the server's value";
    const auto& a = (*list)[1];
    EXPECT_EQ(a.Href, "/phone/tasks/a.ics");
    // This response has a status only inside its propstat and still reads as 200, while the third
    // has one directly under the response and reads as 404 with no propstat at all.
    EXPECT_EQ(a.Status, 200);
    EXPECT_EQ(a.ETag, "\"e1\"");
    EXPECT_EQ(a.CalendarData, "BEGIN:VCALENDAR\r\nEND:VCALENDAR");
    EXPECT_FALSE(a.IsCalendar);
    EXPECT_EQ((*list)[2].Status, 404);
}

// Refusal is an empty result and not an exception, which would fail the test as well.
TEST(MultiStatus, RefusesWhatIsNoMultistatus) {
    struct Case {
        const char* Name;
        const char* Xml;
    };
    // The root must match in both name and namespace: one row has the right namespace with another
    // name, the next the right name with no namespace. The cut-off row already holds an opened
    // response with an href, so it shows that no partial list is handed out.
    const Case cases[] = {
        {"empty", ""},
        {"not XML", "<html><body>Login"},
        {"another root", R"(<error xmlns="DAV:"/>)"},
        {"multistatus outside DAV:", R"(<multistatus><response/></multistatus>)"},
        {"cut off", R"(<multistatus xmlns="DAV:"><response><href>/a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(caldav::ParseMultiStatus(c.Xml));
    }
}

// The file really exists and the entity is used in both an href and a property, so a reader that
// resolved it would show the file's content in Href or ETag.
TEST(MultiStatus, NeverLoadsAnExternalEntity) {
    testsupport::ScratchFolder folder("multistatus");
    folder.Write("secret.txt", "SECRET-CONTENT");
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE m [<!ENTITY x SYSTEM \"file://" +
                            folder.File("secret.txt") +
                            "\">]>\n<multistatus xmlns=\"DAV:\"><response><href>/a&x;</href>"
                            "<propstat><prop><getetag>&x;</getetag></prop><status>HTTP/1.1 200 OK</status>"
                            "</propstat></response></multistatus>";
    const auto list = caldav::ParseMultiStatus(xml);
    // Either outcome passes: the document may be refused, or read with the entity left out. Only
    // the file's content turning up is a failure, so the list is not asserted.
    if (list) {
        for (const auto& r : *list) {
            EXPECT_EQ(r.Href.find("SECRET"), std::string::npos);
            EXPECT_EQ(r.ETag.find("SECRET"), std::string::npos);
        }
    }
}

}  // namespace

namespace {

// Principal and CalendarHome come from an href nested inside a property, which must not be mixed
// up with the href of the response around it: the first response is "/" but its principal is
// "/phone/".
TEST(MultiStatus, ReadsWhatDiscoveryAsks) {
    const char* xml = R"(<?xml version="1.0"?>
<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">
 <d:response><d:href>/</d:href><d:propstat><d:prop>
  <d:current-user-principal><d:href>/phone/</d:href></d:current-user-principal>
  <c:calendar-home-set><d:href>/dav/calendars/phone/</d:href></c:calendar-home-set>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/dav/calendars/phone/events/</d:href><d:propstat><d:prop>
  <d:resourcetype><d:collection/><c:calendar/></d:resourcetype>
  <c:supported-calendar-component-set><c:comp name="VEVENT"/></c:supported-calendar-component-set>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/dav/calendars/phone/tasks/</d:href><d:propstat><d:prop>
  <d:resourcetype><d:collection/><c:calendar/></d:resourcetype>
  <c:supported-calendar-component-set><c:comp name="VEVENT"/><c:comp name="VTODO"/></c:supported-calendar-component-set>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
</d:multistatus>)";
    const auto list = caldav::ParseMultiStatus(xml);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].Principal, "/phone/");
    EXPECT_EQ((*list)[0].CalendarHome, "/dav/calendars/phone/");
    EXPECT_TRUE((*list)[0].HoldsTasks) << "no component set sent: it may hold anything";
    EXPECT_FALSE((*list)[1].HoldsTasks) << "an events-only calendar is no task list";
    // One VTODO among the components is enough; the VEVENT beside it does not rule the list out.
    EXPECT_TRUE((*list)[2].HoldsTasks && (*list)[2].IsCalendar);
}

}  // namespace
