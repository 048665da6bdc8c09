/*
 * Reads and changes one task list over HTTP, one request per call, and reduces each outcome to a
 * TListAnswer. The constructor splits the list's address into origin and path; the hrefs of later
 * requests are joined to the origin again. A sync asks for the version first and fetches the tasks
 * only when that doesn't settle the matter, then sends its changes with the ETags read. Responses
 * pass through AnswerOf, so callers see list faults instead of HTTP codes.
 */
#include "taskstore/caldav/TCalDavList.h"

#include "taskstore/caldav/MultiStatus.h"
#include "taskstore/formats/TaskId.h"

#include <cstdio>

namespace caldav {
namespace {

// The prefix is stored with the version: it keeps a CTag from equalling a sync-token of the same
// text, and tells the next Version call which property to ask for.
constexpr std::string_view CTagKind = "ctag ";
constexpr std::string_view SyncTokenKind = "sync-token ";

constexpr const char* QueryAll = R"(<?xml version="1.0" encoding="utf-8"?>
<C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/><C:calendar-data/></D:prop>
<C:filter><C:comp-filter name="VCALENDAR"><C:comp-filter name="VTODO"/></C:comp-filter></C:filter></C:calendar-query>)";

// The PROPFIND for the list's version, asking for the properties named.
std::string VersionQuery(bool ctag, bool syncToken) {
    // At least one property is always named, since a previous version can't start with both
    // prefixes.
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<D:propfind xmlns:D="DAV:" xmlns:CS="http://calendarserver.org/ns/"><D:prop>)") +
           (syncToken ? "<D:sync-token/>" : "") + (ctag ? "<CS:getctag/>" : "") + "</D:prop></D:propfind>";
}

}  // namespace

TCalDavList::TCalDavList(THttpClient& client, std::string listUrl) : FClient(client), FUrl(std::move(listUrl)) {
    if (FUrl.empty() || FUrl.back() != '/') FUrl += '/';
    const auto scheme = FUrl.find("://");
    const auto slash = scheme == std::string::npos ? std::string::npos : FUrl.find('/', scheme + 3);
    FOrigin = FUrl.substr(0, slash);
    FPath = slash == std::string::npos ? "/" : FUrl.substr(slash);
}

std::string TCalDavList::UrlOf(const std::string& href) const {
    if (href.starts_with("http://") || href.starts_with("https://")) return href;
    // The href must start with '/', as nothing is put between it and the origin.
    return FOrigin + href;
}

// The same UID gives the same href, so a create repeated after a broken-off sync meets its own
// resource and gets 412 instead of making a second one.
std::string TCalDavList::HrefFor(const std::string& uid) const {
    std::string name;
    for (const char c : uid)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.')
            name += c;
    // Distinct UIDs that lose the same characters keep distinct names.
    char hash[24];
    // Hashed over the whole UID, so the cut to 80 characters below is covered too.
    std::snprintf(hash, sizeof hash, "-%08llx", static_cast<unsigned long long>(Fnv1a64(uid) & 0xffffffffu));
    return FPath + name.substr(0, 80) + hash + ".ics";
}

TListAnswer TCalDavList::AnswerOf(const THttpResponse& r) {
    TListAnswer a;
    a.ETag = r.ETag;
    // The transport fault goes first: the status is judged only when a response came through.
    switch (r.Fault) {
    case hfNone: break;
    case hfUnreachable:
        a.Fault = lfUnreachable;
        a.Detail = r.Detail;
        return a;
    case hfCertificate:
        a.Fault = lfCertificate;
        a.Detail = r.Detail;
        return a;
    case hfInsecureUrl:
    case hfBadUrl: a.Fault = lfInsecureUrl; return a;
    case hfTooLarge:
        a.Fault = lfServer;
        a.Detail = "answer too large";
        return a;
    case hfOther:
        a.Fault = lfServer;
        a.Detail = r.Detail;
        return a;
    }
    if (r.Status == 401 || r.Status == 403)
        a.Fault = lfWrongPassword;
    else if (r.Status == 404)
        a.Fault = lfNoSuchList;
    else if (r.Status == 412)
        a.Fault = lfChanged;
    else if (r.Status / 100 != 2) {
        // Redirects land here too: 302 / 100 is 3, while 207 / 100 is 2 and passes.
        a.Fault = lfServer;
        a.Detail = "HTTP " + std::to_string(r.Status);
    }
    return a;
}

