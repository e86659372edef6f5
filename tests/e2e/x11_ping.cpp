// Asks a window's program whether it still answers, the way a window manager
// does: a _NET_WM_PING message to the window, answered from the program's own
// event loop (Qt replies to the root window). A program whose event loop is
// stuck does not answer.
//
//   x11_ping [--list PID] WINDOW-ID [TIMEOUT-MS]
//
// With --list, once the program has answered, also prints the visible windows
// of process PID, one a line: "ID WIDTH HEIGHT TITLE" (client area size).
//
// Exit status: 0 answered, 1 no answer within the time, 3 the window is gone
// (the program ended), 2 wrong use or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool g_gone = false;

int onError(Display *, XErrorEvent *error)
{
    if (error->error_code == BadWindow)
        g_gone = true;
    return 0;
}

long long nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// A property of a window as bytes, or empty.
std::string property(Display *display, Window window, Atom name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, name, 0, 4096, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands 32-bit items over as longs.
        const std::size_t item = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        if (actualType != None)
            value.assign(reinterpret_cast<const char *>(data), count * item);
        XFree(data);
    }
    return value;
}

// Prints the viewable windows of process `pid` under `parent`, down to the
// clients that a window manager's frames hold.
void listWindows(Display *display, Window parent, long pid, int depth)
{
    static const Atom netPid = XInternAtom(display, "_NET_WM_PID", False);
    static const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        const Window window = children[i];
        XWindowAttributes attributes{};
        g_gone = false;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            continue;
        const std::string owner = property(display, window, netPid, XA_CARDINAL);
        if (owner.size() >= sizeof(long) && *reinterpret_cast<const long *>(owner.data()) == pid) {
            std::string title = property(display, window, netName, utf8);
            if (title.empty())
                title = property(display, window, XA_WM_NAME, XA_STRING);
            std::printf("%lu %d %d %s\n", window, attributes.width, attributes.height, title.c_str());
        } else if (depth < 2) {
            listWindows(display, window, pid, depth + 1);
        }
    }
    if (children)
        XFree(children);
}

int closed(Display *display, int status)
{
    XCloseDisplay(display);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    long listPid = 0;
    if (argc > 2 && std::strcmp(argv[1], "--list") == 0) {
        listPid = std::atol(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--list PID] WINDOW-ID [TIMEOUT-MS]\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const long long timeoutMs = argc > 2 ? std::atoll(argv[2]) : 10000;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_ping: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(onError);
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);

    // Only a window that offers the ping can be asked.
    Atom *offered = nullptr;
    int count = 0;
    const bool hasProtocols = XGetWMProtocols(display, window, &offered, &count);
    XSync(display, False);
    if (g_gone)
        return closed(display, 3);
    bool offersPing = false;
    for (int i = 0; hasProtocols && i < count; ++i)
        offersPing = offersPing || offered[i] == ping;
    if (offered)
        XFree(offered);
    if (!offersPing) {
        std::fprintf(stderr, "x11_ping: window 0x%lx does not offer _NET_WM_PING\n", window);
        return closed(display, 2);
    }

    // Qt sends the answer with StructureNotify, others with SubstructureNotify.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const long token = static_cast<long>(getpid()) << 16 ^ (nowMs() & 0xffff);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = token; // the timestamp field, echoed back
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    if (g_gone)
        return closed(display, 3);

    // Waits for the answer; meanwhile checks every 100 ms that the window is
    // still there, so that a program that has ended is told at once.
    const long long deadline = nowMs() + timeoutMs;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (true) {
        while (XPending(display)) {
            XEvent reply;
            XNextEvent(display, &reply);
            if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                static_cast<Atom>(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == token) {
                if (listPid > 0)
                    listWindows(display, root, listPid, 0);
                return closed(display, 0);
            }
        }
        const long long left = deadline - nowMs();
        if (left <= 0)
            break;
        if (poll(&fd, 1, static_cast<int>(std::min(left, 100LL))) == 0) {
            XWindowAttributes attributes;
            XGetWindowAttributes(display, window, &attributes);
            XSync(display, False);
            if (g_gone)
                return closed(display, 3);
        }
    }
    // No answer: tell apart a stuck program from one whose window went away.
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    return closed(display, g_gone ? 3 : 1);
}
