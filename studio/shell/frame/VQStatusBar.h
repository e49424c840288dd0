#pragma once
// The main frame's status bar without its window: its elements as the frame builds them
// and where they go. On the left, the act pane, a separator, the scene pane and a
// separator; on the right (the extended elements, left to right), the Cancel button, the
// zoom pane and the zoom slider, then one more empty pane. The Cancel button and the
// zoom slider start hidden; the stage's panes (zoom pane and slider, act and scene) show
// and hide together. What is left between the two sides is free for the progress.
//
// The toolkit draws the texts and places the button and the slider at the rectangles
// given here; the look paints the bar and the separators under them.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "studio/shell/commands/VQCommandIds.h"

struct VQStatusElement {
    enum class Kind { pane, separator, button, slider };
    uint32_t id = 0;  // 0 for a separator
    Kind kind = Kind::pane;
    std::string text;
    std::string label;  // what the element is called (its accessible name)
    bool visible = true;
    bool extended = false;  // on the right-hand side
    int32_t width = 0;      // fixed width; 0 sizes a pane to its text
    int32_t minimum = 0, maximum = 0, position = 0;  // the slider's
    VQRect rect;            // after Layout; empty while hidden
};

class VQStatusBar {
public:
    static constexpr uint32_t kStatusBarId = 59393;
    static constexpr uint32_t kCancelId = VQFrameCommands::kCancelOperation, kZoomPaneId = VQFrameCommands::kZoomPane,
                              kZoomSliderId = VQFrameCommands::kZoomSlider;
    // Panes that are no commands.
    static constexpr uint32_t kActPaneId = 15102, kScenePaneId = 15100, kEndPaneId = 32780;
    static constexpr int32_t kZoomMinimum = 5, kZoomMaximum = 100;
    static constexpr int32_t kSliderWidth = 100;
    // Text is measured at this many pixels a character (the status bar's font), panes
    // get a margin each side, and none is narrower than kMinimumPaneWidth.
    static constexpr int32_t kCharacterWidth = 7, kPaneMargin = 6, kMinimumPaneWidth = 20;
    static constexpr int32_t kSeparatorWidth = 5, kButtonWidth = 64;

    VQStatusBar();

    void ShowCancelButton(bool show);
    // The zoom pane and slider, the act pane and the scene pane together.
    void ShowStageStatusPanes(bool show);
    void SetCurrentSceneText(uint32_t sceneNumber, const std::string& name);
    void SetCurrentActText(const std::string& name);
    // The slider's position, kept within its range; the value it now has.
    int32_t SetZoom(int32_t position);
    // The zoom pane's text ("100%"); false when it had it already. The pane keeps its
    // width, so that the elements beside it stay where they are.
    bool SetZoomText(const std::string& text);
    // A text across the whole bar in place of the elements (the status-bar text of a
    // highlighted menu item); an empty text brings the elements back.
    void SetInformation(const std::string& text) { m_information = text; }
    const std::string& GetInformation() const { return m_information; }

    // Places the visible elements on a bar of width x height pixels.
    void Layout(int32_t width, int32_t height);
    // The room between the left and the right elements.
    VQRect GetFreeRect() const { return m_free; }
    int32_t GetFreeWidth() const { return m_free.right - m_free.left; }

    const std::vector<VQStatusElement>& GetElements() const { return m_elements; }
    const VQStatusElement* Find(uint32_t id) const;
    // The element under a point of the bar (visible ones only), or null.
    const VQStatusElement* HitTest(int32_t x, int32_t y) const;

private:
    VQStatusElement* FindElement(uint32_t id);
    int32_t WidthOf(const VQStatusElement& element) const;

    std::vector<VQStatusElement> m_elements;
    VQRect m_free;
    int32_t m_width = 0, m_height = 0;
    std::string m_information;
};
