#pragma once
// The stage pane in the Studio's main frame: the frame's side of VQStudioStagePaneHost.
// The pane lies in a rectangle of the frame's view (the Authoring workspace's client
// area); this class turns the view's pointer and key events there into the pane's, puts
// the pane's pixels into the view's paints, runs the pane's timer in the loop and shows
// its pointer images.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/toolkit/VQToolkit.h"
#include "studio/shell/app/VQStudioStagePane.h"

class VQStudioStageFrameHost : public VQStudioStagePaneHost {
public:
    // refresh: the frame asks its commands' states again (and the tests' state is written).
    VQStudioStageFrameHost(VQToolkitFrame& frame, std::string versionText, std::function<void()> refresh);
    ~VQStudioStageFrameHost() override;
    VQStudioStageFrameHost(const VQStudioStageFrameHost&) = delete;
    VQStudioStageFrameHost& operator=(const VQStudioStageFrameHost&) = delete;

    // The pane made by the document slot for this host; null takes the pane away.
    void Attach(std::unique_ptr<VQStudioStagePane> pane);
    VQStudioStagePane* GetPane() const { return m_pane.get(); }
    // Where the pane lies in the view; an empty rectangle hides it.
    void Place(const VQRect& place);
    bool IsShown() const;
    const VQRect& GetPlace() const { return m_place; }

    // ---- the view's events; false when they are not the pane's ----
    bool OnViewMouse(int32_t x, int32_t y, int event, bool leftDown);
    bool OnViewKey(int toolkitKeyCode, bool down);
    // Puts the pane's part of a view rectangle into the view's rows.
    void CopyViewPixels(const VQRect& rect, uint8_t* rgb, size_t stride);

    // ---- VQStudioStagePaneHost ----
    void RepaintPane(const VQRect& pixels) override;
    void StartPaneTimer(uint32_t periodMs) override;
    void StopPaneTimer() override;
    void SetPaneCursor(int32_t cursorId) override;
    void PostCommand(uint32_t command) override;
    void RefreshCommandStates() override;
    std::string GetPlayerVersionText() const override { return m_versionText; }

private:
    VQToolkitFrame& m_frame;
    std::string m_versionText;
    std::function<void()> m_refresh;
    std::unique_ptr<VQStudioStagePane> m_pane;
    VQRect m_place;
    VQToolkitTicker m_ticker;
    // The pointer images by the stage's cursor ids (those that have a picture).
    std::map<int32_t, std::unique_ptr<VQToolkitCursor>> m_cursors;
    int32_t m_cursor = -1;
    bool m_pressed = false;
};
