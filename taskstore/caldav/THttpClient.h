#pragma once
// One HTTP request to the CalDAV server at a time, through libcurl. What the server sends is not trusted:
// a body is cut off at a bound, redirects are never followed (the caller sees the 3xx and decides, so the
// password never goes to another host), https checks the system's certificates, and plain http is
// refused for any host but a loopback address, where no one else can read the password.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace caldav {

enum THttpFault {
    hfNone,         // the server answered (any status)
    hfInsecureUrl,  // not https, and not http to a loopback address: nothing was sent
    hfBadUrl,       // not a URL libcurl can read
    hfUnreachable,  // no connection, or it broke off, or it timed out
    hfCertificate,  // the server's certificate was refused
    hfTooLarge,     // the answer passed MaxBodyBytes
    hfOther,        // any other failure of the transfer; Detail names it
};

struct THttpRequest {
    std::string Method = "GET";
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
};

struct THttpResponse {
    THttpFault Fault = hfNone;
    std::string Detail;  // libcurl's words for a fault
    long Status = 0;
    std::string Body;
    std::string ETag;      // as sent, quotes included
    std::string Location;  // of a redirect or a create
};

class THttpClient {
public:
    THttpClient(std::string user, std::string password);
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    THttpResponse Send(const THttpRequest& request);

    // Whether a URL may carry the password: https anywhere, http to 127.0.0.0/8, ::1 or localhost.
    static bool MayCarryPassword(const std::string& url);

    std::size_t MaxBodyBytes = 64u << 20;
    long ConnectTimeoutSeconds = 10;
    long TimeoutSeconds = 120;
    // Requests sent so far (what a sync with nothing to do costs).
    int RequestCount = 0;
    // Called just before each request goes out: lets a test change the server between a sync's read
    // and its write, as a phone may.
    std::function<void(const THttpRequest&)> BeforeSend;

private:
    std::string FUser, FPassword;
    void* FCurl = nullptr;
};

}  // namespace caldav
