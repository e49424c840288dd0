/*
 * Runs a movie window inside a modal picture box, with AboutHost passing calls both ways. Paint
 * requests and mouse events go from the box to the movie window; repaint and timer requests go
 * from the movie window to the box and the ticker. The movie is loaded first because its nominal
 * size sets the size of the box. Afterwards the links are undone before the locals are destroyed.
 */
#include "studio/shell/window/VQStudioAboutBox.h"

#include <memory>

#include "platform/timer/VQFrameTimer.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitMovieBox.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/renderer/VQRendererWindow.h"

namespace {

// The About box's movie window: the movie plays on the window's frame timer while the
// box is up, and only the rectangles that change are painted again.
class AboutHost : public VQRendererWindowHost, public VQToolkitMovieBoxClient {
public:
    void Repaint(const VQRect& r) override {
        if (box) box->Repaint(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    void StartTimer(uint32_t periodMs) override {
        // The ticker is made once, on the first request; later calls only start it again with the
        // new period.
        if (!ticker) ticker = std::make_unique<VQToolkitTicker>([this] {
            if (window) window->OnTimer();
        });
        ticker->Start(periodMs);
    }
    void StopTimer() override {
        if (ticker) ticker->Stop();
    }
    void SetCursorShape(VQCursorShape) override {}
    void GetClientSize(int32_t& w, int32_t& h) const override {
        w = width;
        h = height;
    }
    void CopyPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* rgb, size_t stride) override {
        // The box gives a width and height, VQRect takes edges: x 10 with width 20 becomes left
        // 10, right 30.
        if (window) window->CopyPixels(VQRect(x, y, x + w, y + h), rgb, stride);
    }
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override {
        if (window) window->OnMouse(x, y, event, leftDown);
    }
    int32_t width = 100, height = 100;
    VQRendererWindow* window = nullptr;
    VQToolkitMovieBox* box = nullptr;
    std::unique_ptr<VQToolkitTicker> ticker;
};

}  // namespace

void VQShowStudioAboutBox(VQToolkitFrame* parent, const VQStudioVersion& version) {
    // Declared first and so destroyed last, because the movie window and the box both refer to it.
    AboutHost host;
    VQMonotonicTimerClock clock;
    VQRendererWindow window(host, clock, version.PlayerVersionText());
    host.window = &window;
    window.CreateEmptyMovie();
    window.LoadMovieResource(VQStudioResources::kAboutMovie, VQStudioResources::kMovieType);
    host.width = window.GetNominalWidth();
    host.height = window.GetNominalHeight();
    // The field names must match those in the movie, and the texts are set once it is loaded.
    window.SetRootFieldText(u"mMajorVersion", "Version " + version.ProductMajorText());
    window.SetRootFieldText(u"mBuild", "Build " + version.BuildText());
    // Comes after host.width and host.height are set, which GetClientSize reports in place of the
    // initial 100 by 100.
    window.FitViewToClient();
    VQToolkitMovieBox box(parent, "About Corvantide " + version.ProductMajorText(), host.width, host.height, host);
    host.box = &box;
    box.RunModal();
    // The window's timer stops with it; nothing paints into the box after this.
    host.box = nullptr;
    window.Pause();
    // The ticker's callback uses host.window, which is not cleared, and the host outlives the
    // movie window; so the ticker has to go while that window still exists.
    host.ticker.reset();
}
