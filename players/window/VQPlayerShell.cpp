#include "players/window/VQPlayerShell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/text/VQStringTable.h"
#include "platform/desktop/VQDesktopIntegration.h"
#include "platform/firewall/VQFirewallRule.h"
#include "players/view/VQAboutMovie.h"
#include "players/view/VQPlayerResourceIds.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/players/VQPlayerResources.h"

namespace {

std::string ShellExecutablePath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

}  // namespace

VQPlayerShell::VQPlayerShell(VQPlayerProgram program)
    : m_program(program), m_version(VQCurrentPlayerVersion()), m_settings(VQSettingsStore::DefaultFilePath()) {}

VQPlayerShell::~VQPlayerShell() {
    m_view.reset();
    m_ticker.reset();
    m_frame.reset();
}

int VQPlayerShell::Run(VQPlayerProgram program, int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const VQPlayerCommandLine line = VQParsePlayerCommandLine(args, program);
    for (const std::string& unknown : line.unknown) std::fprintf(stderr, "unknown option %s: ignored\n", unknown.c_str());

    // Registering needs no window: the desktop entry and the file type go into the user's
    // data folder, and the program ends.
    if (line.registerOnly) {
        const std::string executable = ShellExecutablePath();
        const VQDesktopProgram entry = program == VQPlayerProgram::viewer ? VQViewerDesktopProgram(executable)
                                                                          : VQProjectorDesktopProgram(executable);
        VQFileException error;
        if (!VQRegisterDesktopProgram(entry, std::string(), &error)) {
            std::fprintf(stderr, "the desktop entry could not be written\n");
            return 1;
        }
        VQRefreshDesktopDatabases();
        std::printf("registered %s\n", entry.id.c_str());
        return 0;
    }

    // SIGTERM reaches the loop from here on.
    VQTerminationRequest termination;
    VQPlayerShell shell(program);
    shell.m_termination = &termination;
    // The toolkit reads no argument of ours.
    int toolkitArgc = argc > 0 ? 1 : 0;
    return VQToolkitRun(
        toolkitArgc, argv, program == VQPlayerProgram::viewer ? "corvantide-viewer" : "corvantide-projector",
        [&shell, &line] { return shell.Start(line); }, [&shell] { return shell.Exit(); });
}

