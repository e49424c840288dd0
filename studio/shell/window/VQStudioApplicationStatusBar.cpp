// The main frame's status bar: the toolkit's controls over the drawn bar, the menu
// prompts, the zoom and the progress the document reports.
#include <algorithm>
#include <utility>

#include "studio/shell/app/VQStudioStrings.h"
#include "studio/shell/window/VQStudioApplication.h"

// The progress object decides whether it needs a timer, and the ticker follows its answer. The
// ticker is built on the first call that needs one and kept, so later calls only start or stop it.
void VQStudioApplication::ShowProgress(bool show, bool infinite) {
    m_progress.Show(show, infinite, m_view.GetStatusFreeWidth());
    if (m_progress.IsTimerRunning()) {
        if (!m_progressTicker) m_progressTicker = std::make_unique<VQToolkitTicker>([this] {
            m_progress.OnTimer();
            // The whole view is redrawn on a tick, but only the progress rectangle is repainted on
            // the screen.
            const VQRect bar = m_view.GetProgressRect();
            m_view.Draw();
            if (m_frame) m_frame->RepaintView(bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
        });
        m_progressTicker->Start(VQStatusProgress::kTimerPeriodMs);
    } else if (m_progressTicker) {
        m_progressTicker->Stop();
    }
    // The progress text pane is in the control list only while progress shows, so showing or
    // hiding it needs a new list.
    UpdateStatusControls();
    Redraw();
}

// A null text means that only the value moved: the view is redrawn and the controls stay as they
// are. An empty string still counts as a text and rebuilds them.
void VQStudioApplication::SetProgress(int32_t value, const std::string* text) {
    m_progress.SetProgress(value, text);
    if (text) UpdateStatusControls();
    Redraw();
}

// An id other than the zoom slider's is run as a plain command, and its value is dropped.
void VQStudioApplication::OnStatusControl(uint32_t id, int32_t value) {
    if (id != VQStatusBar::kZoomSliderId) {
        OnCommand(id);
        return;
    }
    m_statusBar.SetZoom(value);
    // The slider zooms the stage, or scales the act map while that shows.
    if (VQStudioStagePane* stage = IsStageShown() ? GetStagePane() : nullptr) {
        // The stage may settle on another position than the one asked for. If the slider says 50
        // and the stage then answers 48, FollowZoomSlider puts 48 into the bar.
        stage->OnZoomSlider(value);
        FollowZoomSlider();
    }
}

// Values go one way here, from the stage to the bar, so the call can't loop back into
// OnStatusControl's zooming. Without a stage the slider keeps its position and the zoom text is
// emptied. When neither differs, the controls and the state file are left alone.
void VQStudioApplication::FollowZoomSlider() {
    const VQStudioStagePane* stage = GetStagePane();
    const std::optional<int32_t> position = stage ? stage->GetZoomSliderPosition() : std::nullopt;
    const VQStatusElement* slider = m_statusBar.Find(VQStatusBar::kZoomSliderId);
    bool changed = false;
    if (position && slider && slider->position != *position) {
        m_statusBar.SetZoom(*position);
        changed = true;
    }
    // The pane beside the slider says the zoom in percent (the act map's scale while it shows).
    if (m_statusBar.SetZoomText(stage ? stage->GetZoomPaneText() : std::string())) changed = true;
    if (!changed) return;
    UpdateStatusControls();
    WriteTestState();
}

// The bar holds the new text at once, while the controls show it after the posted update.
void VQStudioApplication::SetCurrentSceneText(uint32_t number, const std::string& name) {
    m_statusBar.SetCurrentSceneText(number, name);
    PostStatusPanesUpdate(false);
}

void VQStudioApplication::SetCurrentActText(const std::string& name) {
    m_statusBar.SetCurrentActText(name);
    PostStatusPanesUpdate(false);
}

void VQStudioApplication::ResetStageZoom() { PostStatusPanesUpdate(true); }

// Requests made before the loop runs share one update. A scene text, a zoom reset and an act text
// in a row post a single callback, and the reset survives because the flag is only ever added to
// until that callback takes it.
void VQStudioApplication::PostStatusPanesUpdate(bool resetZoom) {
    m_stageZoomResetPending = m_stageZoomResetPending || resetZoom;
    if (m_statusPanesPosted) return;
    m_statusPanesPosted = true;
    VQToolkitCallAfter([this] {
        // Cleared before the work, so that a request made during the update posts a new one and
        // isn't lost.
        m_statusPanesPosted = false;
        const bool reset = std::exchange(m_stageZoomResetPending, false);
        if (m_closing) return;
        // The reset comes before FollowZoomSlider, which then reads the position the stage has
        // after it.
        if (VQStudioStagePane* stage = reset ? GetStagePane() : nullptr) stage->ResetZoom();
        FollowZoomSlider();
        // FollowZoomSlider refreshes the controls only when the zoom changed; new scene and act
        // texts need this call.
        UpdateStatusControls();
        WriteTestState();
    });
}

// Command 0 gives an empty text, which uncovers the bar's elements again.
void VQStudioApplication::OnMenuHighlight(uint32_t command) {
    const std::string text = command ? VQPromptStatusText(VQLoadCommandPrompt(command)) : std::string();
    if (text == m_statusBar.GetInformation()) return;
    m_statusBar.SetInformation(text);
    UpdateStatusControls();
    WriteTestState();
}

// Builds the list anew from the bar, the view's rectangles and the progress, and hands it over in
// one call. Hidden elements stay in it marked as not visible; separators are left out.
void VQStudioApplication::UpdateStatusControls() {
    if (!m_statusControls) return;
    const uint32_t textRgb = m_look ? m_look->GetStatusTextColor() : 0;
    std::vector<VQToolkitStatusControl> controls;
    // A highlighted menu item's text covers the bar; the elements wait under it.
    const std::string& information = m_statusBar.GetInformation();
    {
        const VQRect status = m_view.GetStatusRect();
        VQToolkitStatusControl text;
        text.id = VQStatusBar::kStatusBarId;
        text.text = information;
        text.textRgb = textRgb;
        text.x = status.left + VQStatusBar::kPaneMargin;
        text.y = status.top + 4;
        text.width = std::max(0, status.right - status.left - 2 * VQStatusBar::kPaneMargin);
        // For a bar from 700 to 722 the text starts at 704 and is 17 high, which leaves one pixel
        // free at the bottom.
        text.height = std::max(0, status.bottom - text.y - 1);
        text.visible = !information.empty() && text.width > 0 && text.height > 0;
        controls.push_back(text);
    }
    for (const VQStatusElement& element : m_statusBar.GetElements()) {
        if (element.kind == VQStatusElement::Kind::separator) continue;
        VQToolkitStatusControl control;
        control.id = element.id;
        control.kind = element.kind == VQStatusElement::Kind::button   ? VQToolkitStatusControl::Kind::button
                       : element.kind == VQStatusElement::Kind::slider ? VQToolkitStatusControl::Kind::slider
                                                                       : VQToolkitStatusControl::Kind::text;
        control.text = element.text;
        control.textRgb = textRgb;
        const VQRect rect = m_view.GetStatusElementRect(element.id);
        // A hidden element, or one without a rectangle, gets no place here, so its visibility
        // below rests on the size the control starts with.
        if (element.visible && !rect.IsEmpty()) {
            // Panes keep their margin; the text sits in the middle of the bar's height.
            const int32_t inset = element.kind == VQStatusElement::Kind::pane ? VQStatusBar::kPaneMargin : 0;
            control.x = rect.left + inset;
            control.width = std::max(0, rect.right - rect.left - 2 * inset);
            control.y = rect.top + (element.kind == VQStatusElement::Kind::pane ? 4 : 1);
            // In a bar from 700 to 722 a pane runs from 704 and is 17 high; a button or slider
            // runs from 701 and is 20 high.
            control.height = std::max(0, rect.bottom - control.y - 1);
        }
        control.visible = control.width > 0 && control.height > 0 && information.empty();
        // While a web frame is active the zoom has nothing to zoom: off, the pane empty.
        if (ActiveWebFrame() && (element.id == VQStatusBar::kZoomSliderId || element.id == VQStatusBar::kZoomPaneId)) {
            control.enabled = false;
            if (element.id == VQStatusBar::kZoomPaneId) control.text.clear();
        }
        control.minimum = element.minimum;
        control.maximum = element.maximum;
        control.position = element.position;
        controls.push_back(control);
    }
    // The progress text pane, right of the bar.
    if (m_progress.IsShown() && information.empty()) {
        const VQRect bar = m_view.GetProgressRect();
        const VQRect free = m_view.GetStatusElementRect(VQStatusBar::kEndPaneId);
        VQToolkitStatusControl text;
        text.id = VQStatusProgress::kTextPaneId;
        text.text = m_progress.GetText();
        text.textRgb = textRgb;
        text.x = bar.right + VQStatusBar::kPaneMargin;
        text.y = bar.top + 3;
        text.height = bar.bottom - text.y;
        // The text ends where the end pane starts, or at the bar's right edge when that pane has
        // no rectangle.
        const int32_t right = free.IsEmpty() ? m_view.GetStatusRect().right : free.left;
        text.width = std::max(0, right - text.x);
        controls.push_back(text);
    }
    m_statusControls->Set(controls);
}
