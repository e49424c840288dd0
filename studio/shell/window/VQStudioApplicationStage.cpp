// The open document's stage editor in the stage page of the document's frame: made by
// the document slot once the frame is there, gone before the document closes or the
// frame goes; its commands run through the command table.
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/commands/VQCommandTable.h"
#include "studio/shell/commands/VQStageCommandBinding.h"
#include "studio/shell/window/VQStudioApplication.h"

void VQStudioApplication::AttachStage() {
    if (m_stage || !m_themeFrame || !m_frame || !m_document || !m_document->IsOpen()) return;
    VQAppThemeView& view = m_themeFrame->GetView();
    auto host = std::make_unique<VQStudioStagePageHost>(view.GetPageWindow(VQAppThemeView::kStagePage), *m_frame,
                                                        m_version.PlayerVersionText(), [this] {
                                                            if (m_ribbon) m_ribbon->WakeCaption();
                                                            if (VQStudioStagePane* timeline = GetTimelinePane())
                                                                timeline->OnDocumentChanged();
                                                            UpdateTitle();
                                                            FillDisplayAspectCombo();
                                                            FollowZoomSlider();
                                                            FollowRibbonControls();
                                                            WriteTestState();
                                                        });
    host->SetCategoryHandler([this](int32_t id, bool show) {
        if (m_ribbon) m_ribbon->ShowContextCategory(id, show);
    });
    host->SetThemeCategories([this] { return GetRibbonThemeCategories(); });
    std::unique_ptr<VQStudioStagePane> pane = m_document->MakeStagePane(*host);
    // A slot without a stage leaves the page its own picture.
    if (!pane) return;
    host->Attach(std::move(pane));
    ConnectStageText(*host);
    m_stage = host.get();
    view.SetPageContent(VQAppThemeView::kStagePage, std::move(host));
    ShowStageBackground();
    FillDisplayAspectCombo();
    FollowZoomSlider();
    AttachTimeline();
    AttachPanes();
}

void VQStudioApplication::AttachTimeline() {
    auto host = std::make_unique<VQStudioStagePageHost>(m_themeFrame->GetPaneWindow(VQAppThemeFrame::Pane::timeline),
                                                        *m_frame, std::string(), [this] {
                                                            // The timeline's edits show on the stage.
                                                            if (VQStudioStagePane* stage = GetStagePane())
                                                                stage->OnDocumentChanged();
                                                            FollowRibbonControls();
                                                            UpdateTitle();
                                                            WriteTestState();
                                                        });
    std::unique_ptr<VQStudioStagePane> pane = m_document->MakeTimelinePane(*host);
    if (!pane) return;
    // The rows the tests read follow the pane's size at once.
    host->SetLayoutHandler([this] { WriteTestState(); });
    host->Attach(std::move(pane));
    m_timeline = host.get();
    m_themeFrame->SetPaneContent(VQAppThemeFrame::Pane::timeline, std::move(host));
}

void VQStudioApplication::DetachStage() {
    LeavePublishSteps();
    DetachPublishPreview();
    DetachPanes();
    if (!m_stage) return;
    m_stage = nullptr;
    if (m_timeline && m_themeFrame) m_themeFrame->SetPaneContent(VQAppThemeFrame::Pane::timeline, nullptr);
    m_timeline = nullptr;
    if (m_themeFrame) m_themeFrame->GetView().SetPageContent(VQAppThemeView::kStagePage, nullptr);
}

void VQStudioApplication::CloseThemeFrame() {
    DetachStage();
    if (m_themeFrame && m_addOn) m_addOn->OnThemeFrameClosing();
    m_sharingPage = nullptr;  // the frame's page holds it
    m_themeFrame.reset();
}

bool VQStudioApplication::IsStageShown() const {
    return m_stage && m_themeFrame && m_themeFrame->IsShown() &&
           m_themeFrame->GetView().GetPage() == VQAppThemeView::kStagePage;
}

void VQStudioApplication::ShowStageBackground() {
    if (VQStudioStagePane* pane = GetStagePane(); pane && m_look) pane->SetBackground(m_look->GetBackgroundColor());
}

void VQStudioApplication::BindStageCommands() {
    BindStageTextCommands();
    VQStageCommandBinding::Bind(m_dispatcher, [this] { return IsStageShown() ? GetStagePane() : nullptr; });
}

std::optional<VQCommandState> VQStudioApplication::GetStageState(uint32_t id) const {
    return VQStageCommandBinding::StateOf(IsStageShown() ? GetStagePane() : nullptr, id);
}

std::optional<bool> VQStudioApplication::ChangeOperatingMode(int32_t mode) {
    VQStudioStagePane* pane = GetStagePane();
    if (!pane) return std::nullopt;
    return pane->SetOperatingMode(mode);
}

// The document's renderer took new assets (an import): the stage shows them.
void VQStudioApplication::RefreshDocumentStage() {
    if (VQStudioStagePane* stage = GetStagePane()) stage->OnDocumentChanged();
}

// An import begins: the stage's "Stop Presentation Playback", when it is playing.
void VQStudioApplication::StopDocumentPlayback() {
    VQStudioStagePane* stage = GetStagePane();
    if (!stage) return;
    const std::optional<std::pair<bool, bool>> state = stage->GetCommandState(VQPlaybackCommands::kStopPlayback);
    if (state && state->first) stage->RunCommand(VQPlaybackCommands::kStopPlayback);
}

// An action's length changed: the timeline lays its rows out again once the change is
// complete (the rest of a replay, the rest of the edit's step), once for all the changes
// of a step.
void VQStudioApplication::RefreshDocumentTimeline() {
    if (m_timelineRefreshPosted || !GetTimelinePane()) return;
    m_timelineRefreshPosted = true;
    VQToolkitCallAfter([this] {
        m_timelineRefreshPosted = false;
        if (m_closing) return;
        if (VQStudioStagePane* timeline = GetTimelinePane()) timeline->OnDocumentChanged();
        WriteTestState();
    });
}
