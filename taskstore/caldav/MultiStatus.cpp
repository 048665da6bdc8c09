// Walks the parsed tree by namespace and local name, as servers differ in their prefixes.
#include "taskstore/caldav/MultiStatus.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace caldav {
namespace {

constexpr const char* Dav = "DAV:";
constexpr const char* CalDav = "urn:ietf:params:xml:ns:caldav";
constexpr const char* CalendarServer = "http://calendarserver.org/ns/";

bool Is(const xmlNode* node, const char* ns, const char* name) {
    // Text and comment nodes between the elements fail the type test, so callers can walk all
    // children without sorting them out. An element without a namespace never matches.
    return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href && xmlStrEqual(node->ns->href, BAD_CAST ns) &&
           xmlStrEqual(node->name, BAD_CAST name);
}

std::string TextOf(const xmlNode* node) {
    // libxml2 hands over an allocated copy that the caller must free, so it is copied into the
    // string first.
    xmlChar* text = xmlNodeGetContent(node);
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return out;
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone becomes empty. Past this line a non-blank character exists, so the
    // search from the end finds one too.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// "HTTP/1.1 200 OK" -> 200
long StatusOf(const std::string& line) {
    // A line without a blank or without a number after it gives 0, which ReadResponse does not
    // take for 200.
    const auto blank = line.find(' ');
    if (blank == std::string::npos) return 0;
    return std::strtol(line.c_str() + blank + 1, nullptr, 10);
}

// May run several times for one resource, once for each propstat with status 200. Values add up in
// the same resource, and a property that is not listed leaves its field alone.
void ReadProp(const xmlNode* prop, TDavResource& resource) {
    for (const xmlNode* p = prop->children; p; p = p->next) {
        if (Is(p, Dav, "getetag")) resource.ETag = Trimmed(TextOf(p));
        // Left untrimmed, unlike the other texts, since line breaks are part of the iCalendar
        // format.
        if (Is(p, CalDav, "calendar-data")) resource.CalendarData = TextOf(p);
        if (Is(p, CalendarServer, "getctag")) resource.CTag = Trimmed(TextOf(p));
        if (Is(p, Dav, "sync-token")) resource.SyncToken = Trimmed(TextOf(p));
        if (Is(p, Dav, "displayname")) resource.DisplayName = Trimmed(TextOf(p));
        // These two hold their address in a nested href element, not as their own text. If several
        // are given, the last one stays.
        if (Is(p, Dav, "current-user-principal") || Is(p, CalDav, "calendar-home-set"))
            for (const xmlNode* h = p->children; h; h = h->next)
                if (Is(h, Dav, "href"))
                    (Is(p, Dav, "current-user-principal") ? resource.Principal : resource.CalendarHome) =
                        Trimmed(TextOf(h));
        if (Is(p, CalDav, "supported-calendar-component-set")) {
            // Once the server names its component set, that set alone decides: the flag is cleared
            // and comes back only if VTODO is among the comps.
            resource.HoldsTasks = false;
            for (const xmlNode* comp = p->children; comp; comp = comp->next) {
                if (!Is(comp, CalDav, "comp")) continue;
                // The attribute is an allocated copy, or null when it is missing, and is freed in
                // each round.
                xmlChar* name = xmlGetProp(comp, BAD_CAST "name");
                if (name && xmlStrEqual(name, BAD_CAST "VTODO")) resource.HoldsTasks = true;
                xmlFree(name);
            }
        }
        // A resource can have several types at once, such as collection and calendar, so all
        // children are looked at.
        if (Is(p, Dav, "resourcetype"))
            for (const xmlNode* t = p->children; t; t = t->next)
                if (Is(t, CalDav, "calendar")) resource.IsCalendar = true;
    }
}

TDavResource ReadResponse(const xmlNode* response) {
    TDavResource resource;
    for (const xmlNode* c = response->children; c; c = c->next) {
        if (Is(c, Dav, "href")) resource.Href = Trimmed(TextOf(c));
        // A status directly under the response speaks for the resource as a whole, for instance
        // 404 for one that is gone.
        if (Is(c, Dav, "status")) resource.Status = StatusOf(Trimmed(TextOf(c)));
        if (!Is(c, Dav, "propstat")) continue;
        // Status and prop are collected before either is used, because the status usually follows
        // the prop it judges.
        long status = 0;
        const xmlNode* prop = nullptr;
        for (const xmlNode* p = c->children; p; p = p->next) {
            if (Is(p, Dav, "status")) status = StatusOf(Trimmed(TextOf(p)));
            if (Is(p, Dav, "prop")) prop = p;
        }
        // Properties the server could not give (404) are listed too, empty: only the 200 ones count.
        if (status == 200 && prop) {
            resource.Status = 200;
            ReadProp(prop, resource);
        }
    }
    return resource;
}

// Lets unique_ptr free the tree on every way out of ParseMultiStatus. The results hold copies of
// the texts, so nothing points into the tree afterwards.
struct TDocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

std::optional<std::vector<TDavResource>> ParseMultiStatus(std::string_view xml) {
    // xmlReadMemory takes the length as an int, and a larger size would not survive the cast.
    if (xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    // No network, no entity substitution, no DTD loading: an entity stays an unexpanded reference.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, TDocDeleter> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "multistatus.xml", nullptr, options));
    if (!doc) return std::nullopt;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // Well-formed XML with another root is refused. A multistatus without responses is a valid
    // answer and gives an empty vector, not nullopt.
    if (!root || !Is(root, Dav, "multistatus")) return std::nullopt;
    std::vector<TDavResource> out;
    for (const xmlNode* c = root->children; c; c = c->next)
        if (Is(c, Dav, "response")) out.push_back(ReadResponse(c));
    return out;
}

}  // namespace caldav
