// The main frame, its view, pointer images and the dialogs.
#include <wx/accel.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/input/VQToolkitKeys.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitFrameAccess_p.h"
#include "platform/toolkit/VQToolkitInputEvent_p.h"
#include "platform/toolkit/VQToolkitLateSettle.h"
#include "platform/toolkit/VQToolkitPixels_p.h"
#include "platform/toolkit/VQToolkitSizeRestore.h"

namespace {

int64_t ToolkitNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

wxString ToolkitText(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// The window the program's pixels are painted into.
class ToolkitView : public wxWindow {
public:
    // menuKey: whether a key pressed with Ctrl (its key-down event) is a shortcut of the frame.
    // menuPopup: opens the menu an Alt key names while the menu bar is off the frame; true
    // when it did.
    // sized: told of each size before the client is (a size that unsettles the view
    // does so before the client lays anything out for it).
    ToolkitView(wxWindow* parent, VQToolkitFrameClient& client, std::function<bool(const wxKeyEvent&)> menuKey,
                std::function<bool(const wxKeyEvent&)> menuPopup, std::function<void()> sized)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_NONE),
          m_client(client),
          m_menuKey(std::move(menuKey)),
          m_menuPopup(std::move(menuPopup)),
          m_sized(std::move(sized)) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &ToolkitView::OnPaint, this);
        Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            const wxSize size = GetClientSize();
            if (m_sized) m_sized();
            m_client.OnViewSize(size.x, size.y);
            event.Skip();
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& event) { Mouse(event, 3, false); });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { Mouse(event, 4, false); });
        Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) { Mouse(event, 4, true); });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) { Mouse(event, 5, false); });
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            // Alt goes to the menus (their mnemonics), as do Ctrl keys that are shortcuts;
            // their characters never reach the show.
            m_keyForMenus = event.AltDown() || (event.ControlDown() && m_menuKey && m_menuKey(event));
            if (event.AltDown() && m_menuPopup && m_menuPopup(event)) return;
            const VQToolkitInputEventScope keysOfEvent(event);
            m_client.OnViewKeyDown(event.GetKeyCode(), m_keyForMenus);
            // On to the character event.
            event.Skip();
        });
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
            const VQToolkitInputEventScope keysOfEvent(event);
            m_client.OnViewKeyUp(event.GetKeyCode());
            event.Skip();
        });
        // The character typed; keys that make none (arrows ...) were passed on at key down.
        Bind(wxEVT_CHAR, [this](wxKeyEvent& event) {
            if (m_keyForMenus || event.AltDown()) {
                event.Skip();  // the toolkit then offers the key to the menus
                return;
            }
            if (event.GetUnicodeKey() != WXK_NONE) m_client.OnViewChar(uint32_t(event.GetUnicodeKey()));
        });
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        for (wxRegionIterator part(GetUpdateRegion()); part; ++part)
            VQToolkitPaintPixels(dc, part.GetRect(),
                               [this](int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* rgb, size_t stride) {
                                   m_client.CopyViewPixels(x, y, w, h, rgb, stride);
                               });
    }
    void Mouse(wxMouseEvent& event, int code, bool doubleClick) {
        if (code == 4) {
            SetFocus();
            if (!HasCapture()) CaptureMouse();
        } else if (code == 5 && HasCapture()) {
            ReleaseMouse();
        }
        const VQToolkitInputEventScope keysOfEvent(event);
        m_client.OnViewMouse(event.GetX(), event.GetY(), code, event.LeftIsDown() || code == 4, doubleClick);
        event.Skip();
    }

    VQToolkitFrameClient& m_client;
    std::function<bool(const wxKeyEvent&)> m_menuKey;
    std::function<bool(const wxKeyEvent&)> m_menuPopup;
    std::function<void()> m_sized;
    bool m_keyForMenus = false;
};

class ToolkitDropTarget : public wxFileDropTarget {
public:
    explicit ToolkitDropTarget(VQToolkitFrameClient& client) : m_client(client) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        std::vector<std::string> paths;
        for (const wxString& name : names) paths.push_back(name.utf8_string());
        m_client.OnFilesDropped(paths);
        return true;
    }

