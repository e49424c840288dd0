#pragma once
// The source side of a drag the stage editor starts (an element dragged out of the
// stage): it answers the toolkit's questions while the drag runs and lets the stage
// editor draw its drag image. Escape or another mouse button cancels the drag, letting
// the left button go drops it. The drag carries no data of its own here: what the stage
// editor puts on it is the stage editor's.

#include <cstdint>

// What the stage editor does for the drag (its drag image).
class VQStageDragImage {
public:
    virtual ~VQStageDragImage() = default;
    virtual void BeginDragImage() = 0;
    virtual void MoveDragImage() = 0;
    virtual void EndDragImage() = 0;
    // The pointer for an effect: true when the editor set one, false for the toolkit's own.
    virtual bool GiveFeedback(uint32_t effect) = 0;
};

class VQThemeViewDropSource {
public:
    // Key and button state bits as the drag reports them.
    static constexpr uint32_t kLeftButton = 0x1, kRightButton = 0x2, kMiddleButton = 0x10;
    enum class Continue { go, drop, cancel };

    // stageEditor may be null (nothing is drawn then).
    explicit VQThemeViewDropSource(VQStageDragImage* stageEditor) : m_stageEditor(stageEditor) {}

    void BeginDrag() {
        if (m_stageEditor) m_stageEditor->BeginDragImage();
    }
    // Whether the drag goes on, drops or is cancelled; the drag image follows.
    Continue QueryContinue(bool escapePressed, uint32_t keyState);
    // True when the stage editor set the pointer for the effect; false for the
    // toolkit's default pointers (also for the effect reported last time).
    bool GiveFeedback(uint32_t effect);

private:
    VQStageDragImage* m_stageEditor;
    int64_t m_lastEffect = -1;
};
