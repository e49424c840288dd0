#pragma once
// VQAppIntegratedToolBar: the toolbar of a child window (a scene thumbnail, the act bar)
// on the toolkit. Its buttons are pictures of the program's resources; a click posts the
// button's command to the owner, the owner's update handler sets the buttons' states when
// the loop goes idle, and the tooltips come from VQIntegratedToolBar (the override map,
// else the string table). Buttons past the window's edge stay there, never hidden.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/toolbars/VQIntegratedToolBar.h"
#include "studio/shell/window/VQAppPicture.h"

class VQToolkitDialog;

class VQAppIntegratedToolBar : public VQToolkitPixelClient {
public:
    struct Picture {
        uint32_t id = 0;
        const char16_t* type = u"PNG";
    };

    // postCommand: the owner's command handler, run from the loop after the click.
    VQAppIntegratedToolBar(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect,
                           std::function<void(uint32_t)> postCommand);

    // The buttons and, beside each, its picture (separators take none).
    void SetButtons(std::vector<VQToolButton> buttons, const std::vector<Picture>& pictures);
    void SetDescriptionText(const char* text) { m_toolbar.SetDescriptionText(text); }
    // The owner's update handler (true when the owner handles the command); autoDisable:
    // a button whose command nobody handles is disabled.
    void SetUpdateHandler(VQIntegratedToolBar::UpdateHandler update, bool autoDisable);
    // Runs the update (the window's idle time); repaints what changed.
    void OnIdleUpdate();

    VQIntegratedToolBar& GetToolBar() { return m_toolbar; }
    VQToolkitPixelControl* GetControl() const { return m_control; }
    // The last tooltip and description given for the pointer.
    const std::string& GetShownTooltip() const { return m_shownTooltip; }
    const std::string& GetShownDescription() const { return m_shownDescription; }
    uint64_t GetRedrawCount() const { return m_redraws; }

    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnMouseLeave() override;
    void OnSize(int32_t width, int32_t height) override;
    std::string TooltipAt(int32_t x, int32_t y) override;

private:
    void Draw();
    void Redraw();

    VQToolkitDialog& m_parent;
    int32_t m_id;
    VQToolkitPixelControl* m_control = nullptr;
    std::function<void(uint32_t)> m_postCommand;
    VQIntegratedToolBar::UpdateHandler m_update;
    bool m_autoDisable = false;
    VQIntegratedToolBar m_toolbar;
    std::vector<VQAppPicture> m_pictures;
    std::vector<uint32_t> m_pixels;
    int32_t m_width = 0, m_height = 0;
    int32_t m_hot = -1, m_pressed = -1;
    std::string m_shownTooltip, m_shownDescription;
    uint64_t m_redraws = 0;
};
