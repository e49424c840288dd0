#pragma once
// What the view and window tests share: a small published presentation of the sample
// theme, written as a viewer file, and a window stand-in that records what the view
// asks of it, with the frame timer on a manual clock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/timer/VQFrameTimer.h"
#include "players/view/VQPlaybackView.h"

class VQRenderDictionary;

namespace view_test {

// The sample theme movie (built by the theme_movies target).
std::string ThemeMoviePath();

// The sample theme movie read into a new dictionary (one reference for the caller) with its
// frame rate (8.8 fixed), or null with a message when it is missing or cannot be read.
VQRenderDictionary* ReadThemeMovie(int32_t& frameRate, std::string& error);

// Writes a viewer file of the sample theme and a presentation of one act of three scenes
// (a panel enters at the first, a second panel at the second, the first leaves at the
// third) with the background
// colour (RGBA, red high) and the option word. False with a message when it cannot.
bool WriteSampleViewerFile(const std::string& path, uint32_t background, uint32_t options, std::string& error);

// The same show appended by the publishing writer to a copy of the Projector program.
bool WriteSampleProjector(const std::string& projectorPath, const std::string& path, uint32_t background,
                          uint32_t options, std::string& error);

// A folder of its own for the running test, removed by the destructor.
struct TestFolder {
    std::string path;
    TestFolder();
    ~TestFolder();
};

// The window stand-in. Ticks go to a frame timer on the manual clock; RunPendingTick
// hands a posted tick to the view as the event loop would.
class RecordingHost : public VQPlaybackViewHost {
public:
    explicit RecordingHost(int32_t width = 800, int32_t height = 600);
    VQManualTimerClock clock;
    VQFrameTimer timer{clock, [this] { ++posted; }};
    VQPlaybackView* view = nullptr;
    int posted = 0;

    int32_t clientWidth, clientHeight;
    bool fullScreen = false;
    int fullScreenChanges = 0;
    int fits = 0;
    int exits = 0;
    VQPoint pointer;
    std::vector<VQRect> repaints;
    std::vector<VQCursorShape> cursors;

    // Takes a posted tick and runs it in the view: false when none was pending.
    bool RunPendingTick();

    void Repaint(const VQRect& pixels) override { repaints.push_back(pixels); }
    void SetCursorShape(VQCursorShape shape) override { cursors.push_back(shape); }
    bool IsFullScreen() const override { return fullScreen; }
    void SetFullScreen(bool on) override;
    void FitClientSize(int32_t width, int32_t height) override;
    void GetClientSize(int32_t& width, int32_t& height) const override;
    VQPoint GetPointerPosition() const override { return pointer; }
    void StartFrameTimer(uint32_t periodMs) override { timer.Start(periodMs); }
    void StopFrameTimer() override { timer.Stop(); }
    void SetNextTick(int64_t dueMs) override { timer.SetNextDue(dueMs * 1000000); }
    void PostExit() override { ++exits; }
};

// The picture a view shows, as RGB rows (width x height x 3).
std::vector<uint8_t> ViewPicture(const VQPlaybackView& view, int32_t width, int32_t height);

}  // namespace view_test
