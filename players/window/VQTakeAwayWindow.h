#pragma once
// VQAppTakeAwayWindow: the Projector's take-away window on the toolkit. The take-away
// logic (players/takeawaywindow) plays the take-away movie and keeps its state; this
// class only brings the frame's view events, its painting and the frame timer to it, and
// turns what it asks for (repaints, posted commands, the timer, the cursor) into toolkit
// calls. The session opens the take-away the launcher started the program on and writes
// it back when the window closes.

#include <functional>
#include <memory>
#include <string>

#include "platform/timer/VQFrameTimer.h"
#include "platform/toolkit/VQToolkit.h"
#include "players/takeawaywindow/VQTakeAwayLive.h"
#include "players/takeawaywindow/VQTakeAwaySession.h"
#include "players/takeawaywindow/VQTakeAwayWindowModel.h"
#include "players/view/VQKeyStates.h"
#include "players/view/VQPlaybackView.h"
#include "players/window/VQViewTestFiles.h"

class VQAppTakeAwayWindow : public VQTakeAwayWindowHost {
public:
    // The frame whose view shows the take-away; setCursor shows a pointer shape.
    VQAppTakeAwayWindow(VQToolkitFrame& frame, const VQTimerClock& clock,
                        std::function<void(VQCursorShape)> setCursor);
    ~VQAppTakeAwayWindow() override;

    // Opens the take-away and starts following the live presentation (settings: its
    // ports and destination); false when the file holds no take-away record (the window
    // stays empty and nothing listens).
    bool Open(const std::string& path, const VQLiveSettings& settings);
    const std::string& GetTitle() const { return m_title; }
    // The window closes: the take-away is written back into its executable. When that
    // fails the user is told and may keep the snapshots and notes in a ".vqce" file.
    void Close();

    // ---- the view's events ----
    void OnSize();
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown);
    void OnKey(int toolkitKeyCode, uint32_t unicode, bool down);
    void CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const;

    VQTakeAwayWindowModel& GetModel() { return m_model; }

    // ---- VQTakeAwayWindowHost ----
    VQRect GetClientRect() const override;
    void Repaint(const VQRect* rect) override;
    void StartTimer(int64_t periodMs) override;
    void StopTimer() override;
    void PostCommand(int command) override;
    void TakeFocus() override {}
    int64_t Now() const override { return m_clock.NowNanoseconds() / 1000000; }
    void GetKeyState(uint16_t key, bool& down, bool& toggled) const override;
    void SetCursorKind(int kind) override;
    void AskHistoryQuestion() override;

private:
    void OnTick();

    VQToolkitFrame& m_frame;
    const VQTimerClock& m_clock;
    std::function<void(VQCursorShape)> m_setCursor;
    VQToolkitTicker m_ticker;
    VQTakeAwayWindowModel m_model;
    VQTakeAwaySession m_session;
    std::unique_ptr<VQTakeAwayLive> m_live;
    std::string m_title;
    VQKeyStates m_keyStates;  // what the movie's Key object reads
    VQViewTestFiles m_testFiles;  // the window tests' view of the take-away, when they ask
    // Cleared when the window goes, so that commands posted before do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
