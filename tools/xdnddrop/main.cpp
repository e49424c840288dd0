// xdnddrop X Y FILE...: drops files on whatever window of the X display lies under the
// screen point X, Y, as a file manager's drag would: it speaks the X drag-and-drop
// protocol (version 5) as the source, offers the files as "text/uri-list", hands them
// over when the target asks for them and waits for the target to finish. The window
// tests use it where xdotool has no drag source. Exit status 0 when the target took the
// drop, 1 when it refused it, 2 on any other failure (no display, no target, no answer).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long kProtocolVersion = 5;
// A bound for a target that never answers only: a target may read what was dropped
// before it says it is done, and a loaded machine can take a minute over that.
constexpr int kAnswerSeconds = 90;
constexpr int kRefusalsBeforeLeaving = 10;

struct Atoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, actionCopy, uriList;
    explicit Atoms(Display* display)
        : aware(XInternAtom(display, "XdndAware", False)),
          enter(XInternAtom(display, "XdndEnter", False)),
          position(XInternAtom(display, "XdndPosition", False)),
          status(XInternAtom(display, "XdndStatus", False)),
          leave(XInternAtom(display, "XdndLeave", False)),
          drop(XInternAtom(display, "XdndDrop", False)),
          finished(XInternAtom(display, "XdndFinished", False)),
          selection(XInternAtom(display, "XdndSelection", False)),
          actionCopy(XInternAtom(display, "XdndActionCopy", False)),
          uriList(XInternAtom(display, "text/uri-list", False)) {}
};

// "file://" and the path with every byte but the unreserved ones and "/" as %XX.
std::string FileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// The protocol version a window announces, or 0 when it takes no drops.
long AwareVersion(Display* display, Window window, const Atoms& atoms) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(display, window, atoms.aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        version = long(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return version;
}

// The drop target under the point: going down from the root, the first window that
// announces the protocol (the top-level window of the program under the pointer).
Window FindTarget(Display* display, int x, int y, const Atoms& atoms, long& version) {
    const Window root = DefaultRootWindow(display);
    Window current = root;
    for (int depth = 0; depth < 32; ++depth) {
        Window child = None;
        int childX = 0, childY = 0;
        if (!XTranslateCoordinates(display, root, current, x, y, &childX, &childY, &child) || child == None)
            return None;
        version = AwareVersion(display, child, atoms);
        if (version > 0) return child;
        current = child;
    }
    return None;
}

void Send(Display* display, Window target, Atom type, const long (&data)[5]) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// The next event, waiting up to the deadline; false when none came.
bool NextEvent(Display* display, XEvent& event, std::chrono::steady_clock::time_point deadline) {
    while (!XPending(display)) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        const long micros = long(std::chrono::duration_cast<std::chrono::microseconds>(left).count());
        timeval wait{micros / 1000000, micros % 1000000};
        fd_set read;
        FD_ZERO(&read);
        FD_SET(ConnectionNumber(display), &read);
        select(ConnectionNumber(display) + 1, &read, nullptr, nullptr, &wait);
    }
    XNextEvent(display, &event);
    return true;
}

// The server's time now: a property change on our own window reports it.
Time ServerTime(Display* display, Window window) {
    const Atom stamp = XInternAtom(display, "VQ_XDND_TIME", False);
    const unsigned char none = 0;
    XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeAppend, &none, 0);
    XFlush(display);
    XEvent event;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
    while (NextEvent(display, event, deadline))
        if (event.type == PropertyNotify && event.xproperty.window == window && event.xproperty.atom == stamp)
            return event.xproperty.time;
    return CurrentTime;
}

// Hands the files to a target that asks for them; any other request is refused.
void AnswerRequest(Display* display, const XSelectionRequestEvent& request, const Atoms& atoms,
                   const std::string& uriList) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.selection == atoms.selection && request.target == atoms.uriList) {
        const Atom property = request.property != None ? request.property : request.target;
        XChangeProperty(display, request.requestor, property, atoms.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uriList.data()), int(uriList.size()));
        reply.xselection.property = property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: xdnddrop X Y FILE...\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    std::string uriList;
    for (int i = 3; i < argc; ++i) uriList += FileUri(argv[i]) + "\r\n";

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "xdnddrop: no X display\n");
        return 2;
    }
    const Atoms atoms(display);
    const Window root = DefaultRootWindow(display);
    // The source: a window of our own that is never shown, owning the drop's selection.
    const Window source = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display, source, PropertyChangeMask);
    const Time time = ServerTime(display, source);
    XSetSelectionOwner(display, atoms.selection, source, time);
    if (XGetSelectionOwner(display, atoms.selection) != source) {
        fprintf(stderr, "xdnddrop: the drop's selection could not be taken\n");
        return 2;
    }

    long version = 0;
    const Window target = FindTarget(display, x, y, atoms, version);
    if (target == None) {
        fprintf(stderr, "xdnddrop: no window takes drops at %d, %d\n", x, y);
        return 2;
    }
    if (version > kProtocolVersion) version = kProtocolVersion;
    if (version < 3) {
        fprintf(stderr, "xdnddrop: the target speaks protocol version %ld only\n", version);
        return 2;
    }
    const long src = long(source);
    Send(display, target, atoms.enter, {src, version << 24, long(atoms.uriList), 0, 0});
    Send(display, target, atoms.position, {src, 0, long(x) << 16 | long(y), long(time), long(atoms.actionCopy)});

    // The target's answer to the position, then the drop, then its end.
    enum class Stage { position, dropped } stage = Stage::position;
    int refusals = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
    XEvent event;
    while (NextEvent(display, event, deadline)) {
        if (event.type == SelectionRequest) {
            AnswerRequest(display, event.xselectionrequest, atoms, uriList);
            continue;
        }
        if (event.type != ClientMessage || Window(event.xclient.data.l[0]) != target) continue;
        if (stage == Stage::position && event.xclient.message_type == atoms.status) {
            if (!(event.xclient.data.l[1] & 1)) {
                // A pointer held still over a window goes on reporting its place a while,
                // as a hand would; a target that still refuses then gets a leave.
                if (++refusals < kRefusalsBeforeLeaving) {
                    usleep(100 * 1000);
                    Send(display, target, atoms.position,
                         {src, 0, long(x) << 16 | long(y), long(time), long(atoms.actionCopy)});
                    continue;
                }
                Send(display, target, atoms.leave, {src, 0, 0, 0, 0});
                fprintf(stderr, "xdnddrop: the target refuses the files\n");
                return 1;
            }
            Send(display, target, atoms.drop, {src, 0, long(time), 0, 0});
            stage = Stage::dropped;
        } else if (stage == Stage::dropped && event.xclient.message_type == atoms.finished) {
            // Before version 5 the target says nothing more than that it is done.
            const bool accepted = version < 5 || (event.xclient.data.l[1] & 1);
            XDestroyWindow(display, source);
            XCloseDisplay(display);
            if (!accepted) fprintf(stderr, "xdnddrop: the target did not take the drop\n");
            return accepted ? 0 : 1;
        }
    }
    fprintf(stderr, "xdnddrop: the target did not answer\n");
    return 2;
}
