#pragma once
// VQAppButton: the owner-drawn picture button on the toolkit. Its face is a picture of
// the program's resources that floats above a faint shadow and sinks when pressed; it
// may carry a text, behave as a check box or radio button, and reports a click to its
// parent or to the frame. What it shows and when it clicks is VQAppButtonState's.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/controls/VQAppButtonState.h"
#include "studio/shell/window/VQAppPicture.h"

class VQToolkitDialog;

class VQAppButton : public VQToolkitPixelClient {
public:
    static constexpr uint32_t kDefaultTextColour = 0x000000;

    VQAppButton() = default;
    // style: its low byte is the button type. The face: the picture resource of this id
    // and type. False when the face cannot be read (the button is there without one).
    bool Create(uint32_t style, const std::string& text, VQToolkitRect rect, VQToolkitDialog& parent, int32_t id,
                uint32_t pictureId, const char16_t* pictureType = u"PNG");

    // Check state 0, 1 or 2 (indeterminate) of the check and radio types.
    void SetCheck(int32_t check);
    int32_t GetCheck() const { return m_state.GetCheck(); }
    void EnableWindow(bool on);

    // Set by the owner after Create. A click goes to onParentClick when m_bNotifyParent,
    // else to onFrameClick; both receive the button's id.
    bool m_bNotifyParent = false;
    bool m_bTransparent = false;
    uint32_t m_clrText = kDefaultTextColour;
    std::function<void(int32_t)> onParentClick, onFrameClick;
    // The optional popup menu of a push button: a press shows it at the button's top
    // right corner, and the chosen item's command goes to onMenuCommand (the parent's).
    struct MenuItem {
        std::string label;
        uint32_t command = 0;  // 0: a separator
    };
    std::vector<MenuItem> m_menu;
    std::function<void(uint32_t)> onMenuCommand;
    VQAppButtonState& GetState() { return m_state; }

    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnMouseLeave() override;

private:
    // The whole face for the current state (0xRRGGBB pixels, rows top down).
    void Draw();
    void ShowMenu();

    VQToolkitPixelControl* m_control = nullptr;
    VQAppButtonState m_state;
    int32_t m_id = 0;
    std::string m_text;
    VQAppPicture m_face;
    std::vector<uint32_t> m_pixels;
    int32_t m_width = 0, m_height = 0;
};
