#pragma once
// The Studio's program. Its parts, one file each:
//   VQStudioApplication.cpp             start-up and shut-down (in the order that never
//                                       leaves a worker, a document or a player behind the
//                                       engine), the splash, the title, workspaces and looks;
//   VQStudioApplicationCommands.cpp     the command handlers by area, the conditions the
//                                       command table asks and the menus built from it;
//   VQStudioApplicationDocument.cpp     the open presentation: opening, closing, saving,
//                                       dropped files and the services the document uses;
//   VQStudioApplicationStatusBar.cpp    the status bar's controls and progress;
//   VQStudioApplicationStage.cpp        the open document's stage in its frame's stage page;
//   VQStudioApplicationTestState.cpp    the state the window tests read (VQStudioTestProbe).
// Beside it: the ribbon's band (VQStudioRibbonBand), the web workspaces
// (VQStudioWebWorkspaces) and the About box. The window is the toolkit's; what the frame
// shows is drawn by VQStudioFrameView. The document is the program's (a
// VQStudioDocumentSlot made by the factory given to Run), reached through the slot only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/settings/VQSettingsStore.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitPointerWatch.h"
#include "platform/toolkit/VQToolkitPrint.h"
#include "platform/toolkit/VQToolkitStatusBar.h"
#include "studio/shell/app/VQDocumentKinds.h"
#include "studio/shell/app/VQOneTimeNotices.h"
#include "studio/shell/app/VQStudioCommandLine.h"
#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/app/VQStudioSettings.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/commands/VQCommandDispatcher.h"
#include "studio/shell/fonts/VQFontListThread.h"
#include "studio/shell/frame/VQEditModeWorkspaces.h"
#include "studio/shell/frame/VQStatusBar.h"
#include "studio/shell/frame/VQStatusProgress.h"
#include "studio/shell/frame/VQStudioFrameView.h"
#include "studio/shell/frame/VQWorkspaceTitle.h"
#include "studio/shell/frame/VQWorkspaces.h"
#include "studio/shell/looks/VQVisualManager.h"
#include "studio/shell/publish/VQPublishCommand.h"
#include "studio/shell/publish/VQSharingMode.h"
#include "studio/shell/ribbon/VQRibbonPropertyControls.h"
#include "studio/shell/startpage/VQRecentFileList.h"
#include "studio/shell/startpage/VQStartPage.h"
#include "studio/shell/startpage/VQStartPagePreview.h"
#include "studio/shell/startpage/VQStartPageView.h"
#include "studio/shell/themes/VQThemeIndex.h"
#include "studio/shell/window/VQAppPrintPreviewView.h"
#include "studio/shell/window/VQAppThemeFrame.h"
#include "studio/shell/window/VQStudioAddOn.h"
#include "studio/shell/window/VQStudioRibbonBand.h"
#include "studio/shell/window/VQStudioStagePageHost.h"
#include "studio/shell/window/VQStudioTestProbe.h"
#include "studio/shell/window/VQStudioWebWorkspaces.h"

class VQAppPresentationPublishView;
class VQAppSharingPage;
class VQEngineSession;

