// The frame's state as the window tests read it: written to the probe's state file (when
// the tests name one) whenever something they look at changes.
#include <sstream>

#include "studio/shell/window/VQStudioApplication.h"

namespace {

const char* FrameName(VQWorkspaceFrame frame) {
    switch (frame) {
        case VQWorkspaceFrame::startPage: return "startPage";
        case VQWorkspaceFrame::authoring: return "authoring";
        case VQWorkspaceFrame::webResources: return "webResources";
        case VQWorkspaceFrame::webHelp: return "webHelp";
        default: return "none";
    }
}

}  // namespace

// The preview's pages ("shown-first count"), then its open previews, one or two pages and
// zoom step, and whether the ribbon is in its print-preview mode; zeros without a preview.
// Last, where its pages are on the screen (x y width height; none while not shown).
std::string VQStudioApplication::PrintPreviewStateLine() const {
    const VQPrintPreviewState state =
        m_printPreview && m_printPreview->IsOpen() ? m_printPreview->GetState() : VQPrintPreviewState{0, 0};
    int32_t x = 0, y = 0, width = 0, height = 0;
    const bool placed = m_printPreview && m_printPreview->GetPagesPlace(x, y, width, height);
    return std::to_string(state.current) + " " + std::to_string(state.count) + "\nprint-preview-mode " +
           std::to_string(VQPrintPreviewCount::Get()) + " " + (state.twoPages ? "2" : "1") + " " +
           std::to_string(state.zoom) + " " + (m_ribbon && m_ribbon->GetRibbon().IsPrintPreviewMode() ? "1" : "0") +
           "\nprint-preview-place" +
           (placed ? " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                         std::to_string(height)
                   : std::string());
}