bool VQPlayerShell::Start(const VQPlayerCommandLine& line) {
    m_line = line;
    // The engine: the built-in default fonts and support movie, our own resources, and the
    // local time zone.
    VQBuiltinMovies::Register();
    VQPlayerResources::Register();
    m_engine = std::make_unique<VQPlayerEngine>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                VQBuiltinMovies::kType);

    m_settings.Load();
    if (m_program == VQPlayerProgram::viewer) {
        m_recentFiles = m_settings.GetRecentFiles(VQPlayerRecentFilesKey(m_program, m_version), kPlayerRecentFileCount);
        // The look is kept for the Windows program's sake; this toolkit draws one look.
        const VQString section = VQPlayerSettingsSection(m_program, m_version);
        m_settings.SetNumber(section, u"ApplicationLook",
                             m_settings.GetNumber(section, u"ApplicationLook", kPlayerDefaultLook));
    }
    // No firewall rule is needed on this system, so no question is asked.
    (void)VQFirewallRuleNeeded();

    m_document = std::make_unique<VQViewerDocument>(m_program);
    m_frame = std::make_unique<VQToolkitFrame>(*this, m_commands, VQPlayerWindowTitle(m_program), BuildMenus());
    m_ticker = std::make_unique<VQToolkitTicker>([this] {
        m_testFiles.BeforeTick();
        if (m_view) m_view->OnTick();
        if (m_testFiles.IsActive()) WriteTestFiles();
    });
    m_view = std::make_unique<VQPlaybackView>(*this, m_clock);
    m_view->SetSoundOutput(true);
    // The shows present live: each scene reached goes to the audience's port; the ports
    // and the destination address are settings (tests point them at the loopback).
    m_view->SetLiveSettings(VQViewerLive::ReadSettings(m_settings, VQPlayerSettingsSection(m_program, m_version)));
    LoadCursors();
    // Ended from outside: the window closes as when its close box is pressed (a
    // take-away keeps its notes, the settings are saved), and the loop ends.
    if (m_termination && m_termination->GetDescriptor() >= 0)
        m_terminationWatch = std::make_unique<VQToolkitReadWatch>(m_termination->GetDescriptor(), [this] {
            // Closed from the loop's own turn, as a menu command is: the frame's going then
            // wakes the loop to end.
            if (m_termination->Take())
                VQToolkitCallAfter([this] {
                    if (m_frame) m_frame->Close();
                });
        });
    if (m_program == VQPlayerProgram::viewer) m_frame->AcceptDroppedFiles();
    // Not in take-away mode this player presents: its shows tell the audience their points.
    // Requests reach it through its socket, watched by the loop.
    if (!m_line.takeAway) {
        m_live = std::make_unique<VQViewerLive>(m_view->GetLiveSender());
        if (m_live->IsListening())
            m_liveWatch = std::make_unique<VQToolkitReadWatch>(m_live->GetDescriptor(), [this] {
                if (m_live) m_live->Poll();
            });
    }
    // The Projector's File New (Ctrl+N, no menu item): its own presentation again.
    if (m_program == VQPlayerProgram::projector) m_frame->SetShortcuts({{true, 'N', VQPlayerCommands::kFileNew}});
    // The Projector's full screen only enlarges its window past the monitor, so its menus
    // still answer their keys (Alt+F X ends a show that fills the screen); the Viewer's
    // full screen has none.
    if (m_program == VQPlayerProgram::projector) m_frame->KeepMenusInFullScreen(true);
    // The Projector comes back where it was left (placed once its window is on screen); a
    // show then fits its size to the stage.
    m_frame->SetViewSize(640, 480);
    std::vector<uint8_t> data;
    VQPlayerWindowPlacement placement;
    if (m_program == VQPlayerProgram::projector &&
        m_settings.GetBinary(VQPlayerSettingsSection(m_program, m_version), u"Window Placement", data) &&
        VQReadPlayerWindowPlacement(data, placement))
        m_frame->SetPlacement(placement.left, placement.top, placement.right - placement.left,
                              placement.bottom - placement.top);
    m_frame->Show();

    // The presentation the program carries (a projector's, or a take-away's Projector),
    // then the file named on the command line. A file that cannot be read at start-up is
    // said and ends the program.
    const bool embedded = OpenEmbedded();

    // Take-away mode: the launcher started the Projector on its own file, "execute:stub"
    // being an argument of its own, or the Projector was given a take-away record file.
    // A Projector that carries its own presentation plays that instead.
    const bool takeAwayFile = m_line.takeAway || VQTakeAwayDocument::IsRecordFilePath(m_line.file);
    if (m_program == VQPlayerProgram::projector && takeAwayFile && !m_line.file.empty() && !embedded) {
        OpenTakeAway(m_line.file);
        ReportSettingsProblems();
        return true;
    }

    if (!m_line.file.empty() && !(m_line.takeAway && embedded)) {
        bool opened = false;
        if (VQClassifyOpenPath(m_line.file, m_program) == VQOpenKind::takeAway)
            ShowError(m_line.file + ": take-away documents are opened by their own launcher.");
        else
            opened = OpenPath(m_line.file);
        if (!opened) {
            // The program ends: its window and show go before the toolkit does.
            if (m_frame) m_frame->Close();
            Exit();
            return false;
        }
    }
    // Said over the show the program now plays.
    ReportSettingsProblems();
    return true;
}

int VQPlayerShell::Exit() {
    m_terminationWatch.reset();
    SaveSettings();
    m_takeAway.reset();
    m_liveWatch.reset();
    m_live.reset();
    m_view.reset();
    m_ticker.reset();
    m_document.reset();
    m_engine.reset();
    // Nothing is run at exit: no program, no shell, no firewall command.
    return 0;
}

void VQPlayerShell::SaveSettings() {
    if (m_settings.HasUnsavedChanges()) m_settings.Save();
    ReportSettingsProblems();
}

void VQPlayerShell::ReportSettingsProblems() {
    const std::string report = m_settings.TakeProblemReport();
    if (report.empty()) return;
    std::fprintf(stderr, "%s\n", report.c_str());
    VQToolkitMessageBox(m_frame && m_frame->Exists() ? m_frame.get() : nullptr, report,
                        VQPlayerWindowTitle(m_program), VQToolkitMessageKind::warning);
}

