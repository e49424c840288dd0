#include "studio/shell/window/VQStudioApplication.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/desktop/VQDesktopIntegration.h"
#include "platform/desktop/VQDesktopOpen.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitMovieBox.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/text/VQStringTable.h"
#include "player/headless/VQEngineSession.h"
#include "players/view/VQPlayerResourceIds.h"
#include "players/view/VQPlayerEngine.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/app/VQStudioStrings.h"
#include "studio/shell/commands/VQCommandTable.h"
#include "studio/shell/dialogs/VQMessageBoxModel.h"
#include "studio/shell/looks/VQLookPictureResource.h"
#include "studio/shell/renderer/VQRendererWindow.h"
#include "studio/shell/splash/VQSplashPicture.h"
#include "studio/shell/frame/VQFrameDrop.h"
#include "studio/shell/frame/VQFrameTexts.h"
#include "studio/shell/window/VQAppMessageBox.h"
#include "studio/shell/window/VQAppSharedFonts.h"
#include "studio/shell/window/VQAppTermsOfUseDialog.h"

namespace {

std::string ExecutablePath() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    path.resize(length > 0 ? size_t(length) : 0);
    return path;
}

const char* FrameName(VQWorkspaceFrame frame) {
    switch (frame) {
        case VQWorkspaceFrame::startPage: return "startPage";
        case VQWorkspaceFrame::authoring: return "authoring";
        case VQWorkspaceFrame::webResources: return "webResources";
        case VQWorkspaceFrame::webHelp: return "webHelp";
        default: return "none";
    }
}

constexpr const char* kMessageCaption = "Corvantide Studio";
constexpr const char* kDocumentFilter = "Corvantide Studio Files (*.vqcs)|*.vqcs";
// The ribbon's main category of the web workspaces (Home 0, Presentation 1, ... Navigate 5).
constexpr int kNavigateCategory = 5;

VQToolkitRect ToolkitRectOf(const VQRect& rect) {
    return {rect.left, rect.top, std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top)};
}

// The About box's movie window: the movie plays on the window's frame timer while the
// box is up, and only the rectangles that change are painted again.
class AboutHost : public VQRendererWindowHost, public VQToolkitMovieBoxClient {
public:
    void Repaint(const VQRect& r) override {
        if (box) box->Repaint(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    void StartTimer(uint32_t periodMs) override {
        if (!ticker) ticker = std::make_unique<VQToolkitTicker>([this] {
            if (window) window->OnTimer();
        });
        ticker->Start(periodMs);
    }
    void StopTimer() override {
        if (ticker) ticker->Stop();
    }
    void SetCursorShape(VQCursorShape) override {}
    void GetClientSize(int32_t& w, int32_t& h) const override {
        w = width;
        h = height;
    }
    void CopyPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* rgb, size_t stride) override {
        if (window) window->CopyPixels(VQRect(x, y, x + w, y + h), rgb, stride);
    }
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override {
        if (window) window->OnMouse(x, y, event, leftDown);
    }
    int32_t width = 100, height = 100;
    VQRendererWindow* window = nullptr;
    VQToolkitMovieBox* box = nullptr;
    std::unique_ptr<VQToolkitTicker> ticker;
};

}  // namespace

VQStudioCommandLine VQParseStudioCommandLine(const std::vector<std::string>& args) {
    VQStudioCommandLine line;
    for (const std::string& arg : args) {
        if (arg == "--no-splash") line.showSplash = false;
        else if (arg == "--register" || arg == "-register" || arg == "/register") line.registerOnly = true;
        else if (arg.size() > 1 && arg[0] == '-') line.unknown.push_back(arg);
        else if (line.document.empty()) line.document = arg;
    }
    return line;
}

int VQRegisterStudio(const std::string& executablePath) {
    const VQDesktopProgram entry = VQStudioDesktopProgram(executablePath);
    VQFileException error;
    if (!VQRegisterDesktopProgram(entry, std::string(), &error)) {
        fprintf(stderr, "the desktop entry could not be written\n");
        return 1;
    }
    VQRefreshDesktopDatabases();
    printf("registered %s\n", entry.id.c_str());
    return 0;
}

VQStudioApplication::VQStudioApplication(VQStudioDocumentFactory makeDocument)
    : m_version(VQCurrentStudioVersion()), m_store(VQSettingsStore::DefaultFilePath()), m_makeDocument(makeDocument) {
    BindCommands();
}

// The document goes before the ribbon it keeps categories in (Exit has closed it already
// when the loop ran).
VQStudioApplication::~VQStudioApplication() { m_document.reset(); }

