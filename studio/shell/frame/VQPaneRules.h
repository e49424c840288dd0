#pragma once
// Small rules of the frame's bars and docking panes.

#include <cstdint>
#include <vector>

// The menu bar's pane style: without a gripper and borders, sized dynamically.
namespace VQPaneStyle {
constexpr uint32_t kGripper = 0x00400000;     // the gripper bit
constexpr uint32_t kBorderAny = 0x00000F00;   // the four border bits
constexpr uint32_t kSizeDynamic = 0x00000004;
constexpr uint32_t MenuBarStyle(uint32_t style) { return (style & ~(kGripper | kBorderAny)) | kSizeDynamic; }
}  // namespace VQPaneStyle

// The caption buttons of the Studio's docking panes: the pin (auto-hide) and the pane
// menu, never a close button, so no pane can be closed from its caption.
enum class VQPaneCaptionButton { pin, menu };
inline std::vector<VQPaneCaptionButton> VQPaneCaptionButtons() {
    return {VQPaneCaptionButton::pin, VQPaneCaptionButton::menu};
}
