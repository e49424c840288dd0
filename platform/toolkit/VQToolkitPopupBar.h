#pragma once
// A small floating row of buttons over a window (a mini toolbar): it pops up at a point
// of the screen without taking the focus, each press reports its command, and it stays
// until hidden. A button may show a checked state.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"

class VQToolkitDialog;

class VQToolkitPopupBar {
public:
    struct Button {
        uint32_t command = 0;
        std::string label;
        std::string tooltip;
    };

    // owner: the pane the bar floats over; onCommand: a button was pressed.
    VQToolkitPopupBar(VQToolkitDialog& owner, const std::vector<Button>& buttons,
                      std::function<void(uint32_t)> onCommand);
    ~VQToolkitPopupBar();
    VQToolkitPopupBar(const VQToolkitPopupBar&) = delete;
    VQToolkitPopupBar& operator=(const VQToolkitPopupBar&) = delete;

    void SetState(uint32_t command, bool enabled, bool checked);
    // Shows the bar with its top left corner at x, y of the screen.
    void PopUpAt(int32_t x, int32_t y);
    void Hide();
    bool IsShown() const;
    // The bar on the screen (empty while hidden), and a button's middle on the screen.
    VQToolkitRect GetScreenRect() const;
    bool GetButtonCentre(uint32_t command, int32_t& x, int32_t& y) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