class VQStudioApplication : public VQToolkitFrameClient,
                            private VQStudioDocumentServices,
                            private VQCommandContext,
                            private VQPublishCommandHost,
                            private VQSharingModeHost,
                            private VQAppThemeFrameHost,
                            private VQStudioPaneHost,
                            private VQAppPrintPreviewView::Host {
public:
    // The caption of the program's own message boxes.
    static constexpr const char* kMessageCaption = "Corvantide Studio";
    // The program's own: the Studio's, or the name of the program built on it.
    std::string MessageCaption() const { return m_addOn ? m_addOn->GetProductName() : std::string(kMessageCaption); }
    // Whose documents this program opens: the Studio's, or the Designer's.
    VQDocumentProgram OwnDocumentProgram() const {
        return m_addOn && m_addOn->GetProfileName() == "Designer" ? VQDocumentProgram::kDesigner
                                                                  : VQDocumentProgram::kStudio;
    }

    // addOn: what a program built on the Studio adds (null: the Studio).
    explicit VQStudioApplication(VQStudioDocumentFactory makeDocument, VQStudioAddOn* addOn = nullptr);
    ~VQStudioApplication() override;

    // The whole program: parses the arguments, runs the loop, returns the exit status.
    static int Run(int argc, char** argv, VQStudioDocumentFactory makeDocument, VQStudioAddOn* addOn = nullptr);

    // ---- VQToolkitFrameClient ----
    void OnCommand(uint32_t command) override;
    bool IsCommandEnabled(uint32_t command) override;
    bool IsCommandChecked(uint32_t command) override;
    void OnFrameClosing() override;
    void OnViewSize(int32_t width, int32_t height) override;
    void OnViewSettled(int32_t width, int32_t height) override;
    void OnViewSettledLate(int32_t width, int32_t height) override;
    // The tests' state: the view's size is now the lasting one ("layout-final").
    void OnViewSizeFinal() override { WriteTestState(); }
    // The print preview goes with the frame; the tests' state gives the view's place on
    // the screen.
    void OnFrameMoved() override {
        PlacePrintPreview();
        WriteTestState();
    }
    // A click on the start page opens its document or runs its button's command.
    void OnViewMouse(int32_t x, int32_t y, int event, bool leftDown, bool doubleClick) override;
    void OnViewKeyDown(int, bool) override {}
    void OnViewKeyUp(int) override {}
    void OnViewChar(uint32_t) override {}
    void CopyViewPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnFilesDropped(const std::vector<std::string>& paths) override;
    bool CanFrameClose() override;
    // The status bar shows the highlighted menu item's status-bar text.
    void OnMenuHighlight(uint32_t command) override;

private:
    // ---- start-up and shut-down (VQStudioApplication.cpp) ----
    bool Start(const VQStudioCommandLine& line);
    // Start-up after the splash: the theme index, the frame, the document, the fonts.
    void ContinueStart();
    int Exit();
    void ShowSplash();
    void CloseSplash();
    // "Corvantide Studio 2011", and " - " and the open document's title.
    std::string FrameTitle() const;
    void UpdateTitle();
    VQWorkspaces::Frames ExistingFrames() const;
    void SwitchWorkspace(uint32_t id);
    // The web frame of the current workspace; null when another workspace is shown.
    VQAppWebBrowserFrame* ActiveWebFrame() const;
    void ApplyLook(int32_t lookId, bool remember);
    void Redraw();
    void RedrawPreview();

    // ---- commands (VQStudioApplicationCommands.cpp) ----
    void BindCommands();
    void BindFileCommands();
    void BindEditCommands();
    void BindViewCommands();
    void BindHelpCommands();
    std::vector<VQToolkitMenu> BuildMenus() const;
    // The document's keys of every mode that no menu shows (undo and redo), for the frame.
    static std::vector<VQToolkitShortcut> DocumentShortcuts();
    // The state the ribbon and the caption movie show; nothing leaves theirs.
    std::optional<std::pair<bool, bool>> CommandState(int32_t command);
    void OpenHelp();
    // VQCommandContext: what the command table's conditions ask.
    bool IsDocumentOpen() const override;
    bool IsDocumentCommandHeld(uint32_t id) const override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    bool IsWorkspaceEnabled(uint32_t id) const override;
    bool IsCurrentWorkspace(uint32_t id) const override;
    bool IsCurrentLook(uint32_t id) const override;
    std::optional<VQCommandState> GetWebFrameState(uint32_t id) const override;
    std::optional<VQCommandState> GetDocumentFrameState(uint32_t id) const override;
    std::optional<VQCommandState> GetProgramState(uint32_t id) const override;

    // ---- the document (VQStudioApplicationDocument.cpp) ----
    // Opens a presentation and shows it in the Authoring workspace; a file that cannot be
    // opened is reported and nothing changes. A file already open only switches there.
    // The open document's changes are offered to be saved first unless the caller asked
    // already (kAsked).
    bool OpenDocumentFile(const std::string& path, VQSaveQuestion question = VQSaveQuestion::kAsk);
    // The Open dialog, then OpenDocumentFile.
    void ChooseAndOpenDocument();
    // A new presentation on an installed theme and its sample, shown in the Authoring
    // workspace in the presentation mode: the only installed theme, else the installed
    // theme the author chooses.
    void NewPresentation();
    // New of a program whose documents start blank (the add-on says so), the question on
    // the open document's changes answered.
    void NewBlankDocument();
    // The dialog listing the installed themes; false when cancelled.
    bool ChooseInstalledTheme(std::string& path);
    // A document of the start page's list: a file that cannot be opened stays on the list
    // unless it is gone.
    void OpenRecentDocument(const VQOpenRequest& request);
    // The open document's file goes first on the recent documents' list (kept in the
    // settings at once), and the start page shows it.
    void RememberRecentDocument();
    VQString RecentFilesKey() const;
    void CloseDocument();
    // The stage's printed pages of the open presentation in the print preview, its
    // buttons on the ribbon.
    void OpenPrintPreview();
    void PlacePrintPreview();
    // A preview whose window the user closed goes.
    void ClosePrintPreview();
    void BindPrintPreviewCommands();
    // The ribbon's print-preview buttons: pressable while a preview is open.
    std::optional<std::pair<bool, bool>> PrintPreviewState(uint32_t command) const;
    std::string PrintPreviewStateLine() const;
    void SetPrintPreviewMode(bool on) override;
    // File > Print: the stage's printout of the scene previews into a PDF or PostScript
    // file the user names (VQStudioApplicationPresentation.cpp).
    void PrintScenesToFile();
    // File > Print Setup: the system's page setup dialog chooses the paper and the
    // orientation of the printouts.
    void ChoosePageSetup();
    // The Display Aspect combo: filled from the stage's presentation, its choice applied.
    void BindPresentationSettings();
    void FillDisplayAspectCombo();
    void ChooseDisplayAspect();
    // Add Theme Font: the Add Font dialog, its choice into the open theme.
    void AddThemeFont();
    // The document's frame follows the document: made when one opens, told when it
    // changes, gone (its arrangement saved) when it closes; shown in Authoring only.
    void SyncThemeFrame();
    // VQAppThemeFrameHost.
    void SelectMainCategory(int32_t index) override;
    void ShowStageStatusPanes(bool show) override;
    void OnThemeApplied() override;
    void OfferVideoTutorials() override;
    void OnStageTicked() override { WriteTestState(); }
    std::optional<bool> ChangeOperatingMode(int32_t mode) override;
    bool KeepsEditModeWorkspaces() const override { return !m_addOn || !m_addOn->HasOwnWorkspaces(); }
    bool IsViewSettled() const override { return m_frame && m_frame->IsViewSettled(); }
    // Saves the open document to its file, or under a name the author chooses; false when
    // nothing was saved.
    bool SaveDocument(bool chooseName);
    // Undo or redo of the open document's newest step, or of the steps picked in the
    // button's list.
    void ReplayDocumentStep(bool undo);
    // The undo buttons' lists (VQStudioApplicationUndoLists.cpp): the steps picked in
    // one (-1: none, the newest step), and the lines the window tests read.
    int32_t TakePickedUndoActions(bool undo);
    void WriteUndoListState(std::ostream& out) const;
    // VQStudioDocumentServices.
    VQMessageAnswer ShowMessage(const std::string& text, VQMessageButtons buttons, VQMessageIcon icon) override;
    void ShowOneTimeNotice(uint32_t flagBit, const std::string& text, VQMessageIcon icon) override;
    bool AskOneTimeQuestion(uint32_t flagBit, const std::string& text, const std::string& caption) override;
    // A one-time notice's box with the check box (VQOneTimeNotices::ShowOnce), and the
    // flags saved when it was ticked.
    std::function<VQMessageAnswer(bool&)> NoticeBox(VQMessageButtons buttons, const std::string& text,
                                                    const std::string& caption, VQMessageIcon icon);
    void KeepNoticeOutcome(const VQOneTimeNotices::NoticeOutcome& outcome);
    int32_t GetSettingsInt(const VQString& name, int32_t defaultValue) override;
    void WriteSettingsInt(const VQString& name, int32_t value) override;
    const VQThemeIndex& GetThemeIndex() const override { return m_themes; }
    bool ChooseSavePath(std::string& path) override;
    bool ChooseImportFiles(const std::string& filter, std::vector<std::string>& paths) override;
    void SetImportFolder(const std::string& folder) override;
    void ShowProgress(bool show, bool infinite) override;
    void SetProgress(int32_t value, const std::string* text) override;
    VQRibbonThemeCategories* GetRibbonThemeCategories() override;
    void RefreshDocumentStage() override;
    void StopDocumentPlayback() override;
    void RefreshDocumentTimeline() override;
    void UndoListsChanged() override;
    void StatusPanesChanged() override { FollowZoomSlider(); }
    void SetCurrentSceneText(uint32_t number, const std::string& name) override;
    void SetCurrentActText(const std::string& name) override;
    void ResetStageZoom() override;

    // ---- publishing (VQStudioApplicationPublish.cpp) ----
    void BindPublishCommands();
    // The state of a publish setting's toggle as the document gives it; nothing for
    // another command.
    std::optional<std::pair<bool, bool>> PublishOptionState(uint32_t command) const;
    // VQPublishCommandHost.
    bool ChoosePublishPath(const VQPublishTargetInfo& target, std::string& path) override;
    void ShowPublishProgress(bool show) override;
    void ShowPublishFailure(const std::string& text) override;
    // VQSharingModeHost.
    void ShowSharingRibbon(bool show) override;
    void EnableRibbon(bool enable) override;
    void ShowSharingPage(bool show) override;
    void OpenSharingPage(const std::string& address) override;
    void ShowSharingMessage(const std::string& text, const std::string& caption) override;
    void ShowSharingProgress(bool show) override;
    void SetSharingProgress(int percent) override;
    bool AcceptSharingTerms() override;
    void RunOnInterfaceThread(std::function<void()> task) override;
    // The publish preview in the theme view's publish page ("Preview and Publish
    // eWayfold™"), loaded with the default take-away; hidden, it is emptied (its "Done").
    void ShowPublishPreview(bool show);
    void DetachPublishPreview();
    void LeavePublishSteps();

    // ---- the status bar (VQStudioApplicationStatusBar.cpp) ----
    void OnStatusControl(uint32_t id, int32_t value);
    // The zoom slider stands where the stage's zoom or the act map's scale is.
    void FollowZoomSlider();
    // The panes' new texts shown, and the stage's zoom reset when asked, once the
    // document's change is complete (the stage draws no model that is still changing).
    void PostStatusPanesUpdate(bool resetZoom);
    // The toolkit's status-bar controls from the status bar's elements.
    void UpdateStatusControls();

    // ---- the stage (VQStudioApplicationStage.cpp) ----
    // The open document's stage editor in its frame's stage page, made once the frame
    // is there; it goes before its document closes and before the frame does.
    void AttachStage();
    void DetachStage();
    // The document's frame goes, the stage first.
    void CloseThemeFrame();
    // The document's side panes (gallery, scene strip, acts) in the frame's slots, made
    // with the stage and gone with it (VQStudioApplicationPanes.cpp).
    void AttachPanes();
    void DetachPanes();
    // VQStudioPaneHost.
    void GoToScene(VQPresentationLayout* act, VQPresentationPoint* scene) override;
    void RunSceneCommand(VQPresentationLayout* act, VQPresentationPoint* scene, uint32_t command) override;
    void PaneChanged() override;
    bool WritesTestState() const override { return m_probe.WritesState(); }
    VQStudioStagePane* GetStagePane() const { return m_stage ? m_stage->GetPane() : nullptr; }
    VQStudioStagePane* GetTimelinePane() const { return m_timeline ? m_timeline->GetPane() : nullptr; }
    void AttachTimeline();
    // The stage is on screen: the Authoring workspace shows the frame on its stage page.
    bool IsStageShown() const;
    // The stage around the picture takes the look's background.
    void ShowStageBackground();
    void BindStageCommands();
    std::optional<VQCommandState> GetStageState(uint32_t id) const override;
    // Text edited on the stage: the text tools' states, the "Text Tools" category and the
    // ribbon's boxes (VQStudioApplicationStageText.cpp).
    std::optional<VQCommandState> GetTextToolsState(uint32_t id) const override;
    void BindStageTextCommands();
    void ConnectStageText(VQStudioStagePageHost& host);
    void ShowTextTools(bool show);
    // The ribbon shows the values the stage set in its controls since the last call.
    void FollowRibbonControls();
    // The ribbon's controls as the stage reads and sets them (made with the first call).
    VQRibbonPropertyControls* RibbonControls();
    // The text tools' buttons and the mini toolbar on the screen, for the window tests.
    void WriteStageTextState(std::ostream& out) const;
    // The Settings tab and Customize Aspect on the screen (VQStudioApplicationPresentation.cpp).
    void WriteStageSettingsState(std::ostream& out) const;
    std::unique_ptr<VQRibbonPropertyControls> m_ribbonControls;
    VQRibbonCategory* m_activeBeforeTextTools = nullptr;

    // ---- the window tests' view (VQStudioApplicationTestState.cpp) ----
    void WriteTestState() const;
    VQToolkitPointerEvent m_lastPointer;  // the last pointer event taken, for a test's drag

    VQStudioVersion m_version;
    VQSettingsStore m_store;
    std::unique_ptr<VQStudioSettings> m_settings;
    VQStudioFolders m_folders;
    VQStudioCommandLine m_line;
    VQStudioTestProbe m_probe;
    std::unique_ptr<VQEngineSession> m_engine;
    VQThemeIndex m_themes;
    std::unique_ptr<VQFontListThread> m_fonts;
    VQLookState m_lookState;
    std::unique_ptr<VQVisualManager> m_look;
    VQWorkspaces m_workspaces;
    VQStatusProgress m_progress;
    VQStatusBar m_statusBar;
    std::unique_ptr<VQToolkitTicker> m_progressTicker;
    VQStudioDocumentFactory m_makeDocument;
    VQStudioAddOn* m_addOn = nullptr;
    std::unique_ptr<VQStudioDocumentSlot> m_document;
    std::unique_ptr<VQSharingMode> m_sharing;  // over m_document
    VQWorkspaceTitle m_title;
    VQRecentFileList m_recentFiles;
    VQStartPage m_startPage{m_recentFiles};
    VQStartPageView m_startPageView{m_startPage};
    // The preview playing on the start page, and the ticker of its show (it outlives the
    // preview, which stops its ticks when it goes).
    VQMonotonicTimerClock m_previewClock;
    std::unique_ptr<VQToolkitTicker> m_previewTicker;
    std::unique_ptr<VQStartPagePreview> m_preview;
    VQStudioFrameView m_view;
    VQToolkitCommandTable m_commands;
    VQCommandDispatcher m_dispatcher{*this};
    // The commands that reached the program, and the last (the window tests look).
    uint32_t m_lastCommand = 0;
    uint32_t m_commandCount = 0;
    bool m_closing = false;
    std::unique_ptr<VQToolkitFrame> m_frame;
    // The print preview window's pages (the window goes with it).
    std::unique_ptr<VQAppPrintPreviewView> m_printPreview;
    // The paper and orientation Print Setup chose for the printouts.
    VQToolkitPaper m_printPaper = VQToolkitPaper::a4;
    bool m_printLandscape = false;
    std::unique_ptr<VQToolkitStatusControls> m_statusControls;
    std::unique_ptr<VQToolkitSplashWindow> m_splash;
    std::chrono::steady_clock::time_point m_splashShownAt;
    bool m_splashShown = false;
    // The view has its lasting size and the windows have been laid out for it (the
    // tests' "layout-final").
    bool m_layoutSettled = false;
    std::unique_ptr<VQToolkitTicker> m_splashHoldTicker;
    std::unique_ptr<VQToolkitTicker> m_settleGateTicker;  // a test's gate on the settled size
    std::unique_ptr<VQStudioRibbonBand> m_ribbon;
    std::unique_ptr<VQStudioWebWorkspaces> m_web;
    std::unique_ptr<VQEditModeWorkspaces> m_editWorkspaces;
    std::unique_ptr<VQAppThemeFrame> m_themeFrame;
    // The stage editor in the frame's stage page (the page owns it); null without.
    VQStudioStagePageHost* m_stage = nullptr;
    // The timeline in the frame's pane for it, beside the stage.
    VQStudioStagePageHost* m_timeline = nullptr;
    // A refresh of the timeline's rows waits for the loop (the change that asked for it
    // may be part of an undo still replaying).
    bool m_timelineRefreshPosted = false;
    bool m_statusPanesPosted = false, m_stageZoomResetPending = false;
    // The video tutorials' notices shown (the window tests read it).
    int32_t m_tutorialsNoticesShown = 0;
    // The social-media view in the frame's sharing page (the page owns it); null until
    // the sharing steps first show it.
    VQAppSharingPage* m_sharingPage = nullptr;
    // The publish preview in the frame's publish page (the page owns it); null without.
    VQAppPresentationPublishView* m_publishPreview = nullptr;
    // The side panes are being made: what they report then is not yet the frame's state.
    bool m_attachingPanes = false;
    // A state write asked for by a pane waits for the loop (the frame's layout is done).
    bool m_paneStatePending = false;
    // The look the document's view draws with (m_look's, kept for the view's reference).
    const VQVisualManager* m_viewLook = nullptr;
};