private:
    VQToolkitFrameClient& m_client;
};

}  // namespace

// ---- pointer images ----
VQToolkitCursor::VQToolkitCursor(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
VQToolkitCursor::~VQToolkitCursor() = default;

std::unique_ptr<VQToolkitCursor> VQToolkitCursor::FromPng(const uint8_t* data, size_t size, int hotX, int hotY) {
    if (!data || size == 0) return nullptr;
    wxMemoryInputStream stream(data, size);
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk()) return nullptr;
    image.SetMaskColour(255, 0, 255);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotY);
    auto impl = std::make_unique<Impl>();
    impl->cursor = wxCursor(image);
    if (!impl->cursor.IsOk()) return nullptr;
    return std::unique_ptr<VQToolkitCursor>(new VQToolkitCursor(std::move(impl)));
}

// ---- the frame ----
struct VQToolkitFrame::Impl {
    VQToolkitFrameClient& client;
    VQToolkitCommandTable& commands;
    wxFrame* frame = nullptr;  // owned by the toolkit; null once destroyed
    ToolkitView* view = nullptr;
    wxMenuBar* savedMenus = nullptr;  // the menu bar while in full screen (owned here then)
    std::vector<VQToolkitMenu> menus;  // what the menu bar was built from
    bool menusInFullScreen = false;
    std::vector<wxAcceleratorEntry> shortcuts;  // the frame's own (no menu item)
    VQToolkitSizeRestore sizeRestore;  // the view size last asked for, applied again on leaving full screen
    // The place asked for before the window was on screen (outer rectangle; a size of 0
    // once the view's size was asked for since), applied when it is mapped.
    bool placementWanted = false;
    int32_t wantedX = 0, wantedY = 0, wantedWidth = 0, wantedHeight = 0;
    gulong mapHandler = 0;
    // The view's size settles once the window is mapped and, when a size was asked for
    // before, the window manager has given it (the window's own size, borders off, as
    // asked: askedWidth x askedHeight, 0 when none was). A manager that gives another
    // size is waited for no longer than kSettleWaitMs.
    static constexpr int kSettleWaitMs = 3000;
    bool mapped = false, settled = false, settlePending = false;
    int32_t askedWidth = 0, askedHeight = 0;
    wxTimer settleTimer;
    // The manager's size after the wait ran out settles the view again (OnViewSettledLate).
    VQToolkitLateSettle lateSettle;

    Impl(VQToolkitFrameClient& c, VQToolkitCommandTable& t) : client(c), commands(t) {}

