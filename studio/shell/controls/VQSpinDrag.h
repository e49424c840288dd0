#pragma once
// The spin control's drag mode without the control: pressing on the band across its
// middle and moving the mouse up or down changes the position by one per pixel (up
// raises it), clamped to the range or wrapped round it when the control wraps. The
// arrows work as usual outside the band.

#include <cstdint>
#include <optional>

// Notification codes the spin control sends its parent (high word of the command).
namespace VQSpinNotify {
constexpr uint16_t kButtonDown = 1029, kButtonUp = 1030, kMouseMove = 1031;
}

class VQSpinDrag {
public:
    // The band is this many pixels either side of half the client height.
    static constexpr int32_t kBandHalfHeight = 2;

    enum class Cursor { unchanged, drag, arrow };
    enum class Scroll { lineUp, lineDown };

    struct MoveResult {
        Cursor cursor = Cursor::unchanged;
        std::optional<int32_t> newPosition;  // set and reported to the parent while dragging
        Scroll scroll = Scroll::lineUp;
        bool notifyParent = false;  // code kMouseMove
    };

    // Left button down: true when in drag mode (the arrows must not click then).
    bool OnButtonDown();
    void OnButtonUp();
    // A mouse move at client y; position: the control's current position in [minimum,
    // maximum]; wraps: the control wraps round its range.
    MoveResult OnMouseMove(int32_t y, int32_t clientHeight, int32_t position, int32_t minimum, int32_t maximum,
                           bool wraps);

    bool IsButtonDown() const { return m_buttonDown; }
    bool IsDragging() const { return m_dragMode; }

    // The dragged position: start + (startY - y), wrapped or clamped to [minimum, maximum].
    static int32_t DraggedPosition(int32_t startPosition, int32_t startY, int32_t y, int32_t minimum, int32_t maximum,
                                   bool wraps);

private:
    bool m_buttonDown = false;
    bool m_dragMode = false;
    int32_t m_startY = 0;
    int32_t m_startPosition = 0;
};
