// libcurl's easy interface, one handle kept for the client's life so the connection is reused between
// the requests of one sync.
#include "taskstore/caldav/THttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace caldav {
namespace {

struct TTransfer {
    THttpResponse* Response;
    std::size_t Max;
    bool TooLarge = false;
};

// Receives one piece of the body at a time and appends it to the response of the current Send. The
// size is checked before the append, so Body never grows past Max: with Max 100 and 90 bytes held,
// a piece of 10 is taken and one of 11 is refused.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<TTransfer*>(user);
    const std::size_t n = size * count;
    if (t.Response->Body.size() + n > t.Max) {
        t.TooLarge = true;
        return 0;  // libcurl stops the transfer
    }
    t.Response->Body.append(data, n);
    return n;
}

// Returns a copy, not a view, because the header line lives in libcurl's buffer, which is gone
// after the callback. A line of blanks only gives an empty string.
std::string Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// Only the line is lowered, so name must be given in lower case. "ETag: x" matches "etag" because
// the colon stands at index 4; "ETagged: x" does not.
bool NameIs(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    return true;
}

// libcurl hands over one whole header line a call, without a terminating null. Returning anything
// but n would break off the transfer. The offsets 5 and 9 below are the length of the name plus
// its colon.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<TTransfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    // A new status line (after a 100 Continue or an authentication round) starts the headers again.
    if (line.starts_with("HTTP/")) {
        t.Response->ETag.clear();
        t.Response->Location.clear();
    } else if (NameIs(line, "etag")) {
        t.Response->ETag = Trimmed(line.substr(5));
    } else if (NameIs(line, "location")) {
        t.Response->Location = Trimmed(line.substr(9));
    }
    return n;
}

// An hfUnreachable does not prove that the server did nothing: a timeout can come after it has
// carried out the request. A body refused by OnBody would end in the default case, which is why
// Send looks at TooLarge first.
THttpFault FaultOf(CURLcode code) {
    switch (code) {
    case CURLE_OK: return hfNone;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return hfBadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return hfUnreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return hfCertificate;
    default: return hfOther;
    }
}

struct TUrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
// Frees text that curl_url_get allocated. Text stays null when the call fails, and curl_free
// accepts null.
struct TCurlString {
    char* Text = nullptr;
    ~TCurlString() { curl_free(Text); }
};

}  // namespace

// A failed curl_easy_init leaves FCurl null; the constructor does not report it, Send does on each
// call.
THttpClient::THttpClient(std::string user, std::string password)
    : FUser(std::move(user)), FPassword(std::move(password)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    FCurl = curl_easy_init();
}

THttpClient::~THttpClient() {
    if (FCurl) curl_easy_cleanup(static_cast<CURL*>(FCurl));
    // The password leaves no copy in freed memory.
    std::fill(FPassword.begin(), FPassword.end(), '\0');
}

// Takes the URL apart with libcurl's own parser, so the host judged here is the one the transfer
// connects to. Whatever cannot be parsed, an address without a scheme included, counts as no.
bool THttpClient::MayCarryPassword(const std::string& url) {
    std::unique_ptr<CURLU, TUrlDeleter> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    TCurlString scheme, host;
    if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme.Text, 0) != CURLUE_OK) return false;
    if (curl_url_get(u.get(), CURLUPART_HOST, &host.Text, 0) != CURLUE_OK) return false;
    // The views point into scheme and host, which must stay alive until the return.
    const std::string_view s(scheme.Text), h(host.Text);
    if (s == "https") return true;
    if (s != "http") return false;
    return h == "localhost" || h == "[::1]" ||
           (h.starts_with("127.") && h.find_first_not_of("0123456789.") == std::string_view::npos);
}

// Any HTTP status, 404 or 500 included, comes back with Fault hfNone, so callers have to look at
// both Fault and Status. Calls share one handle and must not overlap.
THttpResponse THttpClient::Send(const THttpRequest& request) {
    THttpResponse response;
    if (!MayCarryPassword(request.Url)) {
        response.Fault = hfInsecureUrl;
        return response;
    }
    auto* curl = static_cast<CURL*>(FCurl);
    if (!curl) {
        response.Fault = hfOther;
        response.Detail = "curl_easy_init";
        return response;
    }
    // Counted only after the checks above, so a refused URL adds nothing.
    ++RequestCount;
    if (BeforeSend) BeforeSend(request);
    // Drops the options of the previous request, such as its method, body and NOBODY, but keeps
    // the open connection for reuse. Every option must therefore be set again below.
    curl_easy_reset(curl);
    TTransfer transfer{&response, MaxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    // Bounds the whole transfer, the connecting included, not just a pause in it.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, TimeoutSeconds);
    // The star matches every host, so proxy settings in the environment have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // With two methods allowed, libcurl learns from the server's answer which to use, so one Send
    // may take more than one exchange.
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    curl_easy_setopt(curl, CURLOPT_USERNAME, FUser.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, FPassword.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    // A PUT gets here even with an empty body, so that it is sent with a length of 0. libcurl does
    // not copy POSTFIELDS; request must outlive the transfer. The explicit size keeps null bytes
    // in the body.
    if (!request.Body.empty() || request.Method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    }
    // CUSTOMREQUEST changes only the word sent; without NOBODY libcurl would wait for a body that
    // a HEAD answer never has.
    if (request.Method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.Headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // libcurl's own "Expect: 100-continue" waits a second on servers that do not answer it.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    // The list may be freed only after the transfer, since libcurl does not copy it.
    curl_slist_free_all(headers);
    // Stays 0 when no answer came. It can be set along with a fault, for instance when the body
    // broke off after the headers.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.Status);
    if (transfer.TooLarge) {
        response.Fault = hfTooLarge;
        response.Body.clear();
    } else if (code != CURLE_OK) {
        response.Fault = FaultOf(code);
        response.Detail = curl_easy_strerror(code);
        response.Body.clear();
    }
    return response;
}

}  // namespace caldav
