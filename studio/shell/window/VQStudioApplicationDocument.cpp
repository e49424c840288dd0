// The open presentation: opening, closing and saving it, files dropped on the frame, and
// the services the document asks of the program (messages, notices, settings, the save
// dialog, the ribbon's theme categories).
#include <cstdio>

#include "platform/files/VQAbsolutePath.h"
#include "platform/files/VQUserFolders.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/app/VQDocumentKinds.h"
#include "studio/shell/app/VQOneTimeNotices.h"
#include "studio/shell/dialogs/VQMessageBoxModel.h"
#include "studio/shell/frame/VQFrameDrop.h"
#include "studio/shell/window/VQAppMessageBox.h"
#include "studio/shell/window/VQAppScenePrintout.h"
#include "studio/shell/window/VQStudioApplication.h"

namespace {

constexpr const char* kDocumentFilter = "Corvantide Studio Files (*.vqcs)|*.vqcs";
// A theme file opens as a new presentation on its theme, so the Open dialog shows both.
constexpr const char* kOpenFilter =
    "Corvantide Files (*.vqcs;*.vqct)|*.vqcs;*.vqct|Corvantide Studio Files (*.vqcs)|*.vqcs|"
    "Corvantide Themes (*.vqct)|*.vqct";
// The one-time notice once a theme was bound from its tile.
constexpr const char* kVideoTutorialsNotice =
    "Your presentation is ready to be edited on its new theme.\r\n\r\nThe video tutorials show, step by step, how "
    "to build a presentation with Corvantide Studio.  Would you like to watch them now?";

}  // namespace

bool VQStudioApplication::OpenDocumentFile(const std::string& named, VQSaveQuestion question) {
    if (!m_document) return false;
    // The document keeps the path it was opened by: whole, so that the recent list and
    // the check below know the file by one name whatever folder it was named from.
    const std::string path = VQAbsoluteFilePath(named);
    if (path.empty()) {
        fprintf(stderr, "%s could not be opened (the current folder cannot be read)\n", named.c_str());
        return false;
    }
    // A document already open is shown, not read again.
    if (m_document->IsOpenAt(path)) {
        SwitchWorkspace(VQWorkspaceIds::kAuthoring);
        return false;
    }
    // The other program's file is named as such, not read as a broken one of this kind.
    if (const std::string foreign = VQForeignDocumentMessage(path, OwnDocumentProgram()); !foreign.empty()) {
        fprintf(stderr, "%s\n", foreign.c_str());
        VQToolkitMessageBox(m_frame.get(), foreign, MessageCaption(), VQToolkitMessageKind::warning);
        return false;
    }
    // The stage goes before its document may.
    DetachStage();
    if (!m_document->Open(path, question)) {
        fprintf(stderr, "%s could not be opened\n", path.c_str());
        SyncThemeFrame();
        return false;
    }
    // A theme file opens as a new presentation on that theme: the theme is chosen, so the
    // presentation is edited at once (its own theme's tile could not be applied again).
    if (VQIsThemeFileName(path)) m_document->SetOperatingMode(11);
    // The sharing was for the document this one replaced.
    if (m_sharing) m_sharing->OnDocumentClosed();
    UpdateTitle();
    RememberRecentDocument();
    SyncThemeFrame();
    SwitchWorkspace(VQWorkspaceIds::kAuthoring);
    WriteTestState();
    return true;
}

void VQStudioApplication::OpenRecentDocument(const VQOpenRequest& request) {
    if (m_document && m_document->IsOpenAt(request.path)) {
        SwitchWorkspace(VQWorkspaceIds::kAuthoring);
        return;
    }
    // Asked here, so that a cancel is no failed open; the answer holds for the open.
    if (m_document && m_document->IsOpen() && !m_document->CanClose()) return;
    if (OpenDocumentFile(request.path, VQSaveQuestion::kAsked)) return;
    m_startPage.OpenFailed(request.path);
    m_recentFiles.Save(m_store, RecentFilesKey());
    m_store.Save();
    Redraw();
}

