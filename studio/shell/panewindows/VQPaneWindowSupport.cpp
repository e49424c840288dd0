/*
 * Makes a side pane's own window at its slot's size at that moment, and works out where a text
 * sits in the middle of a control.
 */
#include "studio/shell/panewindows/VQPaneWindowSupport.h"

#include "platform/toolkit/VQToolkitDialogs.h"

std::unique_ptr<VQToolkitDialog> VQMakePaneOwnWindow(VQToolkitDialog& slot) {
    int32_t width = 0, height = 0;
    slot.GetClientSize(width, height);
    auto window = std::make_unique<VQToolkitDialog>(slot, VQToolkitRect{0, 0, width, height});
    window->ShowPane(true);
    return window;
}

VQToolkitOverlayText VQCentredPaneText(const VQToolkitPixelControl& control, const std::string& text) {
    int32_t width = 0, height = 0, textWidth = 0, textHeight = 0;
    control.GetSize(width, height);
    control.MeasureText(text, textWidth, textHeight);
    // A text wider than its control starts outside it: width 100 and text 140 give x = -20.
    return {text, (width - textWidth) / 2, (height - textHeight) / 2, 0x000000, false};
}