TListAnswer TCalDavList::Version(std::string& version, const std::string& previous) {
    version.clear();
    // Asked for alone where the last one says which the server gives: each may cost the server a walk over
    // the whole list.
    const bool ctag = !previous.starts_with(SyncTokenKind);
    // After "ctag 17" only the CTag is asked for; with no previous version, both. Should the
    // server stop sending the CTag, the version comes back empty and the next sync asks for both
    // again.
    const bool syncToken = !previous.starts_with(CTagKind);
    const THttpResponse r = FClient.Send({"PROPFIND",
                                          FUrl,
                                          {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
                                          VersionQuery(ctag, syncToken)});
    TListAnswer a = AnswerOf(r);
    // A success other than 207 leaves the version empty without a fault, so RunSync goes on to the
    // full fetch.
    if (a.Fault != lfNone || r.Status != 207) return a;
    const auto list = ParseMultiStatus(r.Body);
    if (!list || list->empty()) return a;
    const TDavResource& res = list->front();
    // Told apart, so a server that stops sending one is never taken as unchanged by the other. The CTag
    // first: Radicale answers it in half the time of the sync-token.
    if (!res.CTag.empty())
        version = std::string(CTagKind) + res.CTag;
    else if (!res.SyncToken.empty())
        version = std::string(SyncTokenKind) + res.SyncToken;
    return a;
}

TListAnswer TCalDavList::Fetch(std::vector<TServerTask>& tasks) {
    tasks.clear();
    const THttpResponse r =
        FClient.Send({"REPORT", FUrl, {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}}, QueryAll});
    TListAnswer a = AnswerOf(r);
    if (a.Fault != lfNone) return a;
    const auto list = ParseMultiStatus(r.Body);
    if (r.Status != 207 || !list) {
        // A web page or a plain folder answers, not a task list.
        a.Fault = lfNoSuchList;
        return a;
    }
    for (const TDavResource& res : *list) {
        if (res.Status != 200 || res.CalendarData.empty()) continue;
        tasks.push_back({res.Href, res.ETag, res.CalendarData});
    }
    return a;
}

TListAnswer TCalDavList::Get(const std::string& href, TServerTask& task) {
    const THttpResponse r = FClient.Send({"GET", UrlOf(href), {}, {}});
    TListAnswer a = AnswerOf(r);
    // On a fault the caller's task stays as it was.
    if (a.Fault == lfNone) task = {href, r.ETag, r.Body};
    return a;
}

TListAnswer TCalDavList::Put(const std::string& href, const std::string& ics, const std::string& ifMatch) {
    THttpRequest q{"PUT", UrlOf(href), {{"Content-Type", "text/calendar; charset=utf-8"}}, ics};
    // An empty ETag turns the PUT into a create, so on an existing resource it ends in lfChanged,
    // upon which RunUpdate reads the resource afresh.
    q.Headers.emplace_back(ifMatch.empty() ? "If-None-Match" : "If-Match", ifMatch.empty() ? "*" : ifMatch);
    return AnswerOf(FClient.Send(q));
}

TListAnswer TCalDavList::Delete(const std::string& href, const std::string& ifMatch) {
    THttpRequest q{"DELETE", UrlOf(href), {}, {}};
    if (!ifMatch.empty()) q.Headers.emplace_back("If-Match", ifMatch);
    TListAnswer a = AnswerOf(FClient.Send(q));
    if (a.Fault == lfNoSuchList) a.Fault = lfNone;  // already gone: what the delete wanted
    return a;
}

}  // namespace caldav
