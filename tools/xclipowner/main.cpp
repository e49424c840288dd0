// xclipowner TEXT: puts TEXT (UTF-8) on the X clipboard as another program's copy would:
// it owns the CLIPBOARD selection and hands the text out to whoever asks, as UTF8_STRING,
// "text/plain;charset=utf-8", "text/plain", STRING or TEXT (with TARGETS listing them).
// It writes "owned" to its standard output once it holds the selection and runs until
// another program takes the selection over, the display goes away or it is ended. The
// window tests use it where no clipboard tool is installed. Exit status 0 when another
// owner took over, 2 on any failure (no display, the selection not taken).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Atoms {
    Atom clipboard, targets, utf8, plainUtf8, plain, text;
    explicit Atoms(Display* display)
        : clipboard(XInternAtom(display, "CLIPBOARD", False)),
          targets(XInternAtom(display, "TARGETS", False)),
          utf8(XInternAtom(display, "UTF8_STRING", False)),
          plainUtf8(XInternAtom(display, "text/plain;charset=utf-8", False)),
          plain(XInternAtom(display, "text/plain", False)),
          text(XInternAtom(display, "TEXT", False)) {}
};

// Answers one request: the text in the asked form, or a refusal (property None).
void Answer(Display* display, const XSelectionRequestEvent& request, const Atoms& atoms, const std::string& text) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Old clients name no property: the target is the property then.
    reply.property = request.property != None ? request.property : request.target;
    const Atom target = request.target;
    if (target == atoms.targets) {
        const std::vector<Atom> offered = {atoms.targets, atoms.utf8, atoms.plainUtf8,
                                           atoms.plain,   XA_STRING,  atoms.text};
        XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()), int(offered.size()));
    } else if (target == atoms.utf8 || target == atoms.plainUtf8 || target == atoms.plain || target == XA_STRING ||
               target == atoms.text) {
        const Atom type = target == atoms.text ? atoms.utf8 : target;
        XChangeProperty(display, request.requestor, reply.property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    } else {
        reply.property = None;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xclipowner TEXT\n");
        return 2;
    }
    const std::string text = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xclipowner: no display\n");
        return 2;
    }
    const Atoms atoms(display);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // The selection is taken at a real server time (a property change's), as the
    // protocol asks of an owner.
    XSelectInput(display, window, PropertyChangeMask);
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("xclipowner"), 10);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != PropertyNotify);
    XSetSelectionOwner(display, atoms.clipboard, window, event.xproperty.time);
    if (XGetSelectionOwner(display, atoms.clipboard) != window) {
        std::fprintf(stderr, "xclipowner: the clipboard was not taken\n");
        return 2;
    }
    std::printf("owned\n");
    std::fflush(stdout);
    for (;;) {
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) Answer(display, event.xselectionrequest, atoms, text);
        if (event.type == SelectionClear) break;
    }
    XCloseDisplay(display);
    return 0;
}