void VQStudioApplication::NewPresentation() {
    if (!m_document) return;
    if (m_document->IsOpen() && !m_document->CanClose()) return;
    if (m_addOn && m_addOn->NewMakesBlankDocument()) {
        NewBlankDocument();
        return;
    }
    const std::vector<ThemeInfoRecord>& themes = m_themes.GetRecords();
    std::string theme;
    if (themes.size() == 1) {
        theme = themes.front().filePath;
    } else if (themes.empty()) {
        ShowMessage(
            "No theme is installed: a new presentation needs a theme (a .vqct file in " + m_folders.themes + ").",
            VQMessageButtons::kOk, VQMessageIcon::kExclamation);
        return;
    } else if (!ChooseInstalledTheme(theme)) {
        return;
    }
    // A theme file opens as a new presentation on its theme and sample; the changes of the
    // document it replaces were offered above, and that answer holds.
    OpenDocumentFile(theme, VQSaveQuestion::kAsked);
}

void VQStudioApplication::NewBlankDocument() {
    DetachStage();
    if (!m_document->OpenNew(VQSaveQuestion::kAsked)) {
        SyncThemeFrame();
        return;
    }
    if (m_sharing) m_sharing->OnDocumentClosed();
    UpdateTitle();
    SyncThemeFrame();
    SwitchWorkspace(VQWorkspaceIds::kAuthoring);
    WriteTestState();
}

bool VQStudioApplication::ChooseInstalledTheme(std::string& path) {
    const std::vector<ThemeInfoRecord>& themes = m_themes.GetRecords();
    std::vector<std::string> names;
    for (const ThemeInfoRecord& record : themes) {
        std::string name = record.name.IsEmpty() ? record.filePath.substr(record.filePath.find_last_of('/') + 1)
                                                 : record.name.ToUtf8();
        name.append(" ").append(std::to_string(record.versionMajor)).append(".");
        name.append(std::to_string(record.versionMinor));
        names.push_back(name);
    }
    enum : int32_t { kPrompt = 1, kList, kOk, kCancel };
    VQToolkitDialog dialog(m_frame.get(), "New Presentation", 380, 124, true);
    dialog.AddText(kPrompt, "Choose the theme of the new presentation:", {12, 12, 356, 20});
    dialog.AddList(kList, names, {12, 38, 356, 30});
    dialog.AddButton(kOk, "OK", {196, 84, 80, 28}, true);
    dialog.AddButton(kCancel, "Cancel", {288, 84, 80, 28});
    dialog.SetSelection(kList, 0);
    dialog.SetCommandHandler([&dialog](int32_t id, int32_t code) {
        if (code == VQToolkitNotify::kClicked && (id == kOk || id == kCancel)) dialog.EndModal(id == kOk ? 1 : 0);
    });
    if (dialog.ShowModal(0) != 1) return false;
    const int32_t chosen = dialog.GetSelection(kList);
    if (chosen < 0 || size_t(chosen) >= themes.size()) return false;
    path = themes[size_t(chosen)].filePath;
    return true;
}

VQString VQStudioApplication::RecentFilesKey() const {
    VQString key = m_settings->GetProfileKey();
    key += u"\\";
    key += VQRecentFileList::kSectionName;
    return key;
}

void VQStudioApplication::RememberRecentDocument() {
    const std::string path = m_document ? m_document->GetPath() : std::string();
    if (path.empty()) return;  // a new presentation is listed once it is saved
    m_recentFiles.Add(path);
    m_recentFiles.Save(m_store, RecentFilesKey());
    m_store.Save();
    m_startPage.Refresh();
}

void VQStudioApplication::ChooseAndOpenDocument() {
    std::string path;
    const std::string filter = m_addOn ? m_addOn->GetOpenFilter() : std::string();
    if (VQToolkitChooseOpenFile(m_frame.get(), "Open", filter.empty() ? kOpenFilter : filter, path))
        OpenDocumentFile(path);
}

bool VQStudioApplication::SaveDocument(bool chooseName) {
    if (!m_document || !m_document->IsOpen()) return false;
    const bool saved = chooseName ? m_document->SaveAs() : m_document->Save();
    if (saved) {
        UpdateTitle();
        RememberRecentDocument();
    }
    WriteTestState();
    return saved;
}

void VQStudioApplication::ReplayDocumentStep(bool undo) {
    if (!m_document) return;
    const int32_t modeBefore = m_document->IsOpen() ? m_document->GetOperatingMode() : -1;
    const int32_t picked = TakePickedUndoActions(undo);
    if (undo) m_document->Undo(picked);
    else m_document->Redo(picked);
    if (VQStudioStagePane* stage = GetStagePane()) stage->OnDocumentChanged();
    if (VQStudioStagePane* timeline = GetTimelinePane()) timeline->OnDocumentChanged();
    // An undone mode step takes its workspace back with it.
    if (m_themeFrame && m_document->IsOpen() && m_document->GetOperatingMode() != modeBefore)
        m_themeFrame->ApplyEditModeWorkspace(true);
    UpdateTitle();
    WriteTestState();
}

