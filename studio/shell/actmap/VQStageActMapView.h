#pragma once
// VQStageActMapView: the act map as the stage's window shows it in place of the scene. It
// owns the map (VQActMap) over the document, paints its frame (VQActMapPainter) into the
// map's area of the pane (the pane less the toolbar strip), runs the ten frames of the
// zoom transition between the stage's picture and the map, and turns the pane's pointer
// and keys into the map's calls, the drag of an act inside the map included (its payload
// a drag token, read back by the map). It has no toolkit: the window asks it for pixels.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "foundation/image/VQMemoryDIB.h"
#include "studio/document/actmap/VQActMap.h"
#include "studio/document/actmap/VQActMapHost.h"
#include "studio/document/actmap/VQActMapPainter.h"

class VQAppThemeDoc;
class VQDragTokenEntry;

class VQStageActMapView : private VQActMapHost {
public:
    // The stage's picture at the moment the transition starts: RGB rows of the stage's
    // rectangle in the pane.
    struct Snapshot {
        VQRect place;
        std::vector<uint8_t> rgb;
    };

    explicit VQStageActMapView(VQAppThemeDoc& document);
    ~VQStageActMapView() override;
    VQStageActMapView(const VQStageActMapView&) = delete;
    VQStageActMapView& operator=(const VQStageActMapView&) = delete;

    // present: asks for the map's area on screen (the window paints it later; the next
    // transition frame waits for that paint).
    void SetPresenter(std::function<void(const VQRect&)> present) { m_present = std::move(present); }
    // The act map's one-time notice and the beep that replaces it.
    void SetNoticeHandler(std::function<void(uint32_t flagBit, const VQString& text)> notice) {
        m_notice = std::move(notice);
    }
    // The map asks to go back to the stage (a theme asset dropped on a scene).
    void SetLeaveHandler(std::function<void()> leave) { m_leave = std::move(leave); }

    bool IsShown() const { return m_shown; }
    // Whether the area shows the map's frames (the mode, or its transition running).
    bool IsDrawing() const { return m_shown || m_transition; }
    bool IsTransitionRunning() const { return m_transition; }
    // The map holds the pointer while its button is down (a press, a pan, a drag of an
    // act): the release is the map's wherever it happens.
    bool HoldsPointer() const { return m_payload != nullptr || m_map.IsButtonDown(); }
    // Transition frames that reached the screen (copied out by a paint) since the view was made.
    uint32_t GetTransitionFramesPainted() const { return m_framesPainted; }
    VQActMap& GetMap() { return m_map; }
    // The map's area in the pane.
    const VQRect& GetArea() const { return m_area; }
    void SetBackground(uint32_t rgb);

    // The mode comes and goes with its transition: these draw its first frame, and each
    // step of the window's timer the next one, once the one before was painted; the mode
    // changes (IsShown) after the last frame.
    void Enter(const VQRect& area, Snapshot stage);
    void Leave(Snapshot stage);
    // One tick of the transition's timer; answers whether the transition still runs.
    bool StepTransition();
    // Draws what is left of the transition at once (the window needs the mode settled).
    void FinishTransition();
    // The pane's size or the presentation changed: the map is read again and drawn.
    void Recalc(const VQRect& area);
    // The map's state changed (hover, a drop place): drawn again as it is.
    void Repaint();

    // Pane pixels of the map's area as RGB rows (what lies outside the area is left).
    void CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const;
    // event: 3 move, 4 down, 5 up (pane pixels); key flags as the pane's. Answers whether
    // the map changed what it shows (the window repaints the area then).
    bool OnMouse(int32_t x, int32_t y, int event, bool leftDown, uint32_t keyFlags);
    bool OnKeyDown(uint16_t virtualKey);
    // Whether a press for the context menu at the pane point gets the map's menu: the
    // hover follows the point, which must be over a scene or the zone beside an act.
    bool WantsContextMenu(int32_t x, int32_t y);
    // The cursor resource the map shows (0 the arrow, 324 over an act, 326 panning).
    int GetCursor() const { return m_map.GetCursor(); }

    // The act commands (Insert New Act, Remove Selected Act): enabled and checked.
    static bool IsActCommand(uint32_t command);
    std::pair<bool, bool> GetCommandState(uint32_t command) const;
    bool RunCommand(uint32_t command);

private:
    // ---- VQActMapHost ----
    void ShowOneTimeNotice(uint32_t stringId, uint32_t flagBit, const VQString& text, const VQString& caption) override;
    void Beep() override {}
    void LeaveActMap() override;

    void PaintMap();
    // Starts the transition (entering: the stage shrinks into the map; leaving: the
    // reverse) with its first frame; EndTransition settles the mode after the last.
    void StartTransition(bool entering);
    void PaintTransitionStep();
    void EndTransition();
    void PaintTransitionFrame(double scale, double alpha);
    void Present();

    VQActMap m_map;
    VQActMapColours m_colours;
    bool m_shown = false;
    bool m_transition = false;
    bool m_entering = false;
    int m_step = 0;
    // Whether a paint copied the current transition frame out, and ticks spent waiting for
    // that (a pane that is never painted must not hold the mode back for ever).
    mutable bool m_framePainted = false;
    mutable uint32_t m_framesPainted = 0;
    int m_ticksWaited = 0;
    VQRect m_area = VQRect(0, 0, 0, 0);
    // What the area shows, and the map's own frame the transition blends in.
    VQMemoryDIB m_frame;
    VQMemoryDIB m_mapFrame;
    Snapshot m_snapshot;
    // The map's own drag of an act: its payload while it runs, the effect of the last place.
    std::unique_ptr<VQDragTokenEntry> m_payload;
    uint32_t m_effect = 0;
    std::function<void(const VQRect&)> m_present;
    std::function<void(uint32_t, const VQString&)> m_notice;
    std::function<void()> m_leave;
};
