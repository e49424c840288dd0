// The Studio's start-up and shut-down, its splash, title, workspaces and looks.
#include "studio/shell/window/VQStudioApplication.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foundation/text/VQStringTable.h"
#include "player/headless/VQEngineSession.h"
#include "players/view/VQPlayerEngine.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/app/VQStudioStrings.h"
#include "studio/shell/frame/VQFrameTexts.h"
#include "studio/shell/looks/VQLookPictureResource.h"
#include "studio/shell/splash/VQSplashPicture.h"
#include "studio/shell/window/VQAppSharedFonts.h"

namespace {

std::string ExecutablePath() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    path.resize(length > 0 ? size_t(length) : 0);
    return path;
}

}  // namespace

VQStudioApplication::VQStudioApplication(VQStudioDocumentFactory makeDocument, VQStudioAddOn* addOn)
    : m_version(VQCurrentStudioVersion()),
      m_store(VQSettingsStore::DefaultFilePath()),
      m_makeDocument(makeDocument),
      m_addOn(addOn) {
    // The program's own handlers first: a command it takes is not the Studio's.
    if (m_addOn) {
        m_addOn->BindCommands(m_dispatcher);
        m_addOn->SetStateChanged([this] { WriteTestState(); });
    }
    BindCommands();
}

// The document goes before the ribbon it keeps categories in (Exit has closed it already
// when the loop ran).
VQStudioApplication::~VQStudioApplication() {
    m_document.reset();
    m_sharing.reset();
}

int VQStudioApplication::Run(int argc, char** argv, VQStudioDocumentFactory makeDocument, VQStudioAddOn* addOn) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const VQStudioCommandLine line = VQParseStudioCommandLine(args);
    for (const std::string& unknown : line.unknown) fprintf(stderr, "unknown option %s: ignored\n", unknown.c_str());
    // Registering needs no window and shows none: the desktop entry and the file type go
    // into the user's data folder, and the program ends.
    if (line.registerOnly) return VQRegisterStudio(ExecutablePath());
    VQStudioApplication app(makeDocument, addOn);
    return VQToolkitRun(
        argc > 0 ? 1 : 0, argv, addOn ? addOn->GetProgramName() : "corvantide-studio",
        [&app, &line] { return app.Start(line); }, [&app] { return app.Exit(); });
}

bool VQStudioApplication::Start(const VQStudioCommandLine& line) {
    m_line = line;
    m_probe = VQStudioTestProbe::FromEnvironment();
    if (m_probe.WritesState())
        VQToolkitWatchPointerEvents([this](const VQToolkitPointerEvent& seen) {
            m_lastPointer = seen;
            WriteTestState();
        });
    // The engine: the built-in default fonts and support movie, and the Studio's own resources.
    VQBuiltinMovies::Register();
    VQStudioResources::Register();
    // The prompts of the commands: the status bar's texts and the toolbars' tooltips.
    VQAddResourceModule(&VQStudioStrings());
    m_engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                 VQBuiltinMovies::kType);
    // Dates in the theme's scripts are local: the engine takes the machine's time zone.
    VQFeedEngineTimeZone(VQReadSystemTimeZone());

    // Folders and settings.
    const char* programFolder = getenv("VQ_STUDIO_PROGRAM_FOLDER");
    m_folders = VQStudioFolders::FromProgramFolder(programFolder ? programFolder
                                                                 : VQStudioFolders::ProgramFolderOf(ExecutablePath()));
    m_folders.CreateMissing();
    m_store.Load();
    m_settings = std::make_unique<VQStudioSettings>(m_store, m_version,
                                                    m_addOn ? m_addOn->GetProfileName() : std::string("Studio"));
    m_settings->Load();

    ShowSplash();
    // The rest runs from the loop, so the splash paints meanwhile.
    if (m_splash && m_probe.splashHold.count() > 0) {
        // A test's hold counts from the first paint; the loop stays idle meanwhile.
        const auto started = std::chrono::steady_clock::now();
        m_splashHoldTicker = std::make_unique<VQToolkitTicker>([this, started] {
            const auto now = std::chrono::steady_clock::now();
            const bool held = m_splashShown ? now - m_splashShownAt >= m_probe.splashHold
                                            : now - started >= std::chrono::seconds(60);  // it never painted
            if (!held) return;
            m_splashHoldTicker->Stop();
            VQToolkitCallAfter([this] {
                m_splashHoldTicker.reset();
                ContinueStart();
            });
        });
        m_splashHoldTicker->Start(50);
    } else {
        VQToolkitCallAfter([this] { ContinueStart(); });
    }
    return true;
}