void VQStudioApplication::CloseDocument() {
    if (!m_document || !m_document->IsOpen() || !m_document->CanClose()) return;
    // The preview shows the document's pages: it goes with it.
    m_printPreview.reset();
    DetachStage();
    if (m_sharing) m_sharing->OnDocumentClosed();
    m_document->Close();
    UndoListsChanged();
    // The scene and act panes spoke of the closed document.
    m_statusBar.SetCurrentSceneText(0, std::string());
    m_statusBar.SetCurrentActText(std::string());
    UpdateStatusControls();
    SyncThemeFrame();
    UpdateTitle();
    // The closed document is no longer held open: its entry can open again.
    m_startPage.Refresh();
    if (m_workspaces.GetIndex() == int32_t(VQWorkspaceIds::kAuthoring - VQWorkspaceIds::kFirst))
        SwitchWorkspace(VQWorkspaceIds::kPresentations);
    WriteTestState();
}

void VQStudioApplication::SyncThemeFrame() {
    const bool open = m_document && m_document->IsOpen();
    if (!open || !m_frame || !m_frame->Exists() || !m_editWorkspaces) {
        CloseThemeFrame();
        return;
    }
    const bool authoring = m_workspaces.GetActiveFrame() == VQWorkspaceFrame::authoring;
    if (!m_themeFrame) {
        VQAppThemeFrameHost& host = *this;
        m_themeFrame = std::make_unique<VQAppThemeFrame>(*m_frame, m_view.GetClientRect(), *m_editWorkspaces,
                                                         *m_document, m_themes, m_viewLook, host);
        if (m_addOn) m_addOn->OnThemeFrameMade(*m_themeFrame);
        // Made after the view settled: laid out for it at once.
        if (m_themeFrame->IsLayoutFinal()) m_themeFrame->NoteSettledLayout();
    } else {
        m_themeFrame->Place(m_view.GetClientRect());
        if (authoring) m_themeFrame->OnDocumentChanged();
    }
    AttachStage();
    if (m_themeFrame->IsShown() != authoring) m_themeFrame->Show(authoring);
}

void VQStudioApplication::SelectMainCategory(int32_t index) {
    if (m_ribbon && m_workspaces.GetActiveFrame() == VQWorkspaceFrame::authoring) m_ribbon->SelectMainCategory(index);
}

void VQStudioApplication::ShowStageStatusPanes(bool show) {
    m_statusBar.ShowStageStatusPanes(show);
    UpdateStatusControls();
}

void VQStudioApplication::OnThemeApplied() {
    // The document's renderer is a new one, and so are its theme and presentation.
    if (VQStudioStagePane* stage = GetStagePane()) stage->OnDocumentChanged();
    if (VQStudioStagePane* timeline = GetTimelinePane()) timeline->OnDocumentChanged();
    DetachPanes();
    AttachPanes();
    UpdateTitle();
    if (m_ribbon) m_ribbon->WakeCaption();
    WriteTestState();
}

void VQStudioApplication::OnFilesDropped(const std::vector<std::string>& paths) {
    if (m_frame) m_frame->Raise();
    if (!m_document) return;
    VQFrameDrop drop(
        *m_document, [this](const std::string& path) { return OpenDocumentFile(path); },
        [this] { return m_workspaces.GetActiveFrame() == VQWorkspaceFrame::authoring; });
    drop.Drop(paths);
    if (m_ribbon) m_ribbon->WakeCaption();
}

bool VQStudioApplication::CanFrameClose() { return !m_document || m_document->CanClose(); }

VQMessageAnswer VQStudioApplication::ShowMessage(const std::string& text, VQMessageButtons buttons,
                                                 VQMessageIcon icon) {
    // The log keeps every message, for those who start the program from a terminal.
    fprintf(stderr, "%s\n", text.c_str());
    // The splash stays above every window: a message during start-up takes its place.
    CloseSplash();
    VQAppMessageBox box(VQMessageBoxTemplateOf(buttons), m_frame.get(), text, MessageCaption(),
                        VQMessageBoxIconCodeOf(icon), false);
    return VQMessageBoxAnswerOf(box.DoModal());
}

