#include "studio/shell/window/VQStudioApplication.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "foundation/storage/VQStorage.h"
#include "player/headless/VQEngineSession.h"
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

    m_frame->SetTitle("Corvantide Studio " + m_version.ProductMajorText());
    m_frame->Show();
    m_workspaces.SetStartupComplete();
    SwitchWorkspace(opened && ExistingFrames().authoring ? VQWorkspaceIds::kAuthoring : VQWorkspaceIds::kPresentations);
    CloseSplash();
}

int VQStudioApplication::Exit() {
    // Workers and players go before the engine they use; the settings last.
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
    m_view.SetActiveFrame(m_workspaces.GetActiveFrame());
    Redraw();
}

void VQStudioApplication::ApplyLook(int32_t lookId, bool remember) {
    std::unique_ptr<VQVisualManager> look = VQVisualManager::Create(lookId, m_lookState);
    if (!look) return;
    m_look = std::move(look);
    m_view.SetLook(m_look.get());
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
    }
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

void VQStudioApplication::OnFrameClosing() {}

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
    out.close();
    std::rename((m_stateFile + ".tmp").c_str(), m_stateFile.c_str());
}