void VQStudioApplication::ContinueStart() {
    m_themes.Load(m_folders.themes);

    // The look, then the frame.
    m_lookState.picture = std::make_shared<VQLookPicture>(
        VQLookPictureFromResource(VQStudioResources::kStainlessPicture, VQStudioResources::kPictureType));
    ApplyLook(m_settings->GetApplicationLook(), false);
    if (!m_look) ApplyLook(VQStudioSettings::kDefaultLook, false);
    m_recentFiles.Load(m_store, RecentFilesKey());
    if (m_addOn) {
        VQStartPageKind kind;
        m_addOn->DescribeStartPage(kind);
        m_startPage.SetKind(std::move(kind));
    }
    m_startPage.Refresh();
    m_previewTicker = std::make_unique<VQToolkitTicker>([this] {
        if (m_preview) m_preview->OnTick();
    });
    VQStartPagePreview::Timer previewTimer;
    previewTimer.start = [this](uint32_t periodMs) { m_previewTicker->Start(periodMs); };
    previewTimer.stop = [this] { m_previewTicker->Stop(); };
    previewTimer.setNextTick = [this](int64_t dueMs) { m_previewTicker->SetNextDue(dueMs * 1000000); };
    m_preview = std::make_unique<VQStartPagePreview>(m_startPage, m_previewClock, std::move(previewTimer),
                                                     [this] { RedrawPreview(); });
    m_startPageView.SetPreview(m_preview.get());
    m_view.SetStartPage(&m_startPageView);
    m_view.SetProgress(&m_progress);
    m_view.SetStatusBar(&m_statusBar);
    if (m_title.Load(VQStudioResources::kTitleMovie, VQStudioResources::kMovieType, m_version.PlayerVersionText()))
        m_view.SetTitle(&m_title);
    m_frame = std::make_unique<VQToolkitFrame>(
        *this, m_commands, m_addOn ? m_addOn->GetProductName() : std::string("Corvantide Studio"), BuildMenus());
    m_frame->SetPlacement(40, 40, 1000, 700);
    m_frame->SetShortcuts(DocumentShortcuts());
    // The windows draw their labels with the shared fonts, made from the toolkit's own.
    VQMakeSharedFonts();
    m_frame->AcceptDroppedFiles();
    m_statusControls = std::make_unique<VQToolkitStatusControls>(
        *m_frame, [this](uint32_t id, int32_t value) { OnStatusControl(id, value); });
    // A web view's page or history changes the states of the web frames' commands.
    m_web = std::make_unique<VQStudioWebWorkspaces>(*m_frame, m_folders, *m_settings, m_probe.webLoopback, [this] {
        if (m_ribbon) m_ribbon->WakeCaption();
        WriteTestState();
    });
    if (m_makeDocument) m_document = m_makeDocument(*this);
    if (m_document) {
        m_document->SetSharingSettings(m_store, m_settings->GetProfileKey());
        m_sharing = std::make_unique<VQSharingMode>(static_cast<VQSharingModeHost&>(*this), *m_document);
    }
    m_editWorkspaces = std::make_unique<VQEditModeWorkspaces>(m_store, m_settings->GetProfileKey());
    if (m_addOn)
        m_addOn->SetServices({&m_store, m_settings->GetProfileKey(),
                              [this](int32_t index) { SelectMainCategory(index); },
                              [this](int32_t command, int32_t rect[4]) {
                                  return m_ribbon && m_ribbon->GetElementScreenRect(command, rect);
                              },
                              m_frame.get(),
                              [this] {
                                  if (m_ribbon) m_ribbon->Relayout();
                              },
                              [this] {
                                  if (VQStudioStagePane* stage = GetStagePane()) stage->OnDocumentChanged();
                              }});

    // The ribbon (with the font worker its font boxes wait for) is there before the
    // document opens, so that the categories of the document's theme are built in it.
    m_fonts = std::make_unique<VQFontListThread>();
    m_fonts->Start();
    // The view shows no ribbon strip of its own: the band above it is the ribbon.
    m_view.SetRibbonHeight(0);
    VQStudioRibbonBand::Services ribbonServices;
    ribbonServices.commandState = [this](int32_t command) { return CommandState(command); };
    ribbonServices.changed = [this] { WriteTestState(); };
    ribbonServices.sliderChanged = [this](int32_t command, bool thumbHeld) {
        if (m_closing || command <= 0) return;
        VQRibbonPropertyControls* controls = RibbonControls();
        if (controls) controls->SetThumbHeld(thumbHeld);
        OnCommand(uint32_t(command));
        if (controls) controls->SetThumbHeld(false);
    };
    m_ribbon = std::make_unique<VQStudioRibbonBand>(*m_frame, m_commands, m_fonts.get(), m_look.get(), &m_title,
                                                    std::move(ribbonServices));
    if (m_addOn) {
        m_addOn->OnRibbonBuilt(m_ribbon->GetRibbon());
        m_ribbon->Relayout();
    }

    // A document named on the command line that cannot be opened is reported, and
    // start-up goes on to the start page.
    const bool opened = !m_line.document.empty() && OpenDocumentFile(m_line.document);

    UpdateTitle();
    m_frame->Show();
    // Settings a damaged file lost, or that cannot be saved, are said once each.
    m_settings->SetProblemReporter([this](const std::string& report) {
        fprintf(stderr, "%s\n", report.c_str());
        VQToolkitMessageBox(m_frame && m_frame->Exists() ? m_frame.get() : nullptr, report, MessageCaption(),
                            VQToolkitMessageKind::warning);
    });
    m_workspaces.SetStartupComplete();
    SwitchWorkspace(opened && ExistingFrames().authoring ? VQWorkspaceIds::kAuthoring : VQWorkspaceIds::kPresentations);
    m_ribbon->ShowCategories(m_probe.ribbonCategories);
    CloseSplash();
}