void VQStudioApplication::ShowOneTimeNotice(uint32_t flagBit, const std::string& text, VQMessageIcon icon) {
    if (!m_settings) return;
    KeepNoticeOutcome(VQOneTimeNotices::ShowOnce(uint32_t(m_settings->GetWarningFlags()), flagBit,
                                                 NoticeBox(VQMessageButtons::kOk, text, MessageCaption(), icon)));
}

std::function<VQMessageAnswer(bool&)> VQStudioApplication::NoticeBox(VQMessageButtons buttons, const std::string& text,
                                                                     const std::string& caption, VQMessageIcon icon) {
    return [this, buttons, text, caption, icon](bool& dontShowAgain) {
        CloseSplash();
        VQAppMessageBox box(VQMessageBoxTemplateOf(buttons), m_frame.get(), text, caption, VQMessageBoxIconCodeOf(icon),
                            true);
        const VQMessageAnswer answer = VQMessageBoxAnswerOf(box.DoModal());
        dontShowAgain = box.m_bDontShowAgain;
        return answer;
    };
}

void VQStudioApplication::KeepNoticeOutcome(const VQOneTimeNotices::NoticeOutcome& outcome) {
    if (!outcome.save) return;
    m_settings->SetWarningFlags(int32_t(outcome.flags), m_settings->GetWarningAnswerFlags());
    m_settings->SaveWarningFlags();
}

void VQStudioApplication::OfferVideoTutorials() {
    if (!m_settings) return;
    const VQOneTimeNotices::NoticeOutcome outcome = VQOneTimeNotices::OfferVideoTutorials(
        uint32_t(m_settings->GetWarningFlags()),
        NoticeBox(VQMessageButtons::kYesNoCancel, kVideoTutorialsNotice, "Information", VQMessageIcon::kInformation));
    KeepNoticeOutcome(outcome);
    if (outcome.shown) ++m_tutorialsNoticesShown;
    if (outcome.answer == VQMessageAnswer::kYes) m_dispatcher.Execute(VQHelpCommands::kVideoTutorials);
    WriteTestState();
}

bool VQStudioApplication::AskOneTimeQuestion(uint32_t flagBit, const std::string& text, const std::string& caption) {
    if (!m_settings) return false;
    const VQOneTimeNotices::QuestionOutcome outcome = VQOneTimeNotices::AskOnce(
        uint32_t(m_settings->GetWarningFlags()), uint32_t(m_settings->GetWarningAnswerFlags()), flagBit,
        [&](bool& dontAskAgain) {
            CloseSplash();
            VQAppMessageBox box(VQMessageBoxTemplateOf(VQMessageButtons::kYesNo), m_frame.get(), text, caption,
                                VQMessageBoxIconCodeOf(VQMessageIcon::kInformation), true);
            const bool yes = VQMessageBoxAnswerOf(box.DoModal()) == VQMessageAnswer::kYes;
            dontAskAgain = box.m_bDontShowAgain;
            return yes;
        });
    m_settings->SetWarningFlags(int32_t(outcome.flags), int32_t(outcome.answers));
    if (outcome.save) m_settings->SaveWarningFlags();
    if (!outcome.asked) VQToolkitBeep();
    return outcome.yes;
}

int32_t VQStudioApplication::GetSettingsInt(const VQString& name, int32_t defaultValue) {
    return m_settings ? m_settings->GetSettingsInt(name, defaultValue) : defaultValue;
}

void VQStudioApplication::WriteSettingsInt(const VQString& name, int32_t value) {
    if (m_settings) m_settings->WriteSettingsInt(name, value);
}

bool VQStudioApplication::ChooseSavePath(std::string& path) {
    // A presentation not saved yet is proposed in the user's documents folder (the
    // program's own folder is no place the user may write).
    if (path.empty() || path.find('/') == std::string::npos)
        path = VQUserDocumentsFolder() + "/" + (path.empty() ? std::string("Untitled") : path);
    if (path.size() < 5 || path.compare(path.size() - 5, 5, ".vqcs") != 0) path += ".vqcs";
    const std::string filter = m_addOn ? m_addOn->GetSaveFilter() : std::string();
    return VQToolkitChooseSaveFile(m_frame.get(), "Save As", filter.empty() ? kDocumentFilter : filter, path);
}