std::vector<VQToolkitMenu> VQPlayerShell::BuildMenus() const {
    using namespace VQPlayerCommands;
    VQToolkitMenu file{"&File", {{"&Open...\tCtrl+O", kFileOpen}}};
    if (m_program == VQPlayerProgram::viewer && !m_recentFiles.empty()) {
        file.items.push_back({"", 0});
        for (size_t i = 0; i < m_recentFiles.size(); ++i) {
            // Built by appending: GCC 12 warns falsely about "text" + std::string at -O3.
            std::string label = "&";
            label += std::to_string(i + 1);
            label += ' ';
            label += m_recentFiles[i].ToUtf8();
            file.items.push_back({label, kRecentFirst + uint32_t(i)});
        }
    }
    file.items.push_back({"", 0});
    file.items.push_back({"E&xit", kExit});
    const uint32_t fullScreen = m_program == VQPlayerProgram::viewer ? kViewerFullScreen : kProjectorFullScreen;
    VQToolkitMenu view{"&View", {{"&Full Screen", fullScreen}}};
    VQToolkitMenu help{"&Help", {{VQPlayerAboutLabel(m_program), kAbout}}};
    return {file, view, help};
}

void VQPlayerShell::LoadCursors() {
    for (const VQPlayerResourceIds::HotSpot& spot : VQPlayerResourceIds::kHotSpots) {
        const VQResourceData* data = VQFindResource(spot.id, VQPlayerResourceIds::kCursorType);
        std::unique_ptr<VQToolkitCursor> cursor =
            data ? VQToolkitCursor::FromPng(data->data, data->size, spot.x, spot.y) : nullptr;
        if (spot.id == VQPlayerResourceIds::kHandCursor) m_handCursor = std::move(cursor);
        else if (spot.id == VQPlayerResourceIds::kGrabCursor) m_grabCursor = std::move(cursor);
        else if (spot.id == VQPlayerResourceIds::kTextCursor) m_textCursor = std::move(cursor);
    }
}

bool VQPlayerShell::OpenEmbedded() {
    auto loaded = std::make_unique<VQViewerDocument>(m_program);
    if (!loaded->LoadEmbedded()) {
        if (!loaded->GetError().empty()) ShowError(loaded->GetError());
        return false;
    }
    if (m_live) m_live->Detach();
    m_view->Close();
    m_document = std::move(loaded);
    PlayDocument();
    return true;
}

void VQPlayerShell::OpenTakeAway(const std::string& path) {
    if (m_takeAway) m_takeAway->Close();
    m_takeAway.reset();
    if (m_live) m_live->Detach();
    m_view->Close();
    m_takeAway = std::make_unique<VQAppTakeAwayWindow>(*m_frame, m_clock,
                                                       [this](VQCursorShape shape) { SetCursorShape(shape); });
    // The live presentation's ports and destination are settings (a test points them at
    // a port of its own on the loopback address).
    m_takeAway->Open(path, VQViewerLive::ReadSettings(m_settings, VQPlayerSettingsSection(m_program, m_version), true));
    m_frame->SetTitle(VQPlayerDocumentTitle(m_program, m_takeAway->GetTitle()));
}

bool VQPlayerShell::OpenPath(const std::string& path) {
    // A record file (one kept after its take-away could not be updated) is opened in
    // take-away mode; a take-away executable only through its own launcher.
    if (m_program == VQPlayerProgram::projector && VQTakeAwayDocument::IsRecordFilePath(path)) {
        OpenTakeAway(path);
        return true;
    }
    if (VQClassifyOpenPath(path, m_program) == VQOpenKind::takeAway) {
        ShowError(path + ": take-away documents are opened by their own launcher.");
        return false;
    }
    // Read aside: the show that plays goes only when the new one was read.
    auto loaded = std::make_unique<VQViewerDocument>(m_program);
    if (!loaded->OpenDocument(path)) {
        ShowError(loaded->GetError().empty() ? path + ": the file cannot be opened." : loaded->GetError());
        return false;
    }
    // A take-away shown until now is written back and gives the view its place again.
    if (m_takeAway) m_takeAway->Close();
    m_takeAway.reset();
    if (m_live) m_live->Detach();
    m_view->Close();
    m_document = std::move(loaded);
    PlayDocument();
    if (m_program == VQPlayerProgram::viewer) {
        std::error_code error;
        const std::string absolute = std::filesystem::absolute(path, error).string();
        m_recentFiles = VQPlayerAddRecentFile(m_recentFiles, VQString::FromUtf8(absolute.empty() ? path : absolute));
        m_settings.SetRecentFiles(VQPlayerRecentFilesKey(m_program, m_version), m_recentFiles, kPlayerRecentFileCount);
        SaveSettings();
        if (m_frame) m_frame->SetMenus(BuildMenus());
    }
    return true;
}