    // The frame's place is the window manager's: the toolkit's own record of it misses
    // moves the manager made (it kept 0, 0 after a window was moved), so it is read
    // from and given to the windowing system directly.
    GtkWindow* Window() const { return frame ? GTK_WINDOW(frame->GetHandle()) : nullptr; }
    GdkWindow* Mapped() const {
        GtkWindow* window = Window();
        GdkWindow* gdk = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
        return gdk && gdk_window_is_visible(gdk) ? gdk : nullptr;
    }
    // Moves the frame's outer top left corner to x, y and, when width is not 0, gives
    // the frame that outer size (the manager's borders taken off).
    void ApplyPlacement(int32_t x, int32_t y, int32_t width, int32_t height) {
        GtkWindow* window = Window();
        GdkWindow* gdk = Mapped();
        if (!window || !gdk || frame->IsFullScreen()) return;
        gtk_window_move(window, x, y);
        if (width <= 0 || height <= 0) return;
        GdkRectangle outer{};
        gdk_window_get_frame_extents(gdk, &outer);
        const int borderWidth = outer.width - gdk_window_get_width(gdk);
        const int borderHeight = outer.height - gdk_window_get_height(gdk);
        askedWidth = std::max(1, width - borderWidth);
        askedHeight = std::max(1, height - borderHeight);
        gtk_window_resize(window, askedWidth, askedHeight);
    }
    static gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        if (impl->placementWanted) {
            impl->placementWanted = false;
            impl->ApplyPlacement(impl->wantedX, impl->wantedY, impl->wantedWidth, impl->wantedHeight);
        }
        if (!impl->mapped) {
            impl->mapped = true;
            // A window mapped at its size already gets no size event more.
            impl->CheckSettled();
            if (!impl->settled) impl->settleTimer.StartOnce(kSettleWaitMs);
        }
        return FALSE;
    }
    // Tells the client once the view's size is the lasting one (or the manager kept the
    // window from the size asked for past the wait: force). The client hears of it from
    // the loop, after the size event that settled it has run its course.
    void CheckSettled(bool force = false) {
        if (settled) {
            CheckLateSettle();
            return;
        }
        if (settlePending || !mapped || !frame || !view) return;
        if (!force && askedWidth > 0 && !AtAskedSize()) return;
        settlePending = true;
        settleTimer.Stop();
        frame->CallAfter([this, force] {
            if (!frame || !view || settled) return;
            settled = true;
            const wxSize size = view->GetClientSize();
            // The manager's size may have come since the wait ran out: then nothing is late.
            lateSettle.OnSettled(size.x, size.y, force && askedWidth > 0 && !AtAskedSize());
            client.OnViewSettled(size.x, size.y);
        });
    }
    bool AtAskedSize() const {
        GdkWindow* gdk = Mapped();
        return gdk && askedWidth > 0 && gdk_window_get_width(gdk) == askedWidth &&
               gdk_window_get_height(gdk) == askedHeight;
    }
    // A size after the view settled: the manager's size, late, unsettles the view until
    // the client has heard of it from the loop (after the size has run its course), or,
    // when the view kept its size, only makes it the lasting one.
    void CheckLateSettle() {
        if (!frame || !view) return;
        const wxSize size = view->GetClientSize();
        const VQToolkitLateSettle::Outcome outcome = lateSettle.OnSize(size.x, size.y, AtAskedSize());
        if (outcome == VQToolkitLateSettle::Outcome::kNone) return;
        if (outcome == VQToolkitLateSettle::Outcome::kSizeFinal) {
            frame->CallAfter([this] {
                if (frame && view) client.OnViewSizeFinal();
            });
            return;
        }
        settled = false;
        frame->CallAfter([this] {
            if (!frame || !view || settled) return;
            settled = true;
            const wxSize now = view->GetClientSize();
            client.OnViewSettledLate(now.x, now.y);
        });
    }

    // The wanted client size is asked for now and once more after the events pending.
    void RequestWantedSize() {
        if (!frame || frame->IsFullScreen() || !sizeRestore.HasWanted()) return;
        const wxSize size(sizeRestore.GetWantedWidth(), sizeRestore.GetWantedHeight());
        frame->SetClientSize(size);
        frame->CallAfter([this, size] {
            if (frame && !frame->IsFullScreen() && frame->GetClientSize() != size) frame->SetClientSize(size);
        });
    }
    // Whether a key-down event with Ctrl is a shortcut of a menu item or of the frame.
    bool IsShortcut(const wxKeyEvent& event) const {
        const int key = event.GetKeyCode();
        auto same = [&](int flags, int code) {
            return (flags & wxACCEL_CTRL) && code == key && ((flags & wxACCEL_SHIFT) != 0) == event.ShiftDown();
        };
        for (const wxAcceleratorEntry& entry : shortcuts)
            if (same(entry.GetFlags(), entry.GetKeyCode())) return true;
        wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
        for (size_t m = 0; bar && m < bar->GetMenuCount(); ++m)
            for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
                std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
                if (accel && same(accel->GetFlags(), accel->GetKeyCode())) return true;
            }
        return false;
    }
    void LeftFullScreen() {
        if (sizeRestore.OnLeaveFullScreen(ToolkitNowMs())) RequestWantedSize();
    }

    wxMenu* BuildMenu(const VQToolkitMenu& menu) const {
        auto* popup = new wxMenu;
        for (const VQToolkitMenuItem& item : menu.items) {
            if (item.command == 0) {
                popup->AppendSeparator();
                continue;
            }
            const int id = commands.ToToolkit(item.command);
            if (id >= 0 && item.checkable) popup->AppendCheckItem(id, ToolkitText(item.label));
            else if (id >= 0) popup->Append(id, ToolkitText(item.label));
        }
        return popup;
    }
    wxMenuBar* BuildMenus(const std::vector<VQToolkitMenu>& newMenus) {
        menus = newMenus;
        // A frame without menus shows no menu bar at all (the plug-in's ribbon frame).
        if (menus.empty()) return nullptr;
        auto* bar = new wxMenuBar;
        for (const VQToolkitMenu& menu : menus) bar->Append(BuildMenu(menu), ToolkitText(menu.title));
        return bar;
    }
    // In full screen the menu bar is off the frame, and with it the menus' Alt keys: a
    // frame that keeps its menus there opens the one named as a pop-up at the view's
    // corner, where its items' letters and arrows work as in the bar.
    bool PopupMenuOfKey(const wxKeyEvent& event) {
        if (!menusInFullScreen || !savedMenus || !view || !frame || !frame->IsFullScreen()) return false;
        const int key = event.GetKeyCode();
        if (key > 0x7F || !std::isalnum(key)) return false;
        for (const VQToolkitMenu& menu : menus) {
            const size_t amp = menu.title.find('&');
            if (amp == std::string::npos || amp + 1 >= menu.title.size() ||
                std::tolower(static_cast<unsigned char>(menu.title[amp + 1])) != std::tolower(key))
                continue;
            std::unique_ptr<wxMenu> popup(BuildMenu(menu));
            view->PopupMenu(popup.get(), 0, 0);
            return true;
        }
        return false;
    }
};

