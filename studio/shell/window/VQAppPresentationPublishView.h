#pragma once
// VQAppPresentationPublishView: the theme view's publish page, a take-away window filling
// the page that previews the presentation's take-away inside the Studio. The take-away
// logic is the players' (VQTakeAwayWindowModel); this brings the page's pointer, keys,
// painting and a timer to it. The document loads its default take-away into the model
// and publishes the take-away from what the model shows.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/timer/VQFrameTimer.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitControls.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "players/takeawaywindow/VQTakeAwayWindowModel.h"
#include "players/view/VQKeyStates.h"
#include "players/view/VQViewKeys.h"
#include "studio/shell/app/VQAppSlotContent.h"

class VQAppPresentationPublishView : public VQAppSlotContent,
                                     private VQTakeAwayWindowHost,
                                     private VQToolkitPixelClient {
public:
    // page: the theme view's publish page; shown: called when the take-away's first
    // picture is drawn (the window tests read the state again).
    VQAppPresentationPublishView(VQToolkitDialog& page, std::function<void()> shown);
    ~VQAppPresentationPublishView() override;
    VQAppPresentationPublishView(const VQAppPresentationPublishView&) = delete;
    VQAppPresentationPublishView& operator=(const VQAppPresentationPublishView&) = delete;

    VQTakeAwayWindowModel& GetModel() { return m_model; }
    // Empties the window ("Done"): a later publish writes the default take-away again.
    void Reset();
    // The keys go to the take-away (its notes) from now on.
    void TakeFocus() override;

    // ---- VQAppSlotContent ----
    void OnSlotSize(int32_t width, int32_t height) override;
    // "publish-preview x y width height rendered": the window's place on the screen.
    void WriteState(std::ostream& out) const override;

private:
    // ---- VQTakeAwayWindowHost ----
    VQRect GetClientRect() const override;
    void Repaint(const VQRect* rect) override;
    void StartTimer(int64_t periodMs) override;
    void StopTimer() override;
    void PostCommand(int command) override;
    int64_t Now() const override { return m_clock.NowNanoseconds() / 1000000; }
    void GetKeyState(uint16_t key, bool& down, bool& toggled) const override;
    void SetCursorKind(int kind) override;

    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;

    void OnKey(int toolkitKeyCode, uint32_t character, bool down);
    void OnTick();

    std::function<void()> m_shown;
    bool m_wasRendered = false;
    VQMonotonicTimerClock m_clock;
    VQToolkitPixelControl* m_control = nullptr;
    VQToolkitTicker m_ticker;
    VQTakeAwayWindowModel m_model;
    VQKeyStates m_keyStates;  // what the movie's Key object reads
    VQViewKeyJoiner m_keys{[this](int keyCode, uint32_t character, bool down) { OnKey(keyCode, character, down); }};
    int32_t m_width = 0, m_height = 0;
    // Cleared when the view goes, so that commands posted before do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
