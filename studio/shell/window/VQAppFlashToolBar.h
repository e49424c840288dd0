#pragma once
// VQAppFlashToolBar: the playback bar's pane on the toolkit. The face movie and its
// rules are VQFlashToolBar's; this window paints the face, hands it the mouse, shows
// the buttons' tooltips and runs the owner's command-state updates when the loop goes
// idle.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/toolbars/VQFlashToolBar.h"

class VQToolkitDialog;

class VQAppFlashToolBar : public VQToolkitPixelClient, private VQFlashToolBarHost {
public:
    // postCommand: the owner's command handler, run from the loop after the click.
    VQAppFlashToolBar(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect, const VQTimerClock& clock,
                      std::string versionText, std::function<void(uint32_t)> postCommand);

    // Builds the player and binds the built-in face; false when it cannot be loaded.
    bool CreateRenderer() { return m_toolbar.CreateRenderer(); }
    // The owner's update handler for each button's command; run at each idle time.
    void SetUpdateHandler(std::function<void(VQFlashToolBarCmdUI&)> update) { m_update = std::move(update); }
    void OnIdleUpdate();
    VQFlashToolBar& GetToolBar() { return m_toolbar; }
    VQToolkitPixelControl* GetControl() const { return m_control; }
    // The last tooltip the pane gave the toolkit.
    const std::string& GetShownTooltip() const { return m_shownTooltip; }

    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnMouseLeave() override { m_toolbar.OnMouseLeave(); }
    void OnSize(int32_t, int32_t) override { m_toolbar.OnSize(); }
    std::string TooltipAt(int32_t x, int32_t y) override;

private:
    // ---- VQFlashToolBarHost ----
    void Repaint(const VQRect& pixels) override;
    void PostCommand(uint32_t command) override;
    void SetCursorShape(VQCursorShape shape) override;
    void GetClientSize(int32_t& width, int32_t& height) const override;
    void ResizeClient(int32_t width, int32_t height) override;
    void PopTooltipDown() override;
    VQFlashToolBarHost& Host() { return *this; }

    VQToolkitDialog& m_parent;
    VQToolkitPixelControl* m_control = nullptr;
    std::function<void(uint32_t)> m_postCommand;
    std::function<void(VQFlashToolBarCmdUI&)> m_update;
    std::string m_shownTooltip;
    VQFlashToolBar m_toolbar;
};