void VQStudioApplication::WriteTestState() const {
    if (!m_probe.WritesState()) return;
    const VQRect status = m_view.GetStatusRect();
    const VQRect ribbon = m_view.GetRibbonRect();
    int32_t screenX = 0, screenY = 0;
    if (m_frame) m_frame->GetViewScreenPosition(screenX, screenY);
    std::ostringstream out;
    out << "look " << (m_look ? m_look->GetLookId() : 0) << "\n"
        << "stainless " << (m_lookState.stainless ? 1 : 0) << "\n"
        << "workspace " << m_workspaces.GetIndex() << "\n"
        << "frame " << FrameName(m_workspaces.GetActiveFrame()) << "\n"
        << "view " << m_view.GetSurface().Width() << " " << m_view.GetSurface().Height() << "\n"
        << "ribbon " << ribbon.top << " " << ribbon.bottom << "\n"
        << "status " << status.top << " " << status.bottom << "\n"
        << "statusfree " << m_statusBar.GetFreeRect().left << " " << m_statusBar.GetFreeRect().right << "\n"
        << "cancel " << (m_statusBar.Find(VQStatusBar::kCancelId)->visible ? 1 : 0) << "\n"
        << "stagepanes " << (m_statusBar.Find(VQStatusBar::kZoomPaneId)->visible ? 1 : 0) << "\n"
        << "zoom-pane " << m_statusBar.Find(VQStatusBar::kZoomPaneId)->text << "\n"
        << "scene-pane " << m_statusBar.Find(VQStatusBar::kScenePaneId)->text << "\n"
        << "act-pane " << m_statusBar.Find(VQStatusBar::kActPaneId)->text << "\n"
        << "document " << (m_document && m_document->IsOpen() ? m_document->GetTitle() : std::string("none")) << "\n"
        << "title " << FrameTitle() << "\n"
        << "place " << screenX << " " << screenY << "\n"
        << "pointer " << m_lastPointer.count << " " << char(m_lastPointer.kind) << " " << m_lastPointer.screenX << " "
        << m_lastPointer.screenY << "\n"
        << "themes " << m_themes.GetRecords().size() << "\n"
        << "splash " << (m_splash ? (m_splashShown ? "shown" : "waiting") : "none") << "\n"
        << "status-info " << m_statusBar.GetInformation() << "\n"
        << "command " << m_lastCommand << "\n"
        << "commands " << m_commandCount << "\n"
        << "recent " << m_startPage.GetEntries().size() << "\n"
        << "preview " << (m_preview ? m_preview->GetPlayingEntry() : -1) << "\n"
        << "print-preview " << PrintPreviewStateLine() << "\n"
        << "tutorials-notices " << m_tutorialsNoticesShown << "\n";
    // The program's tickers that run: none once it sits idle.
    out << "tickers " << VQToolkitTicker::CountRunning() << "\n";
    {
        // The zoom slider in the view (x y width height) and its position.
        const VQRect slider = m_view.GetStatusElementRect(VQStatusBar::kZoomSliderId);
        out << "zoom-slider " << slider.left << " " << slider.top << " " << slider.right - slider.left << " "
            << slider.bottom - slider.top << " " << m_statusBar.Find(VQStatusBar::kZoomSliderId)->position << "\n";
    }
    // Each start-page entry: its place on the page, whether it opens, and its path.
    const VQStartPageLayout page(m_view.GetClientRect().right - m_view.GetClientRect().left,
                                 m_view.GetClientRect().bottom - m_view.GetClientRect().top,
                                 int32_t(m_startPage.GetEntries().size()));
    for (size_t i = 0; i < m_startPage.GetEntries().size(); ++i) {
        const VQRecentFileEntry& entry = m_startPage.GetEntries()[i];
        const VQLayoutRect& button = page.GetButtons()[i];
        out << "recent-entry " << button.x << " " << button.y + m_view.GetClientRect().top << " " << button.width
            << " " << button.height << " " << (entry.CanOpen() ? "ok" : "error") << " " << entry.path << "\n";
        if (entry.theme)
            out << "recent-theme-" << i << " " << entry.theme->name.ToUtf8() << "|"
                << entry.theme->designerName.ToUtf8() << "|" << entry.themeVersionText << "\n";
    }
    out << "new-button " << page.GetNewButton().x << " " << page.GetNewButton().y + m_view.GetClientRect().top << "\n"
        << "start-page " << m_startPage.GetKind().title << "|" << m_startPage.GetKind().newLabel << "|"
        << m_startPage.GetKind().openLabel << "\n"
        << "workspace-title " << m_title.GetTitle() << "\n";
    if (m_web) m_web->WriteState(out);
    else out << "terms-asked 0\n";
    if (m_sharing)
        out << "sharing " << (m_sharing->IsActive() ? 1 : 0) << " " << (m_sharing->IsUploading() ? 1 : 0) << " "
            << m_sharing->GetLastPercent() << "\n";
    if (m_ribbon) m_ribbon->WriteState(out);
    WriteUndoListState(out);
    // 1 once the view has its lasting size and the document's frame (when there is one)
    // has laid its panes out for it: places read before then may still move. A settle
    // the frame's wait forced is not lasting until the window manager's size came.
    const bool sizeFinal = m_frame && m_frame->IsViewSizeFinal();
    out << "layout-final " << (m_layoutSettled && sizeFinal && (!m_themeFrame || m_themeFrame->IsLayoutFinal()) ? 1 : 0)
        << "\n";
    if (m_themeFrame) m_themeFrame->WriteState(out);
    if (m_addOn) m_addOn->WriteTestState(out);
    if (VQStudioStagePane* pane = GetStagePane()) {
        // The pane's place in the view (the docking frame moves it with its panes).
        int32_t paneX = 0, paneY = 0;
        m_stage->GetScreenPosition(paneX, paneY);
        out << "stage-place " << paneX - screenX << " " << paneY - screenY << "\n";
        pane->WriteState(out);
        WriteStageTextState(out);
        WriteStageSettingsState(out);
    }
    if (VQStudioStagePane* timeline = GetTimelinePane()) {
        int32_t paneX = 0, paneY = 0;
        m_timeline->GetScreenPosition(paneX, paneY);
        out << "timeline-place " << paneX - screenX << " " << paneY - screenY << "\n";
        timeline->WriteState(out);
    }
    m_probe.WriteState(out.str());
}