void VQStudioApplication::OpenPrintPreview() {
    VQStudioStagePane* pane = m_document && m_document->IsOpen() ? GetStagePane() : nullptr;
    if (!pane) return;
    std::vector<VQToolkitPrintPage> pages = pane->MakePrintPages(m_printPaper, m_printLandscape);
    if (pages.empty()) {
        ShowMessage("The presentation has no scenes to print.", VQMessageButtons::kOk, VQMessageIcon::kExclamation);
        return;
    }
    // The new preview opens before the old one goes, so that the ribbon stays in its mode.
    std::unique_ptr<VQAppPrintPreviewView> preview =
        VQAppPrintPreviewView::Start(*this, m_frame.get(), std::move(pages), m_printPaper, m_printLandscape);
    if (!preview) {
        ShowMessage("The print preview could not be prepared.", VQMessageButtons::kOk, VQMessageIcon::kExclamation);
        return;
    }
    m_printPreview = std::move(preview);
    m_printPreview->SetOnChange([this] {
        if (m_closing) return;
        // A preview the user closed goes once its window has gone.
        if (m_printPreview && !m_printPreview->IsOpen()) VQToolkitCallAfter([this] { ClosePrintPreview(); });
        // The page keys and buttons change what the ribbon's buttons can do: they are
        // drawn again.
        if (m_ribbon) m_ribbon->Relayout();
        WriteTestState();
    });
    PlacePrintPreview();
    WriteTestState();
}

void VQStudioApplication::PlacePrintPreview() {
    if (!m_printPreview || !m_printPreview->IsOpen() || !m_frame) return;
    // Over the frame's view below the ribbon, which carries its buttons; it goes with the
    // frame when the frame moves or changes its size.
    const VQRect client = m_view.GetClientRect();
    int32_t viewX = 0, viewY = 0;
    m_frame->GetViewScreenPosition(viewX, viewY);
    m_printPreview->Place(viewX + client.left, viewY + client.top, client.right - client.left,
                          client.bottom - client.top);
}

void VQStudioApplication::ClosePrintPreview() {
    if (m_printPreview && !m_printPreview->IsOpen()) m_printPreview.reset();
}

void VQStudioApplication::BindPrintPreviewCommands() {
    for (const uint32_t command :
         {VQPrintPreviewCommands::kNextPage, VQPrintPreviewCommands::kPreviousPage, VQPrintPreviewCommands::kPages,
          VQPrintPreviewCommands::kZoomIn, VQPrintPreviewCommands::kZoomOut})
        m_dispatcher.Bind(command, [this](uint32_t id) {
            if (m_printPreview) m_printPreview->RunCommand(id);
        });
    m_dispatcher.Bind(VQPrintPreviewCommands::kClose, [this](uint32_t) { m_printPreview.reset(); });
    // Printing closes the preview first, then prints as File > Print does.
    m_dispatcher.Bind(VQPrintPreviewCommands::kPrint, [this](uint32_t) {
        m_printPreview.reset();
        m_frame->PostCommand(VQFileCommands::kPrint);
    });
}

std::optional<std::pair<bool, bool>> VQStudioApplication::PrintPreviewState(uint32_t command) const {
    if (command < VQPrintPreviewCommands::kClose || command > VQPrintPreviewCommands::kZoomOut) return std::nullopt;
    if (!m_printPreview || !m_printPreview->IsOpen()) return std::pair{false, false};
    return std::pair{m_printPreview->GetState().IsEnabled(command), false};
}

void VQStudioApplication::SetPrintPreviewMode(bool on) {
    if (!m_ribbon || m_closing) return;
    m_ribbon->GetRibbon().SetPrintPreviewMode(on);
    m_ribbon->EnableCaptionButtons(!on);
    m_ribbon->Relayout();
    WriteTestState();
}

bool VQStudioApplication::ChooseImportFiles(const std::string& filter, std::vector<std::string>& paths) {
    const std::string folder = m_settings ? m_settings->importFolder.ToUtf8() : std::string();
    return VQToolkitChooseOpenFiles(m_frame.get(), "Open", filter, folder, -1, paths);
}

void VQStudioApplication::SetImportFolder(const std::string& folder) {
    if (m_settings) m_settings->importFolder = VQString::FromUtf8(folder);
}

VQRibbonThemeCategories* VQStudioApplication::GetRibbonThemeCategories() {
    return m_ribbon ? &m_ribbon->GetRibbon().GetThemeCategories() : nullptr;
}
