#include "studio/shell/panewindows/VQAppSceneStripWindow.h"

#include "foundation/image/VQMemoryDIB.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationPoint.h"
#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/panes/VQPaneStrings.h"
#include "studio/shell/panes/VQThumbnailPainter.h"
#include "studio/shell/panewindows/VQPaneWindowSupport.h"

namespace {
constexpr int32_t kControlId = 1;
constexpr int32_t kCaptionHeight = 25;
constexpr uint32_t kFace = VQThumbnailColours::kFace;
constexpr uint32_t kCaptionFace = 0xDCDCDC;
constexpr uint32_t kActFace = 0xC0A0A0;  // the act's own point: RGB(192, 160, 160)
constexpr uint32_t kEmptyPicture = 0xFFFFFF;
constexpr int32_t kFrame = 2;
}  // namespace

VQAppSceneStripWindow::VQAppSceneStripWindow(VQToolkitDialog& window, VQPresentation* presentation,
                                             VQStudioPaneHost& host)
    : m_own(VQMakePaneOwnWindow(window)), m_window(*m_own), m_host(host), m_strip(this) {
    int32_t width = 0, height = 0;
    m_window.GetClientSize(width, height);
    m_control = m_window.AddPixels(kControlId, {0, 0, width, height}, *this);
    m_layout.Resize(width, height);
    m_strip.SetPresentation(presentation);
}

VQAppSceneStripWindow::~VQAppSceneStripWindow() {
    m_closing = true;
    m_strip.SetPresentation(nullptr);
}

void VQAppSceneStripWindow::OnSlotSize(int32_t width, int32_t height) {
    m_own->SetPaneRect({0, 0, width, height});
    m_window.SetRect(kControlId, {0, 0, width, height});
    m_layout.Resize(width, height);
    m_layout.Layout(m_strip.GetSceneCount());
    m_layout.ScrollIntoView(m_strip.GetCurrentIndex());
    Redraw();
}

void VQAppSceneStripWindow::ScenesChanged() {
    const VQPresentation* presentation = m_strip.GetPresentation();
    if (presentation) m_layout.SetAspect(presentation->GetAspect().GetWidth(), presentation->GetAspect().GetHeight());
    m_layout.Layout(m_strip.GetSceneCount());
    m_layout.ScrollIntoView(m_strip.GetCurrentIndex());
    Redraw();
}

void VQAppSceneStripWindow::CurrentChanged() {
    m_layout.ScrollIntoView(m_strip.GetCurrentIndex());
    Redraw();
}

void VQAppSceneStripWindow::Redraw() {
    UpdateTexts();
    if (m_control) m_control->RepaintAll();
    if (!m_closing) m_host.PaneChanged();
}

// The scenes' names under their pictures, or the strip's empty text.
void VQAppSceneStripWindow::UpdateTexts() {
    if (!m_control) return;
    std::vector<VQToolkitOverlayText> texts;
    int32_t width = 0, height = 0;
    m_control->GetSize(width, height);
    if (!m_strip.GetPresentation()) {
        texts.push_back(VQCentredPaneText(*m_control, VQPaneString(VQPaneText::kNoPresentation).ToUtf8()));
    }
    for (int32_t index = 0; index < m_layout.GetCount(); ++index) {
        const VQPaneRect item = m_layout.ItemRect(index);
        if (item.x >= width || item.y >= height || item.x + item.width <= 0 || item.y + item.height <= 0) continue;
        const VQPresentationPoint* scene = m_strip.GetScene(index);
        if (!scene) continue;
        int32_t textWidth = 0, textHeight = 0;
        const std::string name = scene->GetName().ToUtf8();
        m_control->MeasureText(name, textWidth, textHeight);
        texts.push_back({name, item.x + 4, item.y + item.height - kCaptionHeight + (kCaptionHeight - textHeight) / 2,
                         0x000000, index == m_strip.GetCurrentIndex()});
    }
    m_control->SetOverlayTexts(std::move(texts));
}

