/*
 * Finds a user's task lists by a chain of PROPFIND requests, each asking at the address the one
 * before it gave: server, principal, calendar home, collections. PropFind sends one step, follows
 * redirects and turns the reply into resources or a fault. Hrefs may be bare paths, so each is
 * made absolute against the address that answered. The chain stops at the first step that gives no
 * address, and the list vector is filled only in the last one.
 */
#include "taskstore/caldav/Discovery.h"

#include <optional>

#include "taskstore/caldav/MultiStatus.h"

namespace caldav {
namespace {

std::string OriginOf(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    return url.substr(0, url.find('/', scheme + 3));
}

// An href or a Location made absolute against the URL it came from.
std::string Absolute(const std::string& base, const std::string& href) {
    if (href.starts_with("http://") || href.starts_with("https://")) return href;
    return OriginOf(base) + (href.starts_with("/") ? "" : "/") + href;
}

std::string LastStep(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url.substr(url.rfind('/') + 1);
}

// Transport faults are tested before the status, which means something only when a reply came. Of
// the statuses only 207, the multi-status reply, sets no fault.
TListAnswer FaultOf(const THttpResponse& r) {
    TListAnswer a;
    if (r.Fault == hfUnreachable)
        a.Fault = lfUnreachable;
    else if (r.Fault == hfCertificate)
        a.Fault = lfCertificate;
    else if (r.Fault == hfInsecureUrl || r.Fault == hfBadUrl)
        a.Fault = lfInsecureUrl;
    else if (r.Fault != hfNone)
        a.Fault = lfServer;
    else if (r.Status == 401 || r.Status == 403)
        a.Fault = lfWrongPassword;
    else if (r.Status != 207)
        a.Fault = lfNoSuchList;
    a.Detail = r.Detail;
    return a;
}

// PROPFIND of props at url, following a redirect within the same origin (the well-known address).
std::optional<std::vector<TDavResource>> PropFind(THttpClient& client, std::string& url, const char* props, int depth,
                                                  TListAnswer& fault) {
    // At most three requests are sent, so a redirect loop ends as lfNoSuchList. url is changed in
    // place: the caller needs the final address to resolve the hrefs in the reply.
    for (int hop = 0; hop < 3; ++hop) {
        const THttpResponse r =
            client.Send({"PROPFIND",
                         url,
                         {{"Depth", std::to_string(depth)}, {"Content-Type", "application/xml; charset=utf-8"}},
                         std::string(R"(<?xml version="1.0" encoding="utf-8"?><D:propfind xmlns:D="DAV:" )"
                                     R"(xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop>)") +
                             props + "</D:prop></D:propfind>"});
        if (r.Fault == hfNone && r.Status / 100 == 3 && !r.Location.empty()) {
            const std::string next = Absolute(url, r.Location);
            // Never to another host with the password.
            if (OriginOf(next) != OriginOf(url)) break;
            url = next;
            continue;
        }
        fault = FaultOf(r);
        if (fault.Fault != lfNone) return std::nullopt;
        auto list = ParseMultiStatus(r.Body);
        if (!list) fault.Fault = lfNoSuchList;
        return list;
    }
    fault.Fault = lfNoSuchList;
    return std::nullopt;
}

}  // namespace

TListAnswer DiscoverTaskLists(THttpClient& client, const std::string& serverUrl, std::vector<TTaskListInfo>& lists) {
    lists.clear();
    TListAnswer fault;
    std::string principal;
    // url is a copy, as PropFind may move it along a redirect.
    for (std::string url : {serverUrl, OriginOf(serverUrl) + "/.well-known/caldav"}) {
        const auto found = PropFind(client, url, "<D:current-user-principal/>", 0, fault);
        // Only lfNoSuchList leads on to the well-known address; a refused password or an
        // unreachable server ends the search with its own fault.
        if (fault.Fault != lfNone && fault.Fault != lfNoSuchList) return fault;
        if (found)
            for (const TDavResource& r : *found)
                if (!r.Principal.empty()) principal = Absolute(url, r.Principal);
        if (!principal.empty()) break;
    }
    if (principal.empty()) return {lfNoSuchList, "no current-user-principal", {}};
    const auto homes = PropFind(client, principal, "<C:calendar-home-set/>", 0, fault);
    if (!homes) return fault;
    std::string home;
    for (const TDavResource& r : *homes)
        if (!r.CalendarHome.empty()) home = Absolute(principal, r.CalendarHome);
    if (home.empty()) return {lfNoSuchList, "no calendar-home-set", {}};
    // Depth 1 asks for the home and its direct children. The home is answered as a resource too,
    // and the test below drops it unless it is a task calendar itself.
    const auto collections =
        PropFind(client, home, "<D:resourcetype/><D:displayname/><C:supported-calendar-component-set/>", 1, fault);
    if (!collections) return fault;
    for (const TDavResource& r : *collections) {
        if (!r.IsCalendar || !r.HoldsTasks) continue;
        std::string url = Absolute(home, r.Href);
        // back() needs a text that is not empty, and Absolute gives at least a '/' even for an
        // empty href.
        if (url.back() != '/') url += '/';
        lists.push_back({url, r.DisplayName.empty() ? LastStep(url) : r.DisplayName});
    }
    return {};
}

const TTaskListInfo* FindTaskList(const std::vector<TTaskListInfo>& lists, const std::string& name) {
    // Two passes, so that a display name wins over a path step even when the latter stands earlier
    // in the list. The pointer points into lists and is good only while that vector is unchanged.
    for (const TTaskListInfo& l : lists)
        if (l.Name == name) return &l;
    for (const TTaskListInfo& l : lists)
        if (LastStep(l.Url) == name) return &l;
    return nullptr;
}

}  // namespace caldav
