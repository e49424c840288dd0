#pragma once
// VQSpinButtonControl: the up-down control that can also be dragged, on the toolkit. Its
// upper half steps up, its lower half down; pressing on the band across its middle and
// moving the mouse changes the position continuously (VQSpinDrag decides). It tells its
// owner what the Windows control did: pressed, released and dragged codes, and a scroll
// with the new position.

#include <cstdint>
#include <functional>

#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/controls/VQSpinDrag.h"

class VQToolkitDialog;

class VQSpinButtonControl : public VQToolkitPixelClient {
public:
    // notify: VQSpinNotify codes; onScroll: the new position and whether it went down.
    VQSpinButtonControl(VQToolkitDialog& dialog, int32_t id, VQToolkitRect rect, std::function<void(uint16_t)> notify,
                    std::function<void(int32_t, bool)> onScroll);

    void SetRange(int32_t minimum, int32_t maximum);
    void SetPosition(int32_t position);
    int32_t GetPosition() const { return m_position; }
    void SetWrap(bool wraps) { m_wraps = wraps; }
    bool IsDragging() const { return m_drag.IsDragging(); }
    VQToolkitPixelControl* GetControl() const { return m_control; }

    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;

private:
    void Step(int32_t delta);

    VQToolkitPixelControl* m_control = nullptr;
    std::function<void(uint16_t)> m_notify;
    std::function<void(int32_t, bool)> m_onScroll;
    VQSpinDrag m_drag;
    int32_t m_position = 0, m_minimum = 0, m_maximum = 100;
    bool m_wraps = false;
    int32_t m_pressedHalf = 0;  // 1 upper, -1 lower, 0 none (drawn sunken)
};
