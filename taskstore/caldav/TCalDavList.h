#pragma once
// One task list (calendar collection) on the server, as the sync reads and writes it: every VTODO with
// its ETag in one REPORT, and each change a single request conditioned on the ETag read, so a change made
// on the phone meanwhile is never overwritten (412) and a create is never made twice (If-None-Match).
#include <optional>
#include <string>
#include <vector>

#include "taskstore/caldav/THttpClient.h"

namespace caldav {

enum TListFault {
    lfNone,
    lfUnreachable,
    lfCertificate,
    lfInsecureUrl,
    lfWrongPassword,  // 401 / 403
    lfNoSuchList,     // 404, or the address is no task list
    lfChanged,        // 412: the resource changed (or, for a create, exists) since it was read
    lfServer,         // another answer; Detail names it
};

struct TListAnswer {
    TListFault Fault = lfNone;
    std::string Detail;
    std::string ETag;  // of a PUT, where the server sent one
};

struct TServerTask {
    std::string Href;  // path on the server
    std::string ETag;
    std::string Ics;
};

class TCalDavList {
public:
    TCalDavList(THttpClient& client, std::string listUrl);

    // The list's version: its CTag, else its sync-token, in one PROPFIND; either changes with every change
    // of the list, so an equal one means nothing changed there. Empty where the server offers neither.
    // previous: the version the last sync read, which says which of the two to ask for.
    TListAnswer Version(std::string& version, const std::string& previous = {});
    // Every VTODO resource of the list.
    TListAnswer Fetch(std::vector<TServerTask>& tasks);
    TListAnswer Get(const std::string& href, TServerTask& task);
    // ifMatch empty: create (If-None-Match: *).
    TListAnswer Put(const std::string& href, const std::string& ics, const std::string& ifMatch);
    TListAnswer Delete(const std::string& href, const std::string& ifMatch);

    // The href of a new resource for uid: the list's path and a file name made of the UID's safe characters.
    std::string HrefFor(const std::string& uid) const;
    const std::string& Url() const { return FUrl; }

private:
    std::string UrlOf(const std::string& href) const;
    static TListAnswer AnswerOf(const THttpResponse& r);

    THttpClient& FClient;
    std::string FUrl;     // ends in '/'
    std::string FOrigin;  // scheme://host[:port]
    std::string FPath;    // the list's path, ends in '/'
};

}  // namespace caldav