int VQStudioApplication::Exit() {
    VQToolkitWatchPointerEvents({});
    // Workers, the ribbon, the document and players go before the engine they use; the
    // settings last.
    if (m_ribbon) m_ribbon->StopCaption();
    if (m_web) m_web->Close();
    CloseThemeFrame();
    if (m_ribbon) m_ribbon->CloseWindows();
    if (m_fonts) m_fonts->Stop();
    m_fonts.reset();
    m_progressTicker.reset();
    m_startPageView.SetPreview(nullptr);
    m_preview.reset();
    m_previewTicker.reset();
    if (m_document) m_document->Close();
    m_document.reset();
    m_sharing.reset();
    m_splash.reset();
    m_engine.reset();
    if (m_settings) m_settings->SaveAtExit();
    return 0;
}

void VQStudioApplication::ShowSplash() {
    if (!m_line.showSplash || m_splash) return;
    int32_t screenWidth = 0, screenHeight = 0;
    VQToolkitGetScreenSize(screenWidth, screenHeight);
    VQSplashPicture picture;
    if (!VQRenderSplashPicture(VQStudioResources::kSplashMovie, VQStudioResources::kMovieType, screenWidth, m_version,
                               picture))
        return;
    m_splash = std::make_unique<VQToolkitSplashWindow>(picture.width, picture.height, std::move(picture.rgb), [this] {
        m_splashShown = true;
        m_splashShownAt = std::chrono::steady_clock::now();
        WriteTestState();
    });
    VQToolkitYield();
}

void VQStudioApplication::CloseSplash() {
    if (!m_splash) return;
    m_splash.reset();
    WriteTestState();
}

std::string VQStudioApplication::FrameTitle() const {
    const std::string product = m_addOn ? m_addOn->GetProductName() : std::string("Corvantide Studio");
    return VQFrameTitle(product + " " + m_version.ProductMajorText(),
                        m_document && m_document->IsOpen() ? m_document->GetTitle() : std::string());
}

