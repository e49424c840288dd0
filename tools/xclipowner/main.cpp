// xclipowner TEXT: puts TEXT (UTF-8) on the X clipboard as another program's copy would:
// it owns the CLIPBOARD selection and hands the text out to whoever asks, as UTF8_STRING,
// "text/plain;charset=utf-8", "text/plain", STRING or TEXT (with TARGETS listing them).
// xclipowner --target NAME --file PATH: offers the file's bytes in the one format NAME.
// Data larger than one request goes in pieces (the protocol's INCR transfer), as large
// copies of other programs do. It writes "owned" to its standard output once it holds the
// selection and runs until another program takes the selection over, the display goes
// away or it is ended. The window tests use it where no clipboard tool is installed. Exit
// status 0 when another owner took over, 2 on any failure (no display, the selection not
// taken, the file not read).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pieces of an incremental transfer.
constexpr size_t kPieceBytes = size_t{64} * 1024;

struct Atoms {
    Atom clipboard, targets, incr, utf8, plainUtf8, plain, text;
    explicit Atoms(Display* display)
        : clipboard(XInternAtom(display, "CLIPBOARD", False)),
          targets(XInternAtom(display, "TARGETS", False)),
          incr(XInternAtom(display, "INCR", False)),
          utf8(XInternAtom(display, "UTF8_STRING", False)),
          plainUtf8(XInternAtom(display, "text/plain;charset=utf-8", False)),
          plain(XInternAtom(display, "text/plain", False)),
          text(XInternAtom(display, "TEXT", False)) {}
};

// What is offered: the bytes by target, the type each is answered with.
struct Offer {
    std::vector<std::pair<Atom, Atom>> targets;  // target, type
    std::string bytes;
};

// An incremental transfer under way: the next piece goes when the requestor deletes the
// property.
struct Transfer {
    Atom type;
    size_t offset;
};

void Answer(Display* display, const XSelectionRequestEvent& request, const Atoms& atoms, const Offer& offer,
            std::map<std::pair<Window, Atom>, Transfer>& transfers) {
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
    const auto offered = std::find_if(offer.targets.begin(), offer.targets.end(),
                                      [target](const std::pair<Atom, Atom>& t) { return t.first == target; });
    if (target == atoms.targets) {
        std::vector<Atom> list = {atoms.targets};
        for (const auto& t : offer.targets) list.push_back(t.first);
        XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
    } else if (offered == offer.targets.end()) {
        reply.property = None;
    } else if (offer.bytes.size() <= kPieceBytes) {
        XChangeProperty(display, request.requestor, reply.property, offered->second, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offer.bytes.data()), int(offer.bytes.size()));
    } else {
        // The size first; the pieces follow each deletion of the property.
        XSelectInput(display, request.requestor, PropertyChangeMask);
        const long size = long(offer.bytes.size());
        XChangeProperty(display, request.requestor, reply.property, atoms.incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfers[{request.requestor, reply.property}] = {offered->second, 0};
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

// The next piece of a transfer whose property the requestor deleted; an empty piece ends it.
void SendPiece(Display* display, const XPropertyEvent& event, const Offer& offer,
               std::map<std::pair<Window, Atom>, Transfer>& transfers) {
    if (event.state != PropertyDelete) return;
    const auto found = transfers.find({event.window, event.atom});
    if (found == transfers.end()) return;
    Transfer& transfer = found->second;
    const size_t piece = std::min(kPieceBytes, offer.bytes.size() - transfer.offset);
    XChangeProperty(display, event.window, event.atom, transfer.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offer.bytes.data() + transfer.offset), int(piece));
    transfer.offset += piece;
    if (piece == 0) {
        XSelectInput(display, event.window, NoEventMask);
        transfers.erase(found);
    }
    XFlush(display);
}

// Another program's window went before its transfer ended.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    Offer offer;
    std::string targetName;
    if (argc == 2) {
        offer.bytes = argv[1];
    } else if (argc == 5 && std::strcmp(argv[1], "--target") == 0 && std::strcmp(argv[3], "--file") == 0) {
        targetName = argv[2];
        std::ifstream in(argv[4], std::ios::binary);
        offer.bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "xclipowner: %s cannot be read\n", argv[4]);
            return 2;
        }
    } else {
        std::fprintf(stderr, "usage: xclipowner TEXT | xclipowner --target NAME --file PATH\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xclipowner: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Atoms atoms(display);
    if (targetName.empty()) {
        offer.targets = {{atoms.utf8, atoms.utf8},
                         {atoms.plainUtf8, atoms.plainUtf8},
                         {atoms.plain, atoms.plain},
                         {XA_STRING, XA_STRING},
                         {atoms.text, atoms.utf8}};
    } else {
        const Atom target = XInternAtom(display, targetName.c_str(), False);
        offer.targets = {{target, target}};
    }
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
    std::map<std::pair<Window, Atom>, Transfer> transfers;
    for (;;) {
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) Answer(display, event.xselectionrequest, atoms, offer, transfers);
        if (event.type == PropertyNotify) SendPiece(display, event.xproperty, offer, transfers);
        if (event.type == SelectionClear) break;
    }
    XCloseDisplay(display);
    return 0;
}
