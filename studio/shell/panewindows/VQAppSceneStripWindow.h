#pragma once
// VQAppSceneStripWindow: the scene strip in the frame's "Current Act" pane. One pixel
// control fills the pane and draws every scene of the current act (VQSceneStripLayout),
// the act's own point first; the current scene is framed and scrolled into view. Below
// each picture lies the scene's bar, a small window of its own over the strip with the
// scene's toolbar (add, delete, print, timing) and its pause edit. A click makes a scene
// current through the stage (one undo step), the wheel scrolls along the strip, the
// right button offers the scene's timing. While a show plays on the stage the strip is
// darkened, its scenes tinted (VQSceneStripLook), and clicks and commands do nothing. The
// strip takes no drag (files neither: the pointer shows no drop). The model
// (VQSceneStrip) follows the presentation's change codes.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/app/VQAppSlotContent.h"
#include "studio/shell/panes/VQSceneBars.h"
#include "studio/shell/panes/VQSceneStrip.h"
#include "studio/shell/panes/VQSceneStripLayout.h"

class VQPresentation;
class VQStudioPaneHost;
class VQToolkitDialog;

class VQAppSceneStripWindow : public VQAppSlotContent, private VQToolkitPixelClient, private VQSceneStripHost {
public:
    // showMessage: a message box over the frame (a refused pause time).
    VQAppSceneStripWindow(VQToolkitDialog& window, VQPresentation* presentation, VQStudioPaneHost& host,
                          std::function<void(const std::string&)> showMessage = {});
    ~VQAppSceneStripWindow() override;
    VQAppSceneStripWindow(const VQAppSceneStripWindow&) = delete;
    VQAppSceneStripWindow& operator=(const VQAppSceneStripWindow&) = delete;

    const VQSceneStrip& GetStrip() const { return m_strip; }
    const VQSceneStripLayout& GetLayout() const { return m_layout; }

    // ---- VQAppSlotContent ----
    void OnSlotSize(int32_t width, int32_t height) override;
    void WriteState(std::ostream& out) const override;

private:
    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnWheel(int32_t x, int32_t y, int32_t lines) override;
    void OnContextMenu(int32_t x, int32_t y) override;
    std::string TooltipAt(int32_t x, int32_t y) override;
    // ---- VQSceneStripHost ----
    void ScenesChanged() override;
    void CurrentChanged() override;
    void PostRebuild() override;

    class SceneBar;
    std::unique_ptr<VQSceneBar> MakeBar(int32_t index);
    SceneBar* GetBar(int32_t index) const;
    // Makes the bars the scenes need, places them under their pictures and hides the rest.
    void PlaceBars();
    void RunSceneCommand(int32_t index, uint32_t command);
    void CommitPause(int32_t index);

    int32_t HitTest(int32_t x, int32_t y) const;
    void UpdateTexts();
    void Redraw();

    // The pane's own window in the slot's: its controls go with this object.
    std::unique_ptr<VQToolkitDialog> m_own;
    VQToolkitDialog& m_window;
    bool m_closing = false;
    // Whether the strip was last drawn for a show playing.
    bool m_drawnPlaying = false;
    VQStudioPaneHost& m_host;
    VQToolkitPixelControl* m_control = nullptr;
    VQSceneStrip m_strip;
    VQSceneStripLayout m_layout;
    std::function<void(const std::string&)> m_showMessage;
    VQSceneBars m_bars;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