VQToolkitFrame::VQToolkitFrame(VQToolkitFrameClient& client, VQToolkitCommandTable& commands, const std::string& title,
                               const std::vector<VQToolkitMenu>& menus)
    : m_impl(std::make_unique<Impl>(client, commands)) {
    Impl& impl = *m_impl;
    impl.frame = new wxFrame(nullptr, wxID_ANY, ToolkitText(title));
    impl.view = new ToolkitView(
        impl.frame, client, [&impl](const wxKeyEvent& event) { return impl.IsShortcut(event); },
        [&impl](const wxKeyEvent& event) { return impl.PopupMenuOfKey(event); }, [&impl] { impl.CheckSettled(); });
    impl.settleTimer.Bind(wxEVT_TIMER, [&impl](wxTimerEvent&) { impl.CheckSettled(true); });
    impl.frame->SetMenuBar(impl.BuildMenus(menus));
    impl.frame->Bind(wxEVT_MENU, [&impl](wxCommandEvent& event) {
        const uint32_t command = impl.commands.FromToolkit(event.GetId());
        if (command) impl.client.OnCommand(command);
    });
    impl.frame->Bind(wxEVT_MENU_HIGHLIGHT, [&impl](wxMenuEvent& event) {
        impl.client.OnMenuHighlight(event.GetMenuId() >= 0 ? impl.commands.FromToolkit(event.GetMenuId()) : 0);
    });
    impl.frame->Bind(wxEVT_MENU_CLOSE, [&impl](wxMenuEvent& event) {
        impl.client.OnMenuHighlight(0);
        event.Skip();
    });
    impl.frame->Bind(wxEVT_UPDATE_UI, [&impl](wxUpdateUIEvent& event) {
        const uint32_t command = impl.commands.FromToolkit(event.GetId());
        if (!command) return;
        event.Enable(impl.client.IsCommandEnabled(command));
        wxMenuBar* bar = impl.frame ? impl.frame->GetMenuBar() : nullptr;
        wxMenuItem* item = bar ? bar->FindItem(event.GetId()) : nullptr;
        if (item && item->IsCheckable()) event.Check(impl.client.IsCommandChecked(command));
    });
    impl.frame->Bind(wxEVT_CLOSE_WINDOW, [&impl](wxCloseEvent& event) {
        if (event.CanVeto() && !impl.client.CanFrameClose()) {
            event.Veto();
            return;
        }
        impl.client.OnFrameClosing();
        if (impl.frame && impl.mapHandler) g_signal_handler_disconnect(GTK_WIDGET(impl.Window()), impl.mapHandler);
        impl.mapHandler = 0;
        impl.settleTimer.Stop();
        if (impl.frame) impl.frame->Destroy();
        impl.frame = nullptr;
        impl.view = nullptr;
    });
    // The window manager restores a size of its own after full screen, before or after
    // the size asked for: the wanted size is asked for again (see VQToolkitSizeRestore).
    impl.frame->Bind(wxEVT_FULLSCREEN, [&impl](wxFullScreenEvent& event) {
        if (!event.IsFullScreen()) impl.LeftFullScreen();
        event.Skip();
    });
    impl.frame->Bind(wxEVT_SIZE, [&impl](wxSizeEvent& event) {
        if (impl.frame) {
            const wxSize client = impl.frame->GetClientSize();
            if (impl.sizeRestore.OnSize(client.x, client.y, impl.frame->IsFullScreen(), ToolkitNowMs()))
                impl.RequestWantedSize();
            // The window can reach the size asked for without the view's size changing.
            if (impl.settled) impl.CheckLateSettle();
        }
        event.Skip();
    });
    impl.frame->Bind(wxEVT_MOVE, [&impl](wxMoveEvent& event) {
        if (impl.frame) impl.client.OnFrameMoved();
        event.Skip();
    });
    impl.view->SetFocus();
    impl.mapHandler = g_signal_connect(GTK_WIDGET(impl.Window()), "map-event", G_CALLBACK(&Impl::OnMapped), &impl);
}