void VQPlayerShell::PlayDocument() {
    if (m_frame) m_frame->SetTitle(VQPlayerDocumentTitle(m_program, m_document->GetTitle().ToUtf8()));
    if (m_live) m_live->Attach(m_document->GetContent().GetPresentation());
    m_view->Play(m_document->GetContent(), m_version.productVersion);
}

void VQPlayerShell::ShowError(const std::string& message) {
    // Said on the terminal too, for a program started from one.
    std::fprintf(stderr, "%s\n", message.c_str());
    VQToolkitMessageBox(m_frame && m_frame->Exists() ? m_frame.get() : nullptr, message,
                        VQPlayerWindowTitle(m_program), VQToolkitMessageKind::error);
}

void VQPlayerShell::ShowAbout() {
    VQAboutMovie movie;
    if (!movie.Load(m_version)) {
        ShowError("The About box movie is missing from this program.");
        return;
    }
    VQToolkitShowPictureBox(m_frame.get(), VQPlayerAboutLabel(m_program).substr(1, 5) + " " +
                                               VQPlayerWindowTitle(m_program),
                            movie.GetWidth(), movie.GetHeight(),
                            [&movie](int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* rgb, size_t stride) {
                                movie.CopyPixels(VQRect(x, y, x + w, y + h), rgb, stride);
                            });
}

// ---- commands ----
void VQPlayerShell::OnCommand(uint32_t command) {
    using namespace VQPlayerCommands;
    if (command == kFileOpen) {
        if (!IsCommandEnabled(command)) return;
        std::string path;
        if (VQToolkitChooseOpenFile(m_frame.get(), "Open", VQPlayerOpenFilter(m_program), path)) OpenPath(path);
    } else if (command == kFileNew && m_program == VQPlayerProgram::projector) {
        OpenEmbedded();
    } else if (command >= kRecentFirst && command < kRecentFirst + uint32_t(m_recentFiles.size())) {
        const std::string path = m_recentFiles[command - kRecentFirst].ToUtf8();
        OpenPath(path);
    } else if (command == kExit) {
        if (m_frame) m_frame->Close();
    } else if (command == kAbout) {
        ShowAbout();
    } else if (command == kViewerFullScreen || command == kProjectorFullScreen) {
        m_view->EnterFullScreen();
    }
}

bool VQPlayerShell::IsCommandEnabled(uint32_t command) {
    // The Viewer's Open waits while it plays the presentation it carries.
    if (command == VQPlayerCommands::kFileOpen && m_program == VQPlayerProgram::viewer)
        return !(m_document && m_document->IsEmbedded());
    return true;
}

void VQPlayerShell::OnFrameClosing() {
    if (m_program == VQPlayerProgram::projector && m_frame && !m_frame->IsFullScreen()) {
        VQPlayerWindowPlacement placement;
        int32_t x = 0, y = 0, w = 0, h = 0;
        m_frame->GetPlacement(x, y, w, h);
        placement.left = x;
        placement.top = y;
        placement.right = x + w;
        placement.bottom = y + h;
        const std::vector<uint8_t> data = VQWritePlayerWindowPlacement(placement);
        m_settings.SetBinary(VQPlayerSettingsSection(m_program, m_version), u"Window Placement", data.data(),
                             data.size());
    }
    if (m_takeAway) m_takeAway->Close();
    if (m_ticker) m_ticker->Stop();
    if (m_live) m_live->Detach();
    if (m_view) m_view->Close();
}

