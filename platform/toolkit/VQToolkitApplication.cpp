// The application object and the frame timer's way into the event loop.
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <atomic>
#include <memory>

#include "platform/timer/VQFrameTimer.h"
#include "platform/toolkit/VQToolkit.h"

namespace {

class VQToolkitApp : public wxApp {
public:
    VQToolkitApp(const std::function<bool()>& init, const std::function<int()>& exit, int& status)
        : m_init(init), m_exit(exit), m_status(status) {}

    bool OnInit() override {
        // The toolkit's own command-line parsing is left out: the program reads its
        // arguments itself.
        wxImage::AddHandler(new wxPNGHandler);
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

private:
    std::function<bool()> m_init;
    std::function<int()> m_exit;
    int& m_status;
};

}  // namespace

int VQToolkitRun(int argc, char** argv, const std::string& appName, const std::function<bool()>& init,
                 const std::function<int()>& exit) {
    int status = 0;
    wxApp::SetInstance(new VQToolkitApp(init, exit, status));
    wxTheApp->SetAppName(wxString::FromUTF8(appName.c_str()));
    const int loop = wxEntry(argc, argv);
    return status != 0 ? status : loop;
}

void VQToolkitCallAfter(std::function<void()> function) {
    if (wxTheApp) wxTheApp->CallAfter([function = std::move(function)] { function(); });
}

// ---- the ticker ----
// The timer thread posts into the loop through an event handler of the ticker's own,
// so a tick posted just before the ticker goes is dropped with the handler.
struct VQToolkitTicker::Impl {
    std::function<void()> onTick;
    VQMonotonicTimerClock clock;
    std::unique_ptr<wxEvtHandler> handler = std::make_unique<wxEvtHandler>();
    VQFrameTimer timer{clock, [this] {
                           handler->CallAfter([this] {
                               if (timer.TakeTick() && onTick) onTick();
                           });
                       }};
    std::unique_ptr<VQFrameTimerThread> thread;
};

VQToolkitTicker::VQToolkitTicker(std::function<void()> onTick) : m_impl(std::make_unique<Impl>()) {
    m_impl->onTick = std::move(onTick);
    m_impl->thread = std::make_unique<VQFrameTimerThread>(m_impl->timer);
}

VQToolkitTicker::~VQToolkitTicker() {
    m_impl->timer.Stop();
    m_impl->thread.reset();  // joined: nothing posts from here on
    m_impl->handler.reset();
}

void VQToolkitTicker::Start(uint32_t periodMs) {
    m_impl->timer.Start(periodMs);
    m_impl->thread->Wake();
}

void VQToolkitTicker::Stop() {
    m_impl->timer.Stop();
    m_impl->thread->Wake();
}

bool VQToolkitTicker::IsRunning() const { return m_impl->timer.IsRunning(); }

uint64_t VQToolkitTicker::GetCoalescedCount() const { return m_impl->timer.GetCoalescedCount(); }