void VQStudioApplication::UpdateTitle() {
    if (m_frame) m_frame->SetTitle(FrameTitle());
}

VQWorkspaces::Frames VQStudioApplication::ExistingFrames() const {
    // The start page and the two web frames live from start-up on; the authoring frame
    // exists while a document is open.
    return VQWorkspaces::Frames{.startPage = true,
                                .authoring = m_document && m_document->IsOpen(),
                                .webResources = true,
                                .webHelp = true};
}

void VQStudioApplication::SwitchWorkspace(uint32_t id) {
    VQAppWebBrowserFrame* const webBefore = ActiveWebFrame();
    if (!m_workspaces.Switch(id, ExistingFrames())) return;
    // The preview plays only while the start page shows.
    if (id != VQWorkspaceIds::kPresentations && m_preview) m_preview->Stop();
    if (id == VQWorkspaceIds::kPresentations) {
        m_title.SetTitle(m_startPage.GetKind().title);
        // What another program did to the files meanwhile shows.
        m_startPage.Refresh();
    }
    // The authoring frame lays out its operating mode: the stage's panes show in the
    // presentation mode only.
    if (id == VQWorkspaceIds::kAuthoring && m_document && m_document->IsOpen()) {
        m_statusBar.ShowStageStatusPanes(m_document->GetOperatingMode() == 11);
        UpdateStatusControls();
    }
    if (m_ribbon) {
        // The authoring categories while a document is open, Navigate in the web
        // workspaces; no category elsewhere.
        const bool web = id == VQWorkspaceIds::kResources || id == VQWorkspaceIds::kHelp;
        const int authoring = m_addOn ? m_addOn->GetAuthoringMainCategory() : 1;
        m_ribbon->SelectMainCategory(id == VQWorkspaceIds::kAuthoring ? authoring
                                     : web                            ? m_ribbon->GetRibbon().GetNavigateCategory()
                                                                      : -1);
    }
    m_view.SetActiveFrame(m_workspaces.GetActiveFrame());
    SyncThemeFrame();
    // The web frame that goes parks on its blank page and hides; the one that comes is
    // shown and loads its page (the resources frame asks the terms of use first).
    VQAppWebBrowserFrame* const webAfter =
        m_web ? m_web->Open(m_workspaces.GetActiveFrame(), m_view.GetClientRect()) : nullptr;
    if (webBefore != webAfter) {
        UpdateStatusControls();
        m_web->Hide(webBefore);
        if (webAfter) {
            m_web->Show(webAfter, m_view.GetClientRect());
            Redraw();
            webAfter->OnActivate(true);
        }
    }
    Redraw();
}

VQAppWebBrowserFrame* VQStudioApplication::ActiveWebFrame() const {
    return m_web ? m_web->Find(m_workspaces.GetActiveFrame()) : nullptr;
}

void VQStudioApplication::ApplyLook(int32_t lookId, bool remember) {
    std::unique_ptr<VQVisualManager> look = VQVisualManager::Create(lookId, m_lookState);
    if (!look) return;
    m_look = std::move(look);
    m_viewLook = m_look.get();
    m_view.SetLook(m_look.get());
    ShowStageBackground();
    if (m_ribbon) m_ribbon->SetLook(m_look.get());
    if (remember) m_settings->SetApplicationLook(lookId);
    UpdateStatusControls();
    Redraw();
}

void VQStudioApplication::Redraw() {
    m_view.Draw();
    if (m_frame) {
        int32_t width = 0, height = 0;
        m_frame->GetViewSize(width, height);
        m_frame->RepaintView(0, 0, width, height);
    }
    WriteTestState();
}

// The show's ticks draw the page again without writing the tests' state each frame.
void VQStudioApplication::RedrawPreview() {
    if (m_workspaces.GetActiveFrame() != VQWorkspaceFrame::startPage) return;
    m_view.Draw();
    if (!m_frame) return;
    int32_t width = 0, height = 0;
    m_frame->GetViewSize(width, height);
    m_frame->RepaintView(0, 0, width, height);
}

