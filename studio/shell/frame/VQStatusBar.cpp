/*
 * Holds the status bar's elements in one list and computes their rectangles. A change of
 * visibility or of the act or scene text runs Layout again with the last size, while zoom changes
 * skip it because those two elements have fixed widths. Layout serves the right-hand side first
 * and gives the left-hand side what remains. HitTest and the free room read its results, so the
 * bar needs a Layout call before they mean anything.
 */
#include "studio/shell/frame/VQStatusBar.h"

#include <algorithm>

#include "studio/shell/frame/VQFrameTexts.h"

namespace {

using StatusKind = VQStatusElement::Kind;

VQStatusElement StatusElement(uint32_t id, StatusKind kind, std::string text, std::string label, bool extended,
                              int32_t width = 0) {
    VQStatusElement element;
    element.id = id;
    element.kind = kind;
    element.text = std::move(text);
    element.label = std::move(label);
    element.extended = extended;
    element.width = width;
    return element;
}

}  // namespace

// The order of the additions is the order on the bar within each side. The setters use
// FindElement's result without a null check, so the elements they look up must stay in the list.
VQStatusBar::VQStatusBar() {
    // The extended (right-hand) elements first, as the frame adds them.
    m_elements.push_back(StatusElement(kCancelId, StatusKind::button, "Cancel", "Cancel", true, kButtonWidth));
    // The zoom pane is as wide as ten characters, whatever it shows.
    m_elements.push_back(StatusElement(kZoomPaneId, StatusKind::pane, std::string(10, ' '), "Zoom", true,
                                       10 * kCharacterWidth + 2 * kPaneMargin));
    VQStatusElement slider = StatusElement(kZoomSliderId, StatusKind::slider, "", "Zoom Slider", true, kSliderWidth);
    slider.minimum = kZoomMinimum;
    slider.maximum = kZoomMaximum;
    slider.position = kZoomMaximum;
    m_elements.push_back(slider);
    // The left-hand elements.
    m_elements.push_back(StatusElement(kActPaneId, StatusKind::pane, "", "Current Presentation Act", false));
    m_elements.push_back(StatusElement(0, StatusKind::separator, "", "", false, kSeparatorWidth));
    m_elements.push_back(StatusElement(kScenePaneId, StatusKind::pane, "", "Current Scene", false));
    m_elements.push_back(StatusElement(0, StatusKind::separator, "", "", false, kSeparatorWidth));
    // With no text and no fixed width this pane gets the minimum of 20 pixels, and as the last
    // extended element it takes the right edge.
    m_elements.push_back(StatusElement(kEndPaneId, StatusKind::pane, "", "", true));
    FindElement(kCancelId)->visible = false;
    FindElement(kZoomSliderId)->visible = false;
}

// Separators share id 0, so 0 answers null rather than the first of them.
VQStatusElement* VQStatusBar::FindElement(uint32_t id) {
    for (VQStatusElement& element : m_elements)
        if (element.id == id && id != 0) return &element;
    return nullptr;
}

const VQStatusElement* VQStatusBar::Find(uint32_t id) const {
    // The cast is sound because FindElement changes nothing itself; the result is const again for
    // the caller.
    return const_cast<VQStatusBar*>(this)->FindElement(id);
}

void VQStatusBar::ShowCancelButton(bool show) {
    FindElement(kCancelId)->visible = show;
    Layout(m_width, m_height);
}

void VQStatusBar::ShowStageStatusPanes(bool show) {
    // The separators are not in this list and keep their places when the panes hide.
    for (uint32_t id : {kZoomPaneId, kZoomSliderId, kActPaneId, kScenePaneId}) FindElement(id)->visible = show;
    Layout(m_width, m_height);
}

void VQStatusBar::SetCurrentSceneText(uint32_t sceneNumber, const std::string& name) {
    FindElement(kScenePaneId)->text = VQSceneStatusText(sceneNumber, name);
    Layout(m_width, m_height);
}

void VQStatusBar::SetCurrentActText(const std::string& name) {
    FindElement(kActPaneId)->text = VQActStatusText(name);
    Layout(m_width, m_height);
}

int32_t VQStatusBar::SetZoom(int32_t position) {
    VQStatusElement* slider = FindElement(kZoomSliderId);
    // With the range 5 to 100, a position of 3 becomes 5 and 250 becomes 100.
    slider->position = std::clamp(position, slider->minimum, slider->maximum);
    return slider->position;
}

bool VQStatusBar::SetZoomText(const std::string& text) {
    VQStatusElement* pane = FindElement(kZoomPaneId);
    if (pane->text == text) return false;
    pane->text = text;
    return true;
}

int32_t VQStatusBar::WidthOf(const VQStatusElement& element) const {
    if (element.width > 0) return element.width;
    // Counts bytes, at most 200, so a long name cannot overflow the product: "Act: Intro" has 10,
    // which gives 70 + 12 = 82 pixels.
    const int32_t text = int32_t(std::min<size_t>(element.text.size(), 200)) * kCharacterWidth;
    return std::max(kMinimumPaneWidth, text + 2 * kPaneMargin);
}

// On a new bar 500 pixels wide the end pane takes 480 to 500 and the zoom pane 398 to 480. The
// empty act pane, separator, empty scene pane and separator then fill 0 to 50, which leaves 50 to
// 398 free.
void VQStatusBar::Layout(int32_t width, int32_t height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    // The right-hand elements keep their order from the right edge inwards.
    int32_t right = m_width;
    // Walks backwards because the last extended element lies outermost.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if (!it->extended) continue;
        // Cleared before the visibility test, so a hidden element doesn't keep its old place.
        it->rect = VQRect();
        if (!it->visible) continue;
        const int32_t left = std::max(0, right - WidthOf(*it));
        it->rect = VQRect(left, 0, right, m_height);
        right = left;
    }
    int32_t left = 0;
    for (VQStatusElement& element : m_elements) {
        if (element.extended) continue;
        element.rect = VQRect();
        if (!element.visible) continue;
        // Left-hand elements are cut off where the right-hand ones begin; one with no room left
        // gets zero width, which HitTest passes over.
        const int32_t end = std::min(right, left + WidthOf(element));
        element.rect = VQRect(left, 0, end, m_height);
        left = end;
    }
    m_free = VQRect(left, 0, std::max(left, right), m_height);
}

const VQStatusElement* VQStatusBar::HitTest(int32_t x, int32_t y) const {
    // Right and bottom edges are exclusive, so a point on a shared edge belongs to the element on
    // its right.
    for (const VQStatusElement& element : m_elements)
        if (element.visible && element.rect.right > element.rect.left && x >= element.rect.left &&
            x < element.rect.right && y >= element.rect.top && y < element.rect.bottom)
            return &element;
    return nullptr;
}
