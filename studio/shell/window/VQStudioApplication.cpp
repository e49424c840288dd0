#include "studio/shell/window/VQStudioApplication.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "foundation/storage/VQStorage.h"
#include "foundation/text/VQStringTable.h"
#include "player/headless/VQEngineSession.h"
#include "players/view/VQPlayerResourceIds.h"
#include "players/view/VQPlayerEngine.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/looks/VQLookPictureResource.h"
#include "studio/shell/renderer/VQRendererWindow.h"
#include "studio/shell/splash/VQSplashPicture.h"
#include "studio/shell/window/VQAppMessageBox.h"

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

// The About box's movie window: drawn once for the box, its clock held.
class AboutHost : public VQRendererWindowHost {
public:
    void Repaint(const VQRect&) override {}
    void StartTimer(uint32_t) override {}
    void StopTimer() override {}
    void SetCursorShape(VQCursorShape) override {}
    void GetClientSize(int32_t& w, int32_t& h) const override {
        w = width;
        h = height;
    }
    int32_t width = 100, height = 100;
};

}  // namespace

VQStudioCommandLine VQParseStudioCommandLine(const std::vector<std::string>& args) {
    VQStudioCommandLine line;
    for (const std::string& arg : args) {
        if (arg == "--no-splash") line.showSplash = false;
        else if (arg.size() > 1 && arg[0] == '-') line.unknown.push_back(arg);
        else if (line.document.empty()) line.document = arg;
    }
    return line;
}

VQStudioApplication::VQStudioApplication()
    : m_version(VQCurrentStudioVersion()), m_store(VQSettingsStore::DefaultFilePath()) {}

VQStudioApplication::~VQStudioApplication() = default;

int VQStudioApplication::Run(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    VQStudioApplication app;
    const VQStudioCommandLine line = VQParseStudioCommandLine(args);
    return VQToolkitRun(
        argc > 0 ? 1 : 0, argv, "corvantide-studio", [&app, &line] { return app.Start(line); },
        [&app] { return app.Exit(); });
}

bool VQStudioApplication::Start(const VQStudioCommandLine& line) {
    m_line = line;
    if (const char* file = getenv("VQ_TEST_STUDIO_STATE_FILE")) m_stateFile = file;
    // The engine: the built-in default fonts and support movie, and the Studio's own resources.
    VQBuiltinMovies::Register();
    VQStudioResources::Register();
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
    if (m_title.Load(VQStudioResources::kTitleMovie, VQStudioResources::kMovieType, m_version.PlayerVersionText()))
        m_view.SetTitle(&m_title);
    m_frame = std::make_unique<VQToolkitFrame>(*this, m_commands, "Corvantide Studio", BuildMenus());
    m_frame->SetPlacement(40, 40, 1000, 700);

    // A document named on the command line that cannot be opened is reported, and
    // start-up goes on to the start page.
    const bool opened = !m_line.document.empty() && OpenDocumentFile(m_line.document);

    m_fonts = std::make_unique<VQFontListThread>();
    m_fonts->Start();
    CreateRibbon();

    m_frame->SetTitle("Corvantide Studio " + m_version.ProductMajorText());
    m_frame->Show();
    m_workspaces.SetStartupComplete();
    SwitchWorkspace(opened && ExistingFrames().authoring ? VQWorkspaceIds::kAuthoring : VQWorkspaceIds::kPresentations);
    ShowTestCategories();
    CloseSplash();
}

int VQStudioApplication::Exit() {
    // Workers and players go before the engine they use; the settings last.
    m_captionTicker.reset();
    m_band.reset();
    m_ribbonView.reset();
    m_caption.reset();
    if (m_fonts) m_fonts->Stop();
    m_fonts.reset();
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
    VQStorage storage;
    VQFileException error;
    if (storage.Open(VQString::FromUtf8(path), VQStorage::kOpenRead, &error)) {
        storage.Close();
        return true;
    }
    const std::string message =
        "The presentation \"" + path + "\" could not be opened: it is damaged or not a Corvantide Studio presentation.";
    fprintf(stderr, "%s\n", message.c_str());
    VQAppMessageBox box(9671, m_frame.get(), message, "Error", 32, false);
    box.DoModal();
    return false;
}

VQWorkspaces::Frames VQStudioApplication::ExistingFrames() const {
    // The start page and the two web frames live from start-up on; the authoring frame
    // exists while a document is open.
    return VQWorkspaces::Frames{.startPage = true, .authoring = false, .webResources = true, .webHelp = true};
}

void VQStudioApplication::SwitchWorkspace(uint32_t id) {
    if (!m_workspaces.Switch(id, ExistingFrames())) return;
    if (id == VQWorkspaceIds::kPresentations) m_title.SetTitle("Recent Presentations");
    if (m_ribbon) {
        // The authoring categories while a document is open; no category elsewhere.
        m_ribbon->SelectMainCategory(id == VQWorkspaceIds::kAuthoring ? 1 : -1);
        RibbonChanged();
    }
    m_view.SetActiveFrame(m_workspaces.GetActiveFrame());
    Redraw();
}