VQToolkitFrame::~VQToolkitFrame() {
    delete m_impl->savedMenus;
    if (m_impl->frame) {
        if (m_impl->mapHandler) g_signal_handler_disconnect(GTK_WIDGET(m_impl->Window()), m_impl->mapHandler);
        // Calls queued for later refer to this frame's state, and the window goes only
        // when the loop next runs: hidden now, it paints nothing from a client that is gone,
        // and its handlers, which refer to this state too, take no event the window
        // manager still sends (an answer to a move or size asked for).
        m_impl->frame->DeletePendingEvents();
        if (m_impl->view) m_impl->view->SetEvtHandlerEnabled(false);
        m_impl->frame->SetEvtHandlerEnabled(false);
        m_impl->frame->Hide();
        m_impl->frame->Destroy();
    }
}

bool VQToolkitFrame::Exists() const { return m_impl->frame != nullptr; }

bool VQToolkitFrame::IsViewSettled() const { return m_impl->settled; }

bool VQToolkitFrame::IsViewSizeFinal() const { return m_impl->settled && !m_impl->lateSettle.IsWatching(); }

void VQToolkitFrame::Show() {
    if (!m_impl->frame) return;
    m_impl->frame->Show();
    m_impl->view->SetFocus();
}

void VQToolkitFrame::Close() {
    if (m_impl->frame) m_impl->frame->Close(true);
}

void VQToolkitFrame::SetTitle(const std::string& title) {
    if (m_impl->frame) m_impl->frame->SetTitle(ToolkitText(title));
}

void VQToolkitFrame::SetMenus(const std::vector<VQToolkitMenu>& menus) {
    if (!m_impl->frame) return;
    if (m_impl->savedMenus) {
        // In full screen: the new menus wait off the frame.
        delete m_impl->savedMenus;
        m_impl->savedMenus = m_impl->BuildMenus(menus);
        return;
    }
    wxMenuBar* old = m_impl->frame->GetMenuBar();
    m_impl->frame->SetMenuBar(m_impl->BuildMenus(menus));
    delete old;
}

