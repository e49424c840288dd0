// The application object and the frame timer's way into the event loop.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <glib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/timer/VQFrameTimer.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitInputEvent_p.h"
#include "platform/toolkit/VQToolkitMotion_p.h"
#include "platform/toolkit/VQToolkitPointerWatch.h"

namespace {

std::function<void(const VQToolkitPointerEvent&)>& PointerWatcher() {
    static std::function<void(const VQToolkitPointerEvent&)> watcher;
    return watcher;
}

// The pointer event a window event is (a move, an arrival or a departure counting as a
// move), with its place on the screen; false for any other event.
bool PointerEventOf(const wxEvent& event, VQToolkitPointerEvent& seen) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) seen.kind = VQToolkitPointerEvent::kPress;
    else if (type == wxEVT_LEFT_UP) seen.kind = VQToolkitPointerEvent::kRelease;
    else if (type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW)
        seen.kind = VQToolkitPointerEvent::kMove;
    else return false;
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!window || !window->IsShownOnScreen()) return false;  // (a window going away has no place)
    const wxPoint place = window->ClientToScreen(static_cast<const wxMouseEvent&>(event).GetPosition());
    seen.screenX = place.x;
    seen.screenY = place.y;
    return true;
}

void LogAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
    std::fprintf(stderr, "%s:%d: %s: toolkit assertion failed: %s%s%s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(), message.empty() ? "" : ": ",
                 message.utf8_str().data());
    std::fflush(stderr);
}

class VQToolkitApp : public wxApp {
public:
    VQToolkitApp(const std::function<bool()>& init, const std::function<int()>& exit, int& status)
        : m_init(init), m_exit(exit), m_status(status) {}

    bool OnInit() override {
        // The toolkit's own command-line parsing is left out: the program reads its
        // arguments itself.
        wxImage::AddHandler(new wxPNGHandler);
        VQToolkitTakeEveryMotion();
        if (m_init && !m_init()) {
            m_status = 1;
            return false;
        }
        return true;
    }
    int OnExit() override {
        if (m_exit) m_status = m_exit();
        return wxApp::OnExit();
    }
    // The watcher hears of a pointer event as it is taken, before its handler runs: the
    // handler may run a loop of its own (a popup, a menu) before it returns.
    int FilterEvent(wxEvent& event) override {
        static uint64_t count = 0;
        if (VQToolkitPointerEvent seen; PointerWatcher() && PointerEventOf(event, seen)) {
            seen.count = ++count;
            PointerWatcher()(seen);
        }
        return wxApp::FilterEvent(event);
    }

private:
    std::function<bool()> m_init;
    std::function<int()> m_exit;
    int& m_status;
};

}  // namespace

void VQToolkitLogAssertions() { wxSetAssertHandler(&LogAssertion); }

int VQToolkitRun(int argc, char** argv, const std::string& appName, const std::function<bool()>& init,
                 const std::function<int()>& exit) {
    VQToolkitLogAssertions();
    int status = 0;
    wxApp::SetInstance(new VQToolkitApp(init, exit, status));
    wxTheApp->SetAppName(wxString::FromUTF8(appName.c_str()));
    const int loop = wxEntry(argc, argv);
    return status != 0 ? status : loop;
}

void VQToolkitWatchPointerEvents(std::function<void(const VQToolkitPointerEvent&)> watcher) {
    PointerWatcher() = std::move(watcher);
}

void VQToolkitCallAfter(std::function<void()> function) {
    if (wxTheApp) wxTheApp->CallAfter([function = std::move(function)] { function(); });
}

bool VQToolkitStartInLibrary(const std::string& appName) {
    // 0 not tried, 1 started, 2 refused.
    static int state = 0;
    if (state != 0) return state == 1;
    state = 2;
    VQToolkitLogAssertions();
    // The toolkit keeps the arguments for the life of the process.
    static char name[] = "corvantide-plugin";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    static int status = 0;
    wxApp::SetInstance(new VQToolkitApp({}, {}, status));
    if (!wxEntryStart(argc, argv)) return false;
    wxTheApp->SetAppName(wxString::FromUTF8(appName.c_str()));
    // The loop is the caller's: a last window going must not end anything.
    wxTheApp->SetExitOnFrameDelete(false);
    if (!wxTheApp->CallOnInit()) return false;
    state = 1;
    return true;
}

struct VQToolkitNestedLoop::Impl {
    wxGUIEventLoop loop;
};

VQToolkitNestedLoop::VQToolkitNestedLoop() : m_impl(std::make_unique<Impl>()) {}