// ---- the view's events ----
void VQPlayerShell::OnViewSize(int32_t width, int32_t height) {
    if (m_takeAway) m_takeAway->OnSize();
    else if (m_view) m_view->OnSize(width, height);
}

void VQPlayerShell::OnViewMouse(int32_t x, int32_t y, int event, bool leftDown, bool doubleClick) {
    if (m_takeAway) m_takeAway->OnMouse(x, y, event, leftDown);
    else if (m_view) m_view->OnMouse(x, y, event, leftDown, doubleClick);
}

void VQPlayerShell::WriteTestFiles() {
    if (!m_frame || !m_frame->Exists()) return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    m_frame->GetViewScreenPosition(x, y);
    m_frame->GetViewSize(width, height);
    m_testFiles.AfterTick(x, y, width, height,
                          [this](int32_t left, int32_t top, int32_t w, int32_t h, uint8_t* rgb, size_t stride) {
                              CopyViewPixels(left, top, w, h, rgb, stride);
                          });
}

void VQPlayerShell::OnViewKey(int keyCode, uint32_t character, bool down) {
    if (m_takeAway) m_takeAway->OnKey(keyCode, character, down);
    else if (m_view) m_view->OnKey(keyCode, character, down);
}

void VQPlayerShell::CopyViewPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                   size_t stride) {
    if (m_takeAway) m_takeAway->CopyPixels(VQRect(x, y, x + width, y + height), rgb, stride);
    else if (m_view) m_view->CopyPixels(VQRect(x, y, x + width, y + height), rgb, stride);
    else VQCopyViewPixels(nullptr, VQRect(x, y, x + width, y + height), rgb, stride);
}

void VQPlayerShell::OnFilesDropped(const std::vector<std::string>& paths) {
    if (!paths.empty() && IsCommandEnabled(VQPlayerCommands::kFileOpen)) OpenPath(paths.front());
}

// ---- the view's host ----
void VQPlayerShell::Repaint(const VQRect& pixels) {
    if (!m_frame || pixels.IsEmpty()) return;
    m_testFiles.OnRepaint();
    m_frame->RepaintView(pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top);
}

void VQPlayerShell::SetCursorShape(VQCursorShape shape) {
    if (!m_frame || shape == m_shownCursor) return;
    m_shownCursor = shape;
    const VQToolkitCursor* cursor = shape == VQCursorShape::hand   ? m_handCursor.get()
                                    : shape == VQCursorShape::grab ? m_grabCursor.get()
                                    : shape == VQCursorShape::text ? m_textCursor.get()
                                                                   : nullptr;
    if (shape == VQCursorShape::none) m_frame->SetViewCursorNone();
    else if (cursor) m_frame->SetViewCursor(*cursor);
    else m_frame->SetViewCursorArrow();
}

bool VQPlayerShell::IsFullScreen() const { return m_frame && m_frame->IsFullScreen(); }

void VQPlayerShell::SetFullScreen(bool on) {
    if (m_frame) m_frame->SetFullScreen(on);
}

void VQPlayerShell::FitClientSize(int32_t width, int32_t height) {
    if (m_frame) m_frame->SetViewSize(width, height);
}

void VQPlayerShell::GetClientSize(int32_t& width, int32_t& height) const {
    width = height = 0;
    if (m_frame) m_frame->GetViewSize(width, height);
}

VQPoint VQPlayerShell::GetPointerPosition() const {
    int32_t x = 0, y = 0;
    if (m_frame) m_frame->GetPointer(x, y);
    return VQPoint(x, y);
}

void VQPlayerShell::StartFrameTimer(uint32_t periodMs) {
    if (m_ticker) m_ticker->Start(periodMs);
}

void VQPlayerShell::StopFrameTimer() {
    if (m_ticker) m_ticker->Stop();
}

void VQPlayerShell::SetNextTick(int64_t dueMs) {
    // The view's clock and the ticker's are both the monotonic clock.
    if (m_ticker) m_ticker->SetNextDue(dueMs * 1000000);
}

void VQPlayerShell::PostExit() {
    if (m_frame) m_frame->PostCommand(VQPlayerCommands::kExit);
}