void VQStudioApplication::OnViewMouse(int32_t x, int32_t y, int event, bool, bool) {
    constexpr int kButtonUp = 5;
    if (event != kButtonUp || m_workspaces.GetActiveFrame() != VQWorkspaceFrame::startPage) return;
    const VQStartPageView::Hit hit = m_startPageView.HitTest(m_view.GetClientRect(), x, y);
    switch (hit.kind) {
        case VQStartPageView::Hit::Kind::entry:
            // The request holds its own copy of the path: opening refreshes the page.
            if (const std::optional<VQOpenRequest> request = m_startPage.RequestOpen(hit.entry))
                OpenRecentDocument(*request);
            break;
        case VQStartPageView::Hit::Kind::preview:
            // A click on the playing preview stops it; on another snapshot, that one plays.
            if (m_preview->GetPlayingEntry() == int32_t(hit.entry))
                m_preview->Stop();
            else
                m_preview->Play(hit.entry);
            Redraw();
            break;
        case VQStartPageView::Hit::Kind::newPresentation: NewPresentation(); break;
        case VQStartPageView::Hit::Kind::openPresentation: ChooseAndOpenDocument(); break;
        case VQStartPageView::Hit::Kind::none: break;
    }
}

void VQStudioApplication::OnFrameClosing() {
    // The preview leaves its mode while the ribbon is still there.
    m_printPreview.reset();
    if (m_ribbon) m_ribbon->StopCaption();
    if (m_web) m_web->Close();
    // The document's frame saves its arrangement and goes with the window.
    CloseThemeFrame();
}

void VQStudioApplication::OnViewSize(int32_t width, int32_t height) {
    m_view.Resize(width, height);
    if (m_web) m_web->Place(m_view.GetClientRect());
    if (m_themeFrame) m_themeFrame->Place(m_view.GetClientRect());
    PlacePrintPreview();
    UpdateStatusControls();
    Redraw();
}

void VQStudioApplication::OnViewSettled(int32_t width, int32_t height) {
    // A test's gate holds the settled size back until its file exists.
    if (!m_probe.settleGate.empty() && !std::filesystem::exists(m_probe.settleGate)) {
        if (m_settleGateTicker) return;
        m_settleGateTicker = std::make_unique<VQToolkitTicker>([this] {
            if (!std::filesystem::exists(m_probe.settleGate)) return;
            m_settleGateTicker->Stop();
            VQToolkitCallAfter([this] {
                m_settleGateTicker.reset();
                m_probe.settleGate.clear();
                // The view's size now (its size events came through meanwhile).
                OnViewSettled(m_view.GetSurface().Width(), m_view.GetSurface().Height());
            });
        });
        m_settleGateTicker->Start(50);
        return;
    }
    OnViewSize(width, height);
    // A document's frame made before this laid its panes out for the view's start-up
    // size; it lays them out again for this one, then the program's own panes.
    if (m_themeFrame) {
        m_themeFrame->OnViewSettled(m_view.GetClientRect());
        if (m_addOn) m_addOn->OnThemeFrameSettled(*m_themeFrame);
        m_themeFrame->NoteSettledLayout();
    }
    // The tests hear of it once the windows have handled their new sizes.
    VQToolkitCallAfter([this] {
        m_layoutSettled = true;
        WriteTestState();
    });
}

void VQStudioApplication::OnViewSettledLate(int32_t width, int32_t height) {
    // The window manager gave the window its size only after the view had settled at the
    // start-up size: panes still as they were laid out for that room are laid out for
    // this one; an arrangement the author changed since stays.
    if (m_themeFrame && m_themeFrame->IsLayoutFinal() && !m_themeFrame->ReopenLayoutForLateSettle()) {
        OnViewSize(width, height);
        WriteTestState();
        return;
    }
    m_layoutSettled = false;
    OnViewSettled(width, height);
}

void VQStudioApplication::CopyViewPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                         size_t stride) {
    m_view.CopyPixels(VQRect(x, y, x + width, y + height), rgb, stride);
    // The window manager places the frame after it shows: the view's place on the screen
    // is known for sure when it paints.
    WriteTestState();
}