void VQToolkitFrame::SetShortcuts(const std::vector<VQToolkitShortcut>& shortcuts) {
    if (!m_impl->frame) return;
    std::vector<wxAcceleratorEntry> entries;
    for (const VQToolkitShortcut& shortcut : shortcuts) {
        const int id = m_impl->commands.ToToolkit(shortcut.command);
        const int key = shortcut.virtualKey ? VQToolkitKeyOfVirtualKey(shortcut.virtualKey) : shortcut.key;
        const int flags = (shortcut.ctrl ? wxACCEL_CTRL : 0) | (shortcut.shift ? wxACCEL_SHIFT : 0) |
                          (shortcut.alt ? wxACCEL_ALT : 0);
        if (id >= 0 && key) entries.emplace_back(flags ? flags : wxACCEL_NORMAL, key, id);
    }
    m_impl->frame->SetAcceleratorTable(wxAcceleratorTable(int(entries.size()), entries.data()));
    m_impl->shortcuts = entries;
}

void VQToolkitFrame::AcceptDroppedFiles() {
    // The frame's own target serves every window in it that takes no drops itself.
    if (m_impl->frame) m_impl->frame->SetDropTarget(new ToolkitDropTarget(m_impl->client));
}

void VQToolkitFrame::Raise() {
    if (m_impl->frame) m_impl->frame->Raise();
}

void VQToolkitFrame::RepaintView(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!m_impl->view || width <= 0 || height <= 0) return;
    const wxRect rect(x, y, width, height);
    m_impl->view->RefreshRect(rect, false);
}

void VQToolkitFrame::GetViewSize(int32_t& width, int32_t& height) const {
    width = height = 0;
    if (!m_impl->view) return;
    const wxSize size = m_impl->view->GetClientSize();
    width = size.x;
    height = size.y;
}

void VQToolkitFrame::SetViewSize(int32_t width, int32_t height) {
    m_impl->sizeRestore.SetWanted(width, height);
    // The view's size decides the frame's from now on; a place still to come keeps its corner.
    m_impl->wantedWidth = m_impl->wantedHeight = 0;
    if (m_impl->frame && !m_impl->frame->IsFullScreen()) m_impl->frame->SetClientSize(width, height);
}

void VQToolkitFrame::GetViewScreenPosition(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (!m_impl->view) return;
    const wxPoint point = m_impl->view->GetScreenPosition();
    x = point.x;
    y = point.y;
}

void VQToolkitFrame::GetPointer(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (!m_impl->view) return;
    const wxPoint point = m_impl->view->ScreenToClient(wxGetMousePosition());
    x = point.x;
    y = point.y;
}

void VQToolkitFrame::SetViewCursorArrow() {
    if (m_impl->view) m_impl->view->SetCursor(wxCursor(wxCURSOR_ARROW));
}

void VQToolkitFrame::SetViewCursorNone() {
    if (m_impl->view) m_impl->view->SetCursor(wxCursor(wxCURSOR_BLANK));
}

void VQToolkitFrame::SetViewCursor(const VQToolkitCursor& cursor) {
    if (m_impl->view) m_impl->view->SetCursor(cursor.GetImpl().cursor);
}

void VQToolkitFrame::SetFullScreen(bool on) {
    if (!m_impl->frame || m_impl->frame->IsFullScreen() == on) return;
    // The menu bar is taken off while in full screen, so the view covers the whole
    // monitor (hiding it leaves its room in the layout), and put back on leaving.
    if (on) {
        const wxSize client = m_impl->frame->GetClientSize();
        m_impl->sizeRestore.OnEnterFullScreen(client.x, client.y);
        m_impl->savedMenus = m_impl->frame->GetMenuBar();
        if (m_impl->savedMenus) m_impl->frame->SetMenuBar(nullptr);
    }
    m_impl->frame->ShowFullScreen(on, wxFULLSCREEN_ALL);
    if (!on && m_impl->savedMenus) {
        m_impl->frame->SetMenuBar(m_impl->savedMenus);
        m_impl->savedMenus = nullptr;
    }
    if (!on) m_impl->LeftFullScreen();
    m_impl->frame->SendSizeEvent();
    if (m_impl->view) m_impl->view->SetFocus();
}