VQToolkitNestedLoop::~VQToolkitNestedLoop() = default;

int VQToolkitNestedLoop::Run() { return m_impl->loop.Run(); }

void VQToolkitNestedLoop::Exit(int code) {
    if (m_impl->loop.IsRunning()) m_impl->loop.ScheduleExit(code);
}

bool VQToolkitNestedLoop::IsRunning() const { return m_impl->loop.IsRunning(); }

// ---- the ticker ----
// A one-shot timeout of the loop is set to the frame timer's next due time; when it runs
// out the timer is polled on the loop's thread, a posted tick runs at once, and the
// timeout is set again (changes the tick itself made are taken up after it). The
// timeout is GLib's own, under the toolkit's loop: the toolkit's timers would run the
// toolkit's idle processing (a second pass of the loop, every window's update events)
// after each tick, which costs an idle show more than its frame.
struct VQToolkitTicker::Impl {
    std::function<void()> onTick;
    VQMonotonicTimerClock clock;
    bool posted = false;
    bool ticking = false;
    guint source = 0;
    VQFrameTimer timer{clock, [this] { posted = true; }};

    static gboolean OnTimeout(gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        impl->source = 0;
        impl->timer.Poll();
        if (impl->posted) {
            impl->posted = false;
            if (impl->timer.TakeTick() && impl->onTick) {
                impl->ticking = true;
                impl->onTick();
                impl->ticking = false;
            }
        }
        impl->Arm();
        return G_SOURCE_REMOVE;
    }
    void Disarm() {
        if (source) g_source_remove(source);
        source = 0;
    }
    // Sets the timeout to the next due tick (rounded up to whole milliseconds).
    void Arm() {
        if (ticking) return;
        Disarm();
        const int64_t next = timer.GetNextDue();
        if (next < 0) return;
        const int64_t waitMs = (next - clock.NowNanoseconds() + 999999) / 1000000;
        source = g_timeout_add(guint(std::clamp<int64_t>(waitMs, 0, INT_MAX)), &Impl::OnTimeout, this);
    }
};

namespace {

// The tickers alive, for the count of those running (the loop's thread only).
std::vector<const VQToolkitTicker::Impl*>& LiveTickers() {
    static std::vector<const VQToolkitTicker::Impl*> tickers;
    return tickers;
}

}  // namespace

VQToolkitTicker::VQToolkitTicker(std::function<void()> onTick) : m_impl(std::make_unique<Impl>()) {
    m_impl->onTick = std::move(onTick);
    LiveTickers().push_back(m_impl.get());
}

VQToolkitTicker::~VQToolkitTicker() {
    m_impl->timer.Stop();
    m_impl->Disarm();
    std::erase(LiveTickers(), m_impl.get());
}

size_t VQToolkitTicker::CountRunning() {
    return size_t(std::count_if(LiveTickers().begin(), LiveTickers().end(),
                                [](const Impl* ticker) { return ticker->timer.IsRunning(); }));
}

void VQToolkitTicker::Start(uint32_t periodMs) {
    m_impl->timer.Start(periodMs);
    m_impl->Arm();
}

void VQToolkitTicker::Stop() {
    m_impl->timer.Stop();
    m_impl->Arm();
}

void VQToolkitTicker::SetNextDue(int64_t nanoseconds) {
    m_impl->timer.SetNextDue(nanoseconds);
    m_impl->Arm();
}

bool VQToolkitTicker::IsRunning() const { return m_impl->timer.IsRunning(); }

uint64_t VQToolkitTicker::GetCoalescedCount() const { return m_impl->timer.GetCoalescedCount(); }

namespace {

constexpr uint32_t kShiftKey = 0x4, kControlKey = 0x8;
// The keys of the input event being handled, if one is (events are handled on the UI
// thread only).
std::optional<uint32_t> g_eventModifiers;

}  // namespace

VQToolkitInputEventScope::VQToolkitInputEventScope(const wxKeyboardState& event) : m_outer(g_eventModifiers) {
    g_eventModifiers = (event.ShiftDown() ? kShiftKey : 0) | (event.ControlDown() ? kControlKey : 0);
}

VQToolkitInputEventScope::~VQToolkitInputEventScope() { g_eventModifiers = m_outer; }

uint32_t VQToolkitHeldModifierKeys() {
    if (g_eventModifiers) return *g_eventModifiers;
    return (wxGetKeyState(WXK_SHIFT) ? kShiftKey : 0) | (wxGetKeyState(WXK_CONTROL) ? kControlKey : 0);
}
