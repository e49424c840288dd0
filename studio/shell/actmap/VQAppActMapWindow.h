#pragma once
// VQAppActMapWindow: the act map drawing mode on the toolkit, a window of its own until
// the stage's view takes it in. It paints VQActMapPainter's frame, hands the pointer to
// VQActMap, runs the zoom transition's frames from a ticker, and carries the drag of an
// act inside the map itself (its payload a drag token, read back by the map): moves
// during the drag are drop positions, the release is the drop, leaving the window and
// letting go outside removes the act.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/image/VQMemoryDIB.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitControls.h"
#include "studio/document/actmap/VQActMap.h"

class VQActMapHost;
class VQAppThemeDoc;
class VQDragTokenEntry;
class VQToolkitDialog;

class VQAppActMapWindow : public VQToolkitPixelClient {
public:
    VQAppActMapWindow(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect, VQAppThemeDoc& doc, VQActMapHost& host);
    ~VQAppActMapWindow() override;

    // Enters the mode: the transition runs over the next frames.
    void Enter();
    VQActMap& GetMap() { return m_map; }
    bool IsTransitionRunning() const { return m_step < VQActMapGeometry::kTransitionFrames; }
    // Key state of the pointer (Ctrl, Shift) for the next drop positions.
    void SetKeyState(uint32_t keys) { m_keys = keys; }

    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnMouseLeave() override;
    void OnSize(int32_t width, int32_t height) override;
    std::string TooltipAt(int32_t x, int32_t y) override;

private:
    void Redraw();
    void OnTick();

    VQActMap m_map;
    VQToolkitPixelControl* m_control = nullptr;
    VQMemoryDIB m_frame;
    std::unique_ptr<VQToolkitTicker> m_ticker;
    std::unique_ptr<VQDragTokenEntry> m_payload;
    int m_step = VQActMapGeometry::kTransitionFrames;
    uint32_t m_keys = 0;
    uint32_t m_effect = 0;
};
