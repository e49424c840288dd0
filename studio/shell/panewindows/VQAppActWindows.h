#pragma once
// VQAppActWindows: the presentation's acts in the frame's "Presentation Acts" pane. The
// controls on top ("Delete Current Act" and below it the act-name edit, where Enter
// renames the selected act) and one pixel control below drawing a tile per act
// (VQActTileLayout): the act's strip picture under its name, the selected act framed.
// A tile's click selects its act (the current scene stays); the wheel scrolls the
// tiles; a tile drags its act, and the pane takes no drag itself (files neither). The
// model (VQActList) follows the presentation's change codes.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/app/VQAppSlotContent.h"
#include "studio/shell/panes/VQActList.h"
#include "studio/shell/panes/VQActTileLayout.h"

class VQPresentation;
class VQStudioPaneHost;
class VQToolkitDialog;

class VQAppActWindows : public VQAppSlotContent, private VQToolkitPixelClient, private VQActListHost {
public:
    static constexpr int32_t kDeleteId = 2, kNameId = 3, kTilesId = 4;
    // The button and the edit, one above the other (the pane is often narrow).
    static constexpr int32_t kToolbarHeight = 60;

    // showMessage: a message box over the frame (a refused name, an act in use).
    VQAppActWindows(VQToolkitDialog& window, VQPresentation* presentation, VQStudioPaneHost& host,
                    std::function<void(const std::string&)> showMessage);
    ~VQAppActWindows() override;
    VQAppActWindows(const VQAppActWindows&) = delete;
    VQAppActWindows& operator=(const VQAppActWindows&) = delete;

    // ---- VQAppSlotContent ----
    void OnSlotSize(int32_t width, int32_t height) override;
    void WriteState(std::ostream& out) const override;

private:
    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnWheel(int32_t x, int32_t y, int32_t lines) override;
    std::string TooltipAt(int32_t x, int32_t y) override;
    // ---- VQActListHost ----
    void ActsChanged() override;
    void SelectionChanged() override;
    void PostRebuild() override;

    void OnCommand(int32_t id, int32_t code);
    void DragAct(int32_t index);
    void Rename();
    void UpdateControls();
    void UpdateTexts();
    void Redraw();

    // The pane's own window in the slot's: its controls go with this object.
    std::unique_ptr<VQToolkitDialog> m_own;
    VQToolkitDialog& m_window;
    bool m_closing = false;
    VQStudioPaneHost& m_host;
    std::function<void(const std::string&)> m_showMessage;
    VQToolkitPixelControl* m_control = nullptr;
    VQActList m_acts;
    VQActTileLayout m_layout;
    int32_t m_width = 0, m_height = 0;
    // The tile the left button went down on (-1: none) and where.
    int32_t m_pressedTile = -1;
    int32_t m_pressX = 0, m_pressY = 0;
    bool m_nameFocused = false;  // the name edit has the keyboard focus (a test types only then)
    // The drags started, whether one runs and whether the last was taken by its target:
    // for the tests' state, as a drag leaves nothing on the screen.
    int32_t m_drags = 0;
    bool m_dragging = false;
    bool m_lastDragTaken = false;
    // Cleared when this goes, so that a build posted before never runs after.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