void VQAppSceneStripWindow::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                       size_t stride) {
    const VQPaneTarget target{x, y, width, height, rgb, stride};
    VQFillPanePixels(target, x, y, width, height, kFace);
    const int32_t current = m_strip.GetCurrentIndex();
    const VQPresentationLayout* act = m_strip.GetLayout();
    for (int32_t index = 0; index < m_layout.GetCount(); ++index) {
        const VQPaneRect item = m_layout.ItemRect(index);
        if (item.x >= x + width || item.y >= y + height || item.x + item.width <= x || item.y + item.height <= y)
            continue;
        if (index == current)
            VQFillPanePixels(target, item.x - kFrame, item.y - kFrame, item.width + 2 * kFrame,
                             item.height + 2 * kFrame, VQThumbnailColours::kSelected);
        const int32_t pictureHeight = item.height - kCaptionHeight;
        VQFillPanePixels(target, item.x, item.y, item.width, pictureHeight, kEmptyPicture);
        VQFillPanePixels(target, item.x, item.y + pictureHeight, item.width, kCaptionHeight,
                         index == 0 ? kActFace : kCaptionFace);
        const VQPresentationPoint* scene = m_strip.GetScene(index);
        if (const VQMemoryDIB* picture = act && scene ? act->GetPointPreview(scene) : nullptr)
            VQPaintFittedPicture(*picture, item.x, item.y, item.width, pictureHeight, x, y, width, height, rgb, stride,
                                 255);
    }
}

int32_t VQAppSceneStripWindow::HitTest(int32_t x, int32_t y) const {
    for (int32_t index = 0; index < m_layout.GetCount(); ++index)
        if (m_layout.ItemRect(index).Contains(x, y)) return index;
    return -1;
}

void VQAppSceneStripWindow::OnMouse(int32_t x, int32_t y, int event, bool /*leftDown*/) {
    if (event != 4) return;
    const int32_t index = HitTest(x, y);
    VQPresentationLayout* act = m_strip.GetLayout();
    VQPresentationPoint* scene = m_strip.GetScene(index);
    if (act && scene && !m_strip.IsPlaying()) m_host.GoToScene(act, scene);
}

void VQAppSceneStripWindow::OnWheel(int32_t /*x*/, int32_t /*y*/, int32_t lines) {
    const VQPaneSize pitch = m_layout.GetPitch();
    const int32_t step = m_layout.IsHorizontal() ? pitch.width : pitch.height;
    if (m_layout.Scroll().ScrollTo(m_layout.Scroll().GetPosition() - lines * step) != 0) Redraw();
}

void VQAppSceneStripWindow::OnContextMenu(int32_t x, int32_t y) {
    const int32_t index = HitTest(x, y);
    if (!m_control || !m_strip.GetScene(index)) return;
    // The scene's timing, as its toolbar offers it.
    static constexpr VQSceneStrip::Timing kTimings[] = {VQSceneStrip::Timing::kAutoPlay, VQSceneStrip::Timing::kStop,
                                                        VQSceneStrip::Timing::kPause};
    static constexpr const char* kLabels[] = {"Auto-Play Timing", "Stop Timing", "Pause Timing"};
    std::vector<std::string> labels;
    std::vector<VQSceneStrip::Timing> offered;
    for (size_t i = 0; i < std::size(kTimings); ++i) {
        const VQSceneStrip::CommandState state = m_strip.GetTimingState(index, kTimings[i]);
        if (!state.enabled) continue;
        labels.push_back(std::string(state.checked ? "\u2713 " : "") + kLabels[i]);
        offered.push_back(kTimings[i]);
    }
    const int chosen = m_control->ShowPopupMenu(x, y, labels);
    if (chosen >= 0 && m_strip.SetTiming(index, offered[size_t(chosen)]))
        if (!m_closing) m_host.PaneChanged();
}

std::string VQAppSceneStripWindow::TooltipAt(int32_t x, int32_t y) {
    const VQPresentationPoint* scene = m_strip.GetScene(HitTest(x, y));
    return scene ? scene->GetName().ToUtf8() : std::string();
}

void VQAppSceneStripWindow::WriteState(std::ostream& out) const {
    int32_t left = 0, top = 0;
    if (m_control) m_control->GetScreenPosition(left, top);
    out << "scenes-count " << m_strip.GetSceneCount() << "\n";
    out << "scenes-current " << m_strip.GetCurrentIndex() << "\n";
    out << "scenes-horizontal " << (m_layout.IsHorizontal() ? 1 : 0) << "\n";
    // Each scene on the screen: x y width height name.
    for (int32_t index = 0; index < m_layout.GetCount(); ++index) {
        const VQPaneRect item = m_layout.ItemRect(index);
        const VQPresentationPoint* scene = m_strip.GetScene(index);
        out << "scenes-item-" << index << " " << left + item.x << " " << top + item.y << " " << item.width << " "
            << item.height << " " << (scene ? scene->GetName().ToUtf8() : std::string()) << "\n";
    }
}