void VQStudioApplication::ApplyLook(int32_t lookId, bool remember) {
    std::unique_ptr<VQVisualManager> look = VQVisualManager::Create(lookId, m_lookState);
    if (!look) return;
    m_look = std::move(look);
    m_view.SetLook(m_look.get());
    RibbonChanged();
    if (remember) m_settings->SetApplicationLook(lookId);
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
    VQManualTimerClock clock;
    VQRendererWindow window(host, clock, m_version.PlayerVersionText());
    window.CreateEmptyMovie();
    window.LoadMovieResource(VQStudioResources::kAboutMovie, VQStudioResources::kMovieType);
    host.width = window.GetNominalWidth();
    host.height = window.GetNominalHeight();
    window.SetRootFieldText(u"mMajorVersion", "Version " + m_version.ProductMajorText());
    window.SetRootFieldText(u"mBuild", "Build " + m_version.BuildText());
    window.Pause();
    window.FitViewToClient();
    VQToolkitShowPictureBox(m_frame.get(), "About Corvantide " + m_version.ProductMajorText(), host.width, host.height,
                            [&window](int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* rgb, size_t stride) {
                                window.CopyPixels(VQRect(x, y, x + w, y + h), rgb, stride);
                            });
}

void VQStudioApplication::OnCommand(uint32_t command) {
    m_lastCommand = command;
    if (command >= VQWorkspaceIds::kFirst && command <= VQWorkspaceIds::kLast) {
        SwitchWorkspace(command);
    } else if (VQVisualManager::IsLookId(int32_t(command))) {
        ApplyLook(int32_t(command), true);
    } else if (command == VQStudioCommands::kAbout) {
        ShowAbout();
    } else if (command == VQStudioCommands::kFileOpen) {
        std::string path;
        if (VQToolkitChooseOpenFile(m_frame.get(), "Open", "Corvantide Studio Files (*.vqcs)|*.vqcs", path))
            OpenDocumentFile(path);
    } else if (command == VQStudioCommands::kExit) {
        if (m_frame) m_frame->Close();
        return;
    }
    WriteTestState();
}

bool VQStudioApplication::IsCommandEnabled(uint32_t command) {
    if (command >= VQWorkspaceIds::kFirst && command <= VQWorkspaceIds::kLast)
        return VQWorkspaces::IsEnabled(command, ExistingFrames());
    return true;
}

bool VQStudioApplication::IsCommandChecked(uint32_t command) {
    if (command >= VQWorkspaceIds::kFirst && command <= VQWorkspaceIds::kLast) return m_workspaces.IsChecked(command);
    return m_look && int32_t(command) == m_look->GetLookId();
}

void VQStudioApplication::OnFrameClosing() {
    if (m_captionTicker) m_captionTicker->Stop();
}

void VQStudioApplication::OnViewSize(int32_t width, int32_t height) {
    m_view.Resize(width, height);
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
    VQToolkitMenu file{"&File", {{"&Open...\tCtrl+O", VQStudioCommands::kFileOpen}, {"", 0}, {"E&xit", VQStudioCommands::kExit}}};
    VQToolkitMenu view{"&View", {}};
    for (uint32_t id = VQWorkspaceIds::kPresentations; id <= VQWorkspaceIds::kHelp; ++id)
        view.items.push_back({id == VQWorkspaceIds::kPublish ? "P&ublish" : "&" + VQWorkspaces::Name(id), id, true});
    VQToolkitMenu style{"&Style",
                        {{"B&lue Solid", 9109, true},
                         {"Bl&ue Stainless", 9110, true},
                         {"&Black Solid", 9111, true},
                         {"Black &Stainless", 9112, true},
                         {"&Aqua", 9113, true},
                         {"&Silver", 9114, true},
                         {"", 0},
                         {"Windows &2000", 9100, true},
                         {"Office &XP", 9101, true},
                         {"&Windows XP", 9102, true},
                         {"Office 200&3", 9103, true},
                         {"Visual Studio.NET 200&5", 9104, true},
                         {"&Blue Style", 9105, true},
                         {"B&lack Style", 9106, true},
                         {"&Silver Style", 9107, true},
                         {"&Aqua Style", 9108, true}}};
    VQToolkitMenu help{"&Help", {{"&About Corvantide Studio...", VQStudioCommands::kAbout}}};
    return {file, view, style, help};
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
        << "place " << screenX << " " << screenY << "\n"
        << "themes " << m_themes.GetRecords().size() << "\n"
        << "splash " << (m_splash ? (m_splashShown ? "shown" : "waiting") : "none") << "\n";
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
    }
    out.close();
    std::rename((m_stateFile + ".tmp").c_str(), m_stateFile.c_str());
}

// ---- the ribbon ----

void VQStudioApplication::CreateRibbon() {
    m_ribbon = std::make_unique<VQStudioRibbon>(m_fonts.get());
    m_ribbon->BuildRibbon();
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

void VQStudioApplication::SetRibbonCursor(int kind) {
    if (!m_band) return;
    m_band->SetCursor(kind >= 1 && kind <= 3 ? m_cursors[kind - 1].get() : nullptr);
}

std::optional<std::pair<bool, bool>> VQStudioApplication::CommandState(int32_t command) {
    // Only commands with a handler answer; the others are left as they are.
    if (command <= 0) return std::nullopt;
    const uint32_t id = uint32_t(command);
    const bool handled = (id >= VQWorkspaceIds::kFirst && id <= VQWorkspaceIds::kLast) || VQVisualManager::IsLookId(command) ||
                         id == VQStudioCommands::kAbout || id == VQStudioCommands::kFileOpen || id == VQStudioCommands::kExit;
    if (!handled) return std::nullopt;
    return std::pair{IsCommandEnabled(id), IsCommandChecked(id)};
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

void VQStudioApplication::OnBandControlChanged(uint32_t command, const std::string&) {
    // The control's command tells its handler, which reads the value from the control.
    if (m_frame) m_frame->PostCommand(command);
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