void VQToolkitFrame::KeepMenusInFullScreen(bool keep) { m_impl->menusInFullScreen = keep; }

bool VQToolkitFrame::IsFullScreen() const { return m_impl->frame && m_impl->frame->IsFullScreen(); }

void VQToolkitFrame::GetPlacement(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
    x = y = width = height = 0;
    if (!m_impl->frame) return;
    if (GdkWindow* gdk = m_impl->Mapped()) {
        GdkRectangle outer{};
        gdk_window_get_frame_extents(gdk, &outer);
        x = outer.x;
        y = outer.y;
        width = outer.width;
        height = outer.height;
        return;
    }
    // Not on screen (yet): the place asked for, else what the toolkit thinks.
    if (m_impl->placementWanted) {
        x = m_impl->wantedX;
        y = m_impl->wantedY;
    }
    const wxSize size = m_impl->frame->GetSize();
    width = size.x;
    height = size.y;
}

void VQToolkitFrame::SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!m_impl->frame || m_impl->frame->IsFullScreen()) return;
    if (m_impl->Mapped()) {
        m_impl->ApplyPlacement(x, y, width, height);
        return;
    }
    // Before the window is on screen the manager places it as it likes (and the toolkit
    // loses the place asked for): the place is given once the window is mapped.
    m_impl->placementWanted = true;
    m_impl->wantedX = x;
    m_impl->wantedY = y;
    m_impl->wantedWidth = width;
    m_impl->wantedHeight = height;
}

void VQToolkitFrame::PostCommand(uint32_t command) {
    if (!m_impl->frame) return;
    Impl* impl = m_impl.get();
    m_impl->frame->CallAfter([impl, command] {
        if (impl->frame) impl->client.OnCommand(command);
    });
}

// ---- dialogs ----
namespace {
wxWindow* ToolkitParentOf(VQToolkitFrame* parent);
}



bool VQToolkitChooseOpenFile(VQToolkitFrame* parent, const std::string& title, const std::string& filter,
                             std::string& path) {
    wxFileDialog dialog(ToolkitParentOf(parent), ToolkitText(title), wxEmptyString, wxEmptyString,
                        ToolkitText(filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath().utf8_string();
    return true;
}

namespace {
wxWindow* ToolkitParentOf(VQToolkitFrame* parent) { return parent ? VQToolkitFrameAccess::Window(parent) : nullptr; }
}  // namespace

bool VQToolkitChooseOpenFiles(VQToolkitFrame* parent, const std::string& title, const std::string& filter,
                              const std::string& folder, int filterIndex, std::vector<std::string>& paths) {
    wxFileDialog dialog(ToolkitParentOf(parent), ToolkitText(title), ToolkitText(folder), wxEmptyString,
                        ToolkitText(filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (filterIndex < 0) {
        // The filter is "name|patterns" pairs.
        const int bars = int(std::count(filter.begin(), filter.end(), '|'));
        filterIndex = bars / 2;
    }
    dialog.SetFilterIndex(filterIndex);
    if (dialog.ShowModal() != wxID_OK) return false;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    paths.clear();
    for (const wxString& path : chosen) paths.push_back(path.utf8_string());
    return true;
}

wxWindow* VQToolkitFrameAccess::Window(VQToolkitFrame* frame) { return frame->m_impl->frame; }
wxWindow* VQToolkitFrameAccess::View(VQToolkitFrame* frame) { return frame->m_impl->view; }

void VQToolkitFrameAccess::HostBand(VQToolkitFrame* frame, wxWindow* band) {
    VQToolkitFrame::Impl& impl = *frame->m_impl;
    if (!impl.frame || !impl.view) return;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(band, 0, wxEXPAND);
    sizer->Add(impl.view, 1, wxEXPAND);
    impl.frame->SetSizer(sizer);
    impl.frame->Layout();
}
