// Closes every shown top-level window with the given title the way a window manager would, by
// asking it (WM_DELETE_WINDOW), and prints the size of each one as WIDTHxHEIGHT. Exits 0 when it
// found one, 1 when none, 2 without a display. Used by the smoke test under Xvfb.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Prefers the UTF-8 title and falls back to the older WM_NAME. A window with neither gives an
// empty string.
std::string Title(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length 1024 counts 32-bit units, so at most 4096 bytes of the title are read. A window
    // without this property leaves data null and goes on to the fallback.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}
}  // namespace

int main(int argc, char* argv[]) {
    const std::string wanted = argc > 1 ? argv[1] : "Ordelin";
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Window root = DefaultRootWindow(display), rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int found = 0;
    // Looks only at direct children of the root; windows nested deeper, such as inside a window
    // manager's frame, are not visited.
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            if (Title(display, children[i]) != wanted) continue;
            std::printf("%dx%d\n", attributes.width, attributes.height);
            XEvent event;
            // Zeroed first so that the fields and data slots not set below go out as zero.
            std::memset(&event, 0, sizeof event);
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocols;
            // Format 32 means the payload is read as the longs of data.l: the protocol first, then
            // the timestamp.
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            // With an empty event mask the server delivers the message to the client that created
            // the window, which is the one to close it.
            XSendEvent(display, children[i], False, NoEventMask, &event);
            ++found;
        }
        if (children) XFree(children);
    }
    // Pushes the queued messages out and waits until the server has processed them before the
    // connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    std::fflush(stdout);
    return found > 0 ? 0 : 1;
}