int VQStudioApplication::Run(int argc, char** argv, VQStudioDocumentFactory makeDocument) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const VQStudioCommandLine line = VQParseStudioCommandLine(args);
    for (const std::string& unknown : line.unknown) fprintf(stderr, "unknown option %s: ignored\n", unknown.c_str());
    // Registering needs no window and shows none: the desktop entry and the file type go
    // into the user's data folder, and the program ends.
    if (line.registerOnly) return VQRegisterStudio(ExecutablePath());
    VQStudioApplication app(makeDocument);
    return VQToolkitRun(
        argc > 0 ? 1 : 0, argv, "corvantide-studio", [&app, &line] { return app.Start(line); },
        [&app] { return app.Exit(); });
}

bool VQStudioApplication::Start(const VQStudioCommandLine& line) {
    m_line = line;
    if (const char* file = getenv("VQ_TEST_STUDIO_STATE_FILE")) m_stateFile = file;
    m_webLoopback = getenv("VQ_TEST_WEB_LOOPBACK") != nullptr;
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
    m_settings = std::make_unique<VQStudioSettings>(m_store, m_version);
    m_settings->Load();

    if (const char* hold = getenv("VQ_TEST_SPLASH_HOLD_MS")) m_splashHold = std::chrono::milliseconds(atoi(hold));
    ShowSplash();
    // The rest runs from the loop, so the splash paints meanwhile.
    if (m_splash && m_splashHold.count() > 0) {
        // A test's hold counts from the first paint; the loop stays idle meanwhile.
        const auto started = std::chrono::steady_clock::now();
        m_splashHoldTicker = std::make_unique<VQToolkitTicker>([this, started] {
            const auto now = std::chrono::steady_clock::now();
            const bool held = m_splashShown ? now - m_splashShownAt >= m_splashHold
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
    m_view.SetProgress(&m_progress);
    m_view.SetStatusBar(&m_statusBar);
    if (m_title.Load(VQStudioResources::kTitleMovie, VQStudioResources::kMovieType, m_version.PlayerVersionText()))
        m_view.SetTitle(&m_title);
    m_frame = std::make_unique<VQToolkitFrame>(*this, m_commands, "Corvantide Studio", BuildMenus());
    m_frame->SetPlacement(40, 40, 1000, 700);
    // The windows draw their labels with the shared fonts, made from the toolkit's own.
    VQMakeSharedFonts();
    m_frame->AcceptDroppedFiles();
    m_statusControls = std::make_unique<VQToolkitStatusControls>(
        *m_frame, [this](uint32_t id, int32_t value) { OnStatusControl(id, value); });
    if (m_makeDocument) m_document = m_makeDocument(*this);

    // The ribbon (with the font worker its font boxes wait for) is there before the
    // document opens, so that the categories of the document's theme are built in it.
    m_fonts = std::make_unique<VQFontListThread>();
    m_fonts->Start();
    CreateRibbon();

    // A document named on the command line that cannot be opened is reported, and
    // start-up goes on to the start page.
    const bool opened = !m_line.document.empty() && OpenDocumentFile(m_line.document);

    UpdateTitle();
    m_frame->Show();
    m_workspaces.SetStartupComplete();
    SwitchWorkspace(opened && ExistingFrames().authoring ? VQWorkspaceIds::kAuthoring : VQWorkspaceIds::kPresentations);
    ShowTestCategories();
    CloseSplash();
}

int VQStudioApplication::Exit() {
    // Workers, the ribbon, the document and players go before the engine they use; the
    // settings last.
    m_captionTicker.reset();
    DestroyWebFrames();
    m_band.reset();
    m_ribbonView.reset();
    m_caption.reset();
    if (m_fonts) m_fonts->Stop();
    m_fonts.reset();
    m_progressTicker.reset();
    if (m_document) m_document->Close();
    m_document.reset();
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

void VQStudioApplication::CloseSplash() { m_splash.reset(); }

bool VQStudioApplication::OpenDocumentFile(const std::string& path) {
    if (!m_document) return false;
    // A document already open is shown, not read again.
    if (m_document->IsOpenAt(path)) {
        SwitchWorkspace(VQWorkspaceIds::kAuthoring);
        return false;
    }
    if (!m_document->Open(path)) {
        fprintf(stderr, "%s could not be opened\n", path.c_str());
        return false;
    }
    UpdateTitle();
    SwitchWorkspace(VQWorkspaceIds::kAuthoring);
    WriteTestState();
    return true;
}

void VQStudioApplication::CloseDocument() {
    if (!m_document || !m_document->IsOpen() || !m_document->CanClose()) return;
    m_document->Close();
    UpdateTitle();
    if (m_workspaces.GetIndex() == int32_t(VQWorkspaceIds::kAuthoring - VQWorkspaceIds::kFirst))
        SwitchWorkspace(VQWorkspaceIds::kPresentations);
    WriteTestState();
}

std::string VQStudioApplication::FrameTitle() const {
    return VQFrameTitle("Corvantide Studio " + m_version.ProductMajorText(),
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

void VQStudioApplication::OpenHelp() {
    const int32_t mode = m_document && m_document->IsOpen() ? m_document->GetOperatingMode() : -1;
    const std::string address = VQHelpPageAddress(m_folders.help, mode);
    if (!VQDesktopOpenAddress(address)) fprintf(stderr, "the help page %s could not be opened\n", address.c_str());
}

void VQStudioApplication::OnFilesDropped(const std::vector<std::string>& paths) {
    if (m_frame) m_frame->Raise();
    if (!m_document) return;
    VQFrameDrop drop(
        *m_document, [this](const std::string& path) { return OpenDocumentFile(path); },
        [this] { return m_workspaces.GetActiveFrame() == VQWorkspaceFrame::authoring; });
    drop.Drop(paths);
}

bool VQStudioApplication::CanFrameClose() { return !m_document || m_document->CanClose(); }

// ---- the services the document uses ----

VQMessageAnswer VQStudioApplication::ShowMessage(const std::string& text, VQMessageButtons buttons,
                                                 VQMessageIcon icon) {
    // The log keeps every message, for those who start the program from a terminal.
    fprintf(stderr, "%s\n", text.c_str());
    VQAppMessageBox box(VQMessageBoxTemplateOf(buttons), m_frame.get(), text, kMessageCaption,
                        VQMessageBoxIconCodeOf(icon), false);
    return VQMessageBoxAnswerOf(box.DoModal());
}

void VQStudioApplication::ShowOneTimeNotice(uint32_t flagBit, const std::string& text, VQMessageIcon icon) {
    if (!m_settings || !(uint32_t(m_settings->GetWarningFlags()) & flagBit)) return;
    VQAppMessageBox box(VQMessageBoxTemplateOf(VQMessageButtons::kOk), m_frame.get(), text, kMessageCaption,
                        VQMessageBoxIconCodeOf(icon), true);
    box.DoModal();
    if (!box.m_bDontShowAgain) return;
    m_settings->SetWarningFlags(int32_t(uint32_t(m_settings->GetWarningFlags()) & ~flagBit),
                                m_settings->GetWarningAnswerFlags());
    m_settings->SaveWarningFlags();
}

int32_t VQStudioApplication::GetSettingsInt(const VQString& name, int32_t defaultValue) {
    return m_settings ? m_settings->GetSettingsInt(name, defaultValue) : defaultValue;
}

void VQStudioApplication::WriteSettingsInt(const VQString& name, int32_t value) {
    if (m_settings) m_settings->WriteSettingsInt(name, value);
}

bool VQStudioApplication::ChooseSavePath(std::string& path) {
    // A presentation not saved yet is proposed in the Documents folder.
    if (path.empty() || path.find('/') == std::string::npos)
        path = m_folders.documents + "/" + (path.empty() ? std::string("Untitled") : path);
    if (path.size() < 5 || path.compare(path.size() - 5, 5, ".vqcs") != 0) path += ".vqcs";
    return VQToolkitChooseSaveFile(m_frame.get(), "Save As", kDocumentFilter, path);
}

void VQStudioApplication::ShowProgress(bool show, bool infinite) {
    m_progress.Show(show, infinite, m_view.GetStatusFreeWidth());
    if (m_progress.IsTimerRunning()) {
        if (!m_progressTicker) m_progressTicker = std::make_unique<VQToolkitTicker>([this] {
            m_progress.OnTimer();
            const VQRect bar = m_view.GetProgressRect();
            m_view.Draw();
            if (m_frame) m_frame->RepaintView(bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
        });
        m_progressTicker->Start(VQStatusProgress::kTimerPeriodMs);
    } else if (m_progressTicker) {
        m_progressTicker->Stop();
    }
    UpdateStatusControls();
    Redraw();
}

VQRibbonThemeCategories* VQStudioApplication::GetRibbonThemeCategories() {
    return m_ribbon ? &m_ribbon->GetThemeCategories() : nullptr;
}

void VQStudioApplication::SetProgress(int32_t value, const std::string* text) {
    m_progress.SetProgress(value, text);
    if (text) UpdateStatusControls();
    Redraw();
}

// ---- the status bar ----

void VQStudioApplication::OnStatusControl(uint32_t id, int32_t value) {
    if (id == VQStatusBar::kZoomSliderId) m_statusBar.SetZoom(value);
    else OnCommand(id);
}

void VQStudioApplication::OnMenuHighlight(uint32_t command) {
    const std::string text = command ? VQPromptStatusText(VQLoadCommandPrompt(command)) : std::string();
    if (text == m_statusBar.GetInformation()) return;
    m_statusBar.SetInformation(text);
    UpdateStatusControls();
    WriteTestState();
}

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
        if (element.visible && !rect.IsEmpty()) {
            // Panes keep their margin; the text sits in the middle of the bar's height.
            const int32_t inset = element.kind == VQStatusElement::Kind::pane ? VQStatusBar::kPaneMargin : 0;
            control.x = rect.left + inset;
            control.width = std::max(0, rect.right - rect.left - 2 * inset);
            control.y = rect.top + (element.kind == VQStatusElement::Kind::pane ? 4 : 1);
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
        const int32_t right = free.IsEmpty() ? m_view.GetStatusRect().right : free.left;
        text.width = std::max(0, right - text.x);
        controls.push_back(text);
    }
    m_statusControls->Set(controls);
}

void VQStudioApplication::SwitchWorkspace(uint32_t id) {
    VQAppWebBrowserFrame* const webBefore = ActiveWebFrame();
    if (!m_workspaces.Switch(id, ExistingFrames())) return;
    if (id == VQWorkspaceIds::kPresentations) m_title.SetTitle("Recent Presentations");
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
        m_ribbon->SelectMainCategory(id == VQWorkspaceIds::kAuthoring ? 1 : web ? kNavigateCategory : -1);
        RibbonChanged();
    }
    m_view.SetActiveFrame(m_workspaces.GetActiveFrame());
    // The web frame that goes parks on its blank page and hides; the one that comes is
    // shown and loads its page (the resources frame asks the terms of use first).
    VQAppWebBrowserFrame* const webAfter = WebFrame(m_workspaces.GetActiveFrame());
    if (webBefore != webAfter) {
        UpdateStatusControls();
        if (webBefore) {
            webBefore->OnActivate(false);
            (webBefore == m_resourcesFrame.get() ? m_resourcesPane : m_helpPane)->ShowPane(false);
        }
        if (webAfter) {
            PlaceWebPanes();
            (webAfter == m_resourcesFrame.get() ? m_resourcesPane : m_helpPane)->ShowPane(true);
            Redraw();
            webAfter->OnActivate(true);
        }
    }
    Redraw();
}

VQAppWebBrowserFrame* VQStudioApplication::WebFrame(VQWorkspaceFrame frame) {
    if (!m_frame || !m_frame->Exists() || !m_settings) return nullptr;
    const VQRect client = m_view.GetClientRect();
    const VQToolkitRect pane = ToolkitRectOf(client);
    const VQToolkitRect inside{0, 0, pane.width, pane.height};
    if (frame == VQWorkspaceFrame::webResources) {
        if (!m_resourcesFrame) {
            m_resourcesPane = std::make_unique<VQToolkitDialog>(*m_frame, pane);
            m_resourcesFrame = std::make_unique<VQAppWebResourcesFrame>(
                *m_resourcesPane, inside, m_folders.documents, m_folders.help, m_settings->GetWebAddresses(),
                TermsServices(), m_webLoopback);
            m_resourcesFrame->GetView().SetChangeHandler([this] { WriteTestState(); });
        }
        return m_resourcesFrame.get();
    }
    if (frame == VQWorkspaceFrame::webHelp) {
        if (!m_helpFrame) {
            m_helpPane = std::make_unique<VQToolkitDialog>(*m_frame, pane);
            m_helpFrame =
                std::make_unique<VQAppWebHelpFrame>(*m_helpPane, inside, m_folders.documents, m_folders.help);
            m_helpFrame->GetView().SetChangeHandler([this] { WriteTestState(); });
        }
        return m_helpFrame.get();
    }
    return nullptr;
}

VQAppWebBrowserFrame* VQStudioApplication::ActiveWebFrame() const {
    switch (m_workspaces.GetActiveFrame()) {
        case VQWorkspaceFrame::webResources: return m_resourcesFrame.get();
        case VQWorkspaceFrame::webHelp: return m_helpFrame.get();
        default: return nullptr;
    }
}

void VQStudioApplication::PlaceWebPanes() {
    const VQToolkitRect pane = ToolkitRectOf(m_view.GetClientRect());
    const VQToolkitRect inside{0, 0, pane.width, pane.height};
    if (m_resourcesPane) {
        m_resourcesPane->SetPaneRect(pane);
        m_resourcesFrame->RecalcLayout(inside);
    }
    if (m_helpPane) {
        m_helpPane->SetPaneRect(pane);
        m_helpFrame->RecalcLayout(inside);
    }
}

void VQStudioApplication::DestroyWebFrames() {
    m_resourcesFrame.reset();
    m_resourcesPane.reset();
    m_helpFrame.reset();
    m_helpPane.reset();
}

VQWebTermsServices VQStudioApplication::TermsServices() {
    VQWebTermsServices terms;
    terms.getWarningFlags = [this] { return m_settings ? m_settings->GetWarningFlags() : 0; };
    terms.clearNoticeFlag = [this] {
        if (!m_settings) return;
        m_settings->SetWarningFlags(m_settings->GetWarningFlags() & ~VQTermsOfUseModel::kNoticeFlag,
                                    m_settings->GetWarningAnswerFlags());
        m_settings->SaveWarningFlags();
    };
    terms.askUser = [this] {
        ++m_termsAsked;
        WriteTestState();
        return VQAppTermsOfUseDialog(m_frame.get()).DoModal();
    };
    return terms;
}

void VQStudioApplication::ApplyLook(int32_t lookId, bool remember) {
    std::unique_ptr<VQVisualManager> look = VQVisualManager::Create(lookId, m_lookState);
    if (!look) return;
    m_look = std::move(look);
    m_view.SetLook(m_look.get());
    RibbonChanged();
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

void VQStudioApplication::ShowAbout() {
    AboutHost host;
    VQMonotonicTimerClock clock;
    VQRendererWindow window(host, clock, m_version.PlayerVersionText());
    host.window = &window;
    window.CreateEmptyMovie();
    window.LoadMovieResource(VQStudioResources::kAboutMovie, VQStudioResources::kMovieType);
    host.width = window.GetNominalWidth();
    host.height = window.GetNominalHeight();
    window.SetRootFieldText(u"mMajorVersion", "Version " + m_version.ProductMajorText());
    window.SetRootFieldText(u"mBuild", "Build " + m_version.BuildText());
    window.FitViewToClient();
    VQToolkitMovieBox box(m_frame.get(), "About Corvantide " + m_version.ProductMajorText(), host.width, host.height,
                          host);
    host.box = &box;
    box.RunModal();
    // The window's timer stops with it; nothing paints into the box after this.
    host.box = nullptr;
    window.Pause();
    host.ticker.reset();
}

void VQStudioApplication::BindCommands() {
    for (uint32_t id = VQWorkspaceIds::kPresentations; id <= VQWorkspaceIds::kHelp; ++id)
        m_dispatcher.Bind(id, [this](uint32_t workspace) { SwitchWorkspace(workspace); });
    for (int32_t look = VQLookIds::kFirst; look <= VQLookIds::kSilver; ++look)
        m_dispatcher.Bind(uint32_t(look), [this](uint32_t id) { ApplyLook(int32_t(id), true); });
    // The web frames' commands reach the active one.
    for (const VQCommand& command : VQCommandTable::All()) {
        if (command.enabled != VQCommandEnabled::kWebFrame && command.enabled != VQCommandEnabled::kWebFrameOnly)
            continue;
        m_dispatcher.Bind(command.id, [this](uint32_t id) {
            if (VQAppWebBrowserFrame* web = ActiveWebFrame()) web->OnCommand(id);
        });
    }
    m_dispatcher.Bind(VQHelpCommands::kAbout, [this](uint32_t) { ShowAbout(); });
    m_dispatcher.Bind(VQHelpCommands::kHelp, [this](uint32_t) { OpenHelp(); });
    m_dispatcher.Bind(VQFileCommands::kOpen, [this](uint32_t) {
        std::string path;
        if (VQToolkitChooseOpenFile(m_frame.get(), "Open", kDocumentFilter, path)) OpenDocumentFile(path);
    });
    m_dispatcher.Bind(VQFileCommands::kCloseFile, [this](uint32_t) { CloseDocument(); });
    m_dispatcher.Bind(VQFileCommands::kExit, [this](uint32_t) {
        // The framework's exit: modified documents are offered for saving first.
        if (!m_frame || !CanFrameClose()) return;
        m_closing = true;
        m_frame->Close();
    });
}

void VQStudioApplication::OnCommand(uint32_t command) {
    m_lastCommand = command;
    m_dispatcher.Execute(command);
    // The state goes with the frame once the frame closes.
    if (!m_closing) WriteTestState();
}

bool VQStudioApplication::IsCommandEnabled(uint32_t command) { return m_dispatcher.IsEnabled(command); }

bool VQStudioApplication::IsCommandChecked(uint32_t command) { return m_dispatcher.IsChecked(command); }

bool VQStudioApplication::IsDocumentOpen() const { return m_document && m_document->IsOpen(); }

bool VQStudioApplication::IsWorkspaceEnabled(uint32_t id) const {
    return VQWorkspaces::IsEnabled(id, ExistingFrames());
}

bool VQStudioApplication::IsCurrentWorkspace(uint32_t id) const { return m_workspaces.IsChecked(id); }

bool VQStudioApplication::IsCurrentLook(uint32_t id) const { return m_look && int32_t(id) == m_look->GetLookId(); }

std::optional<VQCommandState> VQStudioApplication::GetWebFrameState(uint32_t id) const {
    const VQAppWebBrowserFrame* web = ActiveWebFrame();
    if (!web) return std::nullopt;
    return VQCommandState{web->IsCommandEnabled(id), web->IsCommandChecked(id)};
}

void VQStudioApplication::OnFrameClosing() {
    if (m_captionTicker) m_captionTicker->Stop();
    DestroyWebFrames();
}

void VQStudioApplication::OnViewSize(int32_t width, int32_t height) {
    m_view.Resize(width, height);
    PlaceWebPanes();
    UpdateStatusControls();
    Redraw();
}

void VQStudioApplication::CopyViewPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                         size_t stride) {
    m_view.CopyPixels(VQRect(x, y, x + width, y + height), rgb, stride);
    // The window manager places the frame after it shows: the view's place on the screen
    // is known for sure when it paints.
    WriteTestState();
}

std::vector<VQToolkitMenu> VQStudioApplication::BuildMenus() const {
    // Each menu's commands in order (0: a separator); labels, keys and check marks are
    // the command table's.
    const auto menu = [](const char* title, std::initializer_list<uint32_t> commands) {
        VQToolkitMenu built{title, {}};
        for (uint32_t id : commands) {
            const VQCommand* command = id ? VQCommandTable::Find(id) : nullptr;
            if (!command) {
                built.items.push_back({"", 0});
                continue;
            }
            const bool checkable = command->checked == VQCommandChecked::kCurrentWorkspace ||
                                   command->checked == VQCommandChecked::kCurrentLook;
            built.items.push_back({VQCommandTable::MenuLabel(id), id, checkable});
        }
        return built;
    };
    using namespace VQLookIds;
    return {
        menu("&File", {VQFileCommands::kOpen, VQFileCommands::kCloseFile, 0, VQFileCommands::kExit}),
        // The web frames' menus: their commands reach the active web frame.
        menu("&Edit", {VQWebCommands::kCut, VQWebCommands::kCopy, VQWebCommands::kPaste}),
        menu("&View", {VQWorkspaceIds::kPresentations, VQWorkspaceIds::kAuthoring, VQWorkspaceIds::kPublish,
                       VQWorkspaceIds::kResources, VQWorkspaceIds::kHelp}),
        menu("&Navigate", {VQWebCommands::kNavigateBack, VQWebCommands::kNavigateForward}),
        menu("&Style", {kBlueSolid, kBlueStainless, kBlackSolid, kBlackStainless, kAqua, kSilver, 0, kWindows2000,
                        kOfficeXP, kWindowsXP, kOffice2003, kVisualStudio2005, kBlueStyle, kBlackStyle, kSilverStyle,
                        kAquaStyle}),
        menu("&Help", {VQHelpCommands::kHelp, VQHelpCommands::kAbout}),
    };
}

void VQStudioApplication::WriteTestState() const {
    if (m_stateFile.empty()) return;
    const VQRect status = m_view.GetStatusRect();
    const VQRect ribbon = m_view.GetRibbonRect();
    int32_t screenX = 0, screenY = 0;
    if (m_frame) m_frame->GetViewScreenPosition(screenX, screenY);
    std::ofstream out(m_stateFile + ".tmp");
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
        << "document " << (m_document && m_document->IsOpen() ? m_document->GetTitle() : std::string("none")) << "\n"
        << "title " << FrameTitle() << "\n"
        << "place " << screenX << " " << screenY << "\n"
        << "themes " << m_themes.GetRecords().size() << "\n"
        << "splash " << (m_splash ? (m_splashShown ? "shown" : "waiting") : "none") << "\n"
        << "terms-asked " << m_termsAsked << "\n"
        << "status-info " << m_statusBar.GetInformation() << "\n";
    if (m_resourcesFrame)
        out << "web-resources " << m_resourcesFrame->GetView().GetAddress() << "\n"
            << "web-resources-shown " << (m_resourcesPane->IsPaneShown() ? 1 : 0) << "\n"
            << "web-resources-page " << m_resourcesFrame->GetPageCommand() << "\n"
            << "web-back " << (m_resourcesFrame->IsCommandEnabled(VQWebCommands::kNavigateBack) ? 1 : 0) << "\n";
    if (m_helpFrame)
        out << "web-help " << m_helpFrame->GetView().GetAddress() << "\n"
            << "web-help-shown " << (m_helpPane->IsPaneShown() ? 1 : 0) << "\n";
    if (m_ribbonView && m_band) {
        int32_t bandX = 0, bandY = 0, bandWidth = 0, bandHeight = 0;
        m_band->GetScreenPosition(bandX, bandY);
        m_band->GetSize(bandWidth, bandHeight);
        const VQRibbonCategory* active = m_ribbon->GetModel().GetActiveCategory();
        out << "band " << bandX << " " << bandY << " " << bandWidth << " " << bandHeight << "\n"
            << "ribbon-width " << m_ribbonView->GetWidth() << "\n"
            << "active " << (active ? active->name + (active->contextId ? "@" + std::to_string(active->contextId) : "") : "-")
            << "\n"
            << "command " << m_lastCommand << "\n"
            << "caption-calls " << (m_caption ? m_caption->GetScriptCallCount() : 0) << "\n"
            << "quick-access";
        for (int32_t command : m_ribbon->GetModel().GetQuickAccess()) out << " " << command;
        out << "\n";
        // The categories of the open theme's assets (their context ids are the pool's),
        // in tab order: name@context, "+" when shown, separated by ";".
        out << "theme-categories ";
        const VQRibbonModel& model = m_ribbon->GetModel();
        const char* separator = "";
        for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
            const VQRibbonCategory& category = model.GetCategory(i);
            if (!m_ribbon->GetIdPools().contexts.Contains(category.contextId)) continue;
            out << separator << category.name << "@" << category.contextId << (category.visible ? "+" : "");
            separator = ";";
        }
        out << "\n";
    }
    out.close();
    std::rename((m_stateFile + ".tmp").c_str(), m_stateFile.c_str());
}

// ---- the ribbon ----

void VQStudioApplication::CreateRibbon() {
    m_ribbon = std::make_unique<VQStudioRibbon>(m_fonts.get());
    m_ribbon->BuildRibbon();
    m_ribbon->GetThemeCategories().SetChangedCallback([this] { ThemeCategoriesChanged(); });
    // A pressed caption button's command comes back through the loop, as a posted message would.
    m_caption = std::make_unique<VQRibbonCaptionMovie>([this](int32_t command) {
        if (m_frame && command > 0) m_frame->PostCommand(uint32_t(command));
    });
    const auto now = [] {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
    if (!m_caption->Load(VQStudioResources::kCaptionMovie, VQStudioResources::kMovieType, now())) m_caption.reset();
    m_ribbonView = std::make_unique<VQRibbonView>(m_ribbon->GetModel(), [this](int32_t command) {
        if (m_frame && command > 0) m_frame->PostCommand(uint32_t(command));
    });
    m_ribbonView->SetStripType(VQStudioResources::kPictureType);
    m_ribbonView->SetLook(m_look.get());
    m_ribbonView->SetCaptionMovie(m_caption.get());
    m_ribbonView->SetWorkspaceTitle(&m_title);
    m_ribbonView->SetCommandState([this](int32_t command) { return CommandState(command); });
    m_ribbonView->SetPanelMenu([this](int32_t x, int32_t y, const std::vector<VQRibbonView::MenuItem>& menu) {
        if (!m_band) return -1;
        std::vector<VQToolkitPopupItem> items;
        for (const VQRibbonView::MenuItem& item : menu) items.push_back({item.label, item.enabled, item.checked});
        return m_band->ShowPopupMenu(x, y, items);
    });
    for (const VQPlayerResourceIds::HotSpot& spot : VQPlayerResourceIds::kHotSpots) {
        const VQResourceData* data = VQFindResource(spot.id, VQStudioResources::kCursorType);
        if (!data) continue;
        const int slot = spot.id == VQStudioResources::kHandCursor ? 0 : spot.id == VQStudioResources::kOpenHandCursor ? 1 : 2;
        m_cursors[slot] = VQToolkitCursor::FromPng(data->data, data->size, spot.x, spot.y);
    }
    // The view shows no ribbon strip of its own: the band above it is the ribbon.
    m_view.SetRibbonHeight(0);
    m_band = std::make_unique<VQToolkitBandWindow>(*m_frame, *this, m_commands);
    int32_t width = 0, height = 0;
    m_band->GetSize(width, height);
    m_ribbonView->Resize(std::max(width, 1));
    RibbonChanged();
    if (m_caption) {
        m_captionTicker = std::make_unique<VQToolkitTicker>([this] { TickCaption(); });
        m_captionTicker->Start(VQRibbonCaptionMovie::kTickMilliseconds);
    }
}

void VQStudioApplication::RibbonChanged() {
    if (!m_ribbonView || !m_band) return;
    m_ribbonView->SetLook(m_look.get());
    m_ribbonView->Update();
    m_band->SetHeight(m_ribbonView->GetHeight());
    std::vector<VQToolkitBandControl> controls;
    for (const VQRibbonView::NativeControl& native : m_ribbonView->GetNativeControls()) {
        VQToolkitBandControl control;
        using Kind = VQRibbonView::NativeControl::Kind;
        control.kind = native.kind == Kind::edit      ? VQToolkitBandControl::Kind::edit
                       : native.kind == Kind::combo   ? VQToolkitBandControl::Kind::combo
                       : native.kind == Kind::spinner ? VQToolkitBandControl::Kind::spinner
                       : native.kind == Kind::date    ? VQToolkitBandControl::Kind::date
                                                      : VQToolkitBandControl::Kind::time;
        control.command = uint32_t(native.id);
        control.x = native.rect.left;
        control.y = native.rect.top;
        control.width = native.rect.right - native.rect.left;
        control.height = native.rect.bottom - native.rect.top;
        control.text = native.text;
        control.items = native.items;
        control.selected = native.selected;
        control.editable = native.editable;
        control.minimum = native.minimum;
        control.maximum = native.maximum;
        control.milliseconds = native.milliseconds;
        controls.push_back(std::move(control));
    }
    m_band->SetControls(controls);
    m_band->Repaint(0, 0, m_ribbonView->GetWidth(), m_ribbonView->GetHeight());
}

void VQStudioApplication::ThemeCategoriesChanged() {
    // Opening a document rebuilds a category for each asset that describes one.
    if (m_ribbonLayoutPending) return;
    m_ribbonLayoutPending = true;
    VQToolkitCallAfter([this] {
        m_ribbonLayoutPending = false;
        RibbonChanged();
        WriteTestState();
    });
}

void VQStudioApplication::SetRibbonCursor(int kind) {
    if (!m_band) return;
    m_band->SetCursor(kind >= 1 && kind <= 3 ? m_cursors[kind - 1].get() : nullptr);
}

std::optional<std::pair<bool, bool>> VQStudioApplication::CommandState(int32_t command) {
    if (command <= 0) return std::nullopt;
    const std::optional<VQCommandState> state = m_dispatcher.GetState(uint32_t(command), VQCommandSurface::ribbon);
    if (!state) return std::nullopt;
    return std::pair{state->enabled, state->checked};
}

void VQStudioApplication::TickCaption() {
    if (!m_caption || !m_ribbonView || !m_band || !m_frame || !m_frame->Exists()) return;
    const int64_t now = int64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    const size_t callsBefore = m_caption->GetScriptCallCount();
    m_caption->GetButtons().UpdateCommands([this](int32_t command) { return CommandState(command); });
    const VQRect dirty = m_caption->Tick(now);
    const bool changed = m_caption->GetScriptCallCount() != callsBefore;
    if (changed || (!dirty.IsEmpty() && dirty.right > dirty.left && dirty.bottom > dirty.top)) {
        m_ribbonView->RedrawCaption();
        m_band->Repaint(0, 0, m_ribbonView->GetWidth(), m_ribbonView->GetHeight());
    }
    if (changed) WriteTestState();
}

void VQStudioApplication::OnBandSize(int32_t width, int32_t) {
    if (!m_ribbonView || width <= 0) return;
    if (width != m_ribbonView->GetWidth()) {
        m_ribbonView->Resize(width);
        RibbonChanged();
    }
    WriteTestState();
}

void VQStudioApplication::OnBandMouse(int32_t x, int32_t y, int event, bool leftDown) {
    if (!m_ribbonView) return;
    const VQRibbonCategory* activeBefore = m_ribbon->GetModel().GetActiveCategory();
    bool changed = false;
    SetRibbonCursor(m_ribbonView->OnMouse(x, y, event, leftDown, changed));
    if (m_ribbon->GetModel().GetActiveCategory() != activeBefore) {
        RibbonChanged();
        WriteTestState();
    } else if (changed) {
        m_band->Repaint(0, 0, m_ribbonView->GetWidth(), m_ribbonView->GetHeight());
    }
}

void VQStudioApplication::OnBandMouseLeave() {
    if (!m_ribbonView) return;
    bool changed = false;
    m_ribbonView->OnMouseLeave(changed);
    SetRibbonCursor(0);
    if (changed) m_band->Repaint(0, 0, m_ribbonView->GetWidth(), m_ribbonView->GetHeight());
}

void VQStudioApplication::OnBandRightClick(int32_t x, int32_t y) {
    if (!m_ribbonView || !m_band) return;
    const std::vector<VQRibbonView::MenuItem> menu = m_ribbonView->GetContextMenu(x, y);
    if (menu.empty()) return;
    std::vector<VQToolkitPopupItem> items;
    for (const VQRibbonView::MenuItem& item : menu) items.push_back({item.label, item.enabled, item.checked});
    const int chosen = m_band->ShowPopupMenu(x, y, items);
    m_ribbonView->OnContextMenuChoice(chosen >= 0 ? menu[size_t(chosen)].command : 0);
    RibbonChanged();
    WriteTestState();
}

void VQStudioApplication::CopyBandPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                         size_t stride) {
    if (m_ribbonView) m_ribbonView->CopyPixels(VQRect(x, y, x + width, y + height), rgb, stride);
}

void VQStudioApplication::OnBandControlChanged(uint32_t command, const std::string& value) {
    // The value goes into the ribbon's element, where the command's handler reads it.
    if (!m_ribbon) return;
    const int32_t element = m_ribbon->GetModel().SetControlValue(int32_t(command), value);
    if (element <= 0) return;
    if (m_frame) m_frame->PostCommand(uint32_t(element));
    RibbonChanged();
}

void VQStudioApplication::ShowTestCategories() {
    if (!m_ribbon) return;
    // Tests show categories that need a document: main category indices below 6, context ids
    // above; none is active until its tab is pressed.
    if (const char* show = getenv("VQ_TEST_RIBBON_CATEGORIES")) {
        std::string list = show;
        for (size_t start = 0; start < list.size();) {
            const size_t comma = std::min(list.find(',', start), list.size());
            const int id = atoi(list.substr(start, comma - start).c_str());
            if (id >= 0 && id < VQStudioRibbon::kMainCategoryCount) m_ribbon->ShowMainCategory(id);
            else if (id > 0) m_ribbon->ShowContextCategory(id);
            start = comma + 1;
        }
    }
    RibbonChanged();
}
