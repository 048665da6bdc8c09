// The HTTP client against a real Radicale on loopback, and its refusals, which send nothing.
#include <gtest/gtest.h>

#include "taskstore/caldav/MultiStatus.h"
#include "taskstore/caldav/THttpClient.h"
#include "taskstore/caldav/TVTodo.h"
#include "tests/support/RadicaleServer.h"

namespace {

using caldav::THttpClient;
using caldav::THttpRequest;
using caldav::THttpResponse;
using caldavtest::RadicaleServer;

TEST(HttpClient, PasswordGoesOnlyOverHttpsOrToLoopback) {
    struct Case {
        const char* Url;
        bool May;
    };
    // The parsed host decides, not how the text begins: a loopback address passes with or without
    // a port, while a domain name that merely starts like one is refused. An address on the local
    // network is refused too, since plain HTTP would carry the password across that network.
    const Case cases[] = {
        {"https://cloud.example.org/remote.php/dav/", true},
        {"http://127.0.0.1:5232/phone/", true},
        {"http://127.3.4.5/", true},
        {"http://localhost:8080/", true},
        {"http://[::1]:5232/", true},
        {"http://192.168.1.5:5232/", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://cloud.example.org/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        EXPECT_EQ(THttpClient::MayCarryPassword(c.Url), c.May);
    }
    // The address belongs to a range reserved for documentation. The refusal must come before the
    // request is counted, which is what the zero below shows.
    THttpClient client("u", "p");
    const THttpResponse r = client.Send({"GET", "http://192.0.2.1/", {}, {}});
    EXPECT_EQ(r.Fault, caldav::hfInsecureUrl);
    EXPECT_EQ(client.RequestCount, 0) << "nothing was sent";
}

// gtest builds a new fixture for each test, so each has its own server object. A skip in SetUp
// keeps the test's body from running.
class HttpAgainstRadicale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Server.Running()) GTEST_SKIP() << "Radicale could not start here: " << Server.Why();
    }
    RadicaleServer Server;
};

// Program and status are fixed, so two versions made with the same uid differ in their summary.
std::string Todo(const char* uid, const char* summary) {
    return caldav::TVTodo::Create(uid, {"Работа", summary, tsActive}).Text();
}

// One resource goes through create, refused create, report, update and refused update. The ETag
// from the first answer is the condition for both updates, so the steps depend on their order.
TEST_F(HttpAgainstRadicale, PutReportAndIfMatch) {
    THttpClient client(RadicaleServer::User, RadicaleServer::Password);
    const std::string url = Server.ListUrl() + "a.ics";
    // If-None-Match with a star lets the PUT succeed only while nothing exists under that name.
    const THttpResponse put = client.Send(
        {"PUT", url, {{"Content-Type", "text/calendar; charset=utf-8"}, {"If-None-Match", "*"}}, Todo("a", "Первая")});
    ASSERT_EQ(put.Fault, caldav::hfNone) << put.Detail;
    ASSERT_EQ(put.Status, 201);
    ASSERT_FALSE(put.ETag.empty());
    // A second create under the same name is refused, not doubled.
    EXPECT_EQ(client.Send({"PUT", url, {{"If-None-Match", "*"}}, Todo("a", "Первая")}).Status, 412);

    // Depth 1 makes the report cover the resources inside the list; without the header a REPORT
    // applies to the collection alone.
    const THttpResponse report = client.Send(
        {"REPORT",
         Server.ListUrl(),
         {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}},
         R"(<C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/><C:calendar-data/></D:prop>
<C:filter><C:comp-filter name="VCALENDAR"><C:comp-filter name="VTODO"/></C:comp-filter></C:filter></C:calendar-query>)"});
    ASSERT_EQ(report.Status, 207);
    const auto list = caldav::ParseMultiStatus(report.Body);
    ASSERT_TRUE(list);
    // A single entry also shows that the refused create left no second task behind.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].ETag, put.ETag);
    EXPECT_EQ(caldav::TVTodo::Parse((*list)[0].CalendarData)->Fields().Text, "Первая");

    // The condition holds because nothing has changed the resource since the first PUT. Any 2xx
    // status is accepted, as servers may answer a replacing PUT with 201 or 204.
    const THttpResponse update = client.Send({"PUT", url, {{"If-Match", put.ETag}}, Todo("a", "Вторая")});
    EXPECT_EQ(update.Status / 100, 2);
    EXPECT_NE(update.ETag, put.ETag);
    // The old ETag no longer matches: the server changed meanwhile.
    EXPECT_EQ(client.Send({"PUT", url, {{"If-Match", put.ETag}}, Todo("a", "Третья")}).Status, 412);
    // Requests the server turned down with 412 count as well, unlike one the client refuses to
    // send.
    EXPECT_EQ(client.RequestCount, 5);
}

TEST_F(HttpAgainstRadicale, WrongPasswordIsA401AndChangesNothing) {
    THttpClient wrong(RadicaleServer::User, "wrong");
    const THttpResponse r = wrong.Send({"PUT", Server.ListUrl() + "b.ics", {}, Todo("b", "x")});
    // A 401 is still a complete answer, so Fault stays clear and the refusal shows in Status
    // alone. Callers have to look at both.
    EXPECT_EQ(r.Fault, caldav::hfNone);
    EXPECT_EQ(r.Status, 401);
    THttpClient right(RadicaleServer::User, RadicaleServer::Password);
    // Asked with the right password, the 404 shows that the rejected PUT created nothing.
    EXPECT_EQ(right.Send({"GET", Server.ListUrl() + "b.ics", {}, {}}).Status, 404);
}

TEST_F(HttpAgainstRadicale, AnAnswerPastTheBoundIsRefused) {
    THttpClient client(RadicaleServer::User, RadicaleServer::Password);
    ASSERT_EQ(client.Send({"PUT", Server.ListUrl() + "c.ics", {}, Todo("c", std::string(4000, 'x').c_str())}).Status,
              201);
    // The bound is lowered only after the PUT, so it is the GET that meets it.
    client.MaxBodyBytes = 1000;
    const THttpResponse r = client.Send({"GET", Server.ListUrl() + "c.ics", {}, {}});
    EXPECT_EQ(r.Fault, caldav::hfTooLarge);
    // No cut-off part of the body is handed back, so a caller cannot mistake it for a whole one.
    EXPECT_TRUE(r.Body.empty());
}

TEST_F(HttpAgainstRadicale, AStoppedServerIsUnreachable) {
    // Stopped only after SetUp found it running, so the URL is one that did have a server behind
    // it.
    Server.Stop();
    THttpClient client(RadicaleServer::User, RadicaleServer::Password);
    EXPECT_EQ(client.Send({"GET", Server.ListUrl(), {}, {}}).Fault, caldav::hfUnreachable);
}

}  // namespace
