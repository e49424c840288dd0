#pragma once
// The Viewer's and the Projector's program: start-up (engine, settings, command line,
// the document named there or carried by the program), the main frame with its menus,
// recent files and window placement, the playback view in it, the About box, and exit.
// The window is the toolkit's; what the program decides is in players/view.

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/VQTerminationRequest.h"
#include "platform/settings/VQSettingsStore.h"
#include "platform/timer/VQFrameTimer.h"
#include "platform/toolkit/VQToolkit.h"
#include "players/view/VQPlaybackView.h"
#include "players/view/VQPlayerEngine.h"
#include "players/view/VQPlayerStartup.h"
#include "players/view/VQViewKeys.h"
#include "players/view/VQViewerLive.h"
#include "players/viewer/VQViewerDocument.h"
#include "players/window/VQTakeAwayWindow.h"
#include "players/window/VQViewTestFiles.h"

class VQPlayerShell : public VQToolkitFrameClient, public VQPlaybackViewHost {
public:
    explicit VQPlayerShell(VQPlayerProgram program);
    ~VQPlayerShell() override;

    // The whole program: parses the arguments, runs the loop, returns the exit status.
    static int Run(VQPlayerProgram program, int argc, char** argv);

    // ---- VQToolkitFrameClient ----
    void OnCommand(uint32_t command) override;
    bool IsCommandEnabled(uint32_t command) override;
    void OnFrameClosing() override;
    void OnViewSize(int32_t width, int32_t height) override;
    void OnViewMouse(int32_t x, int32_t y, int event, bool leftDown, bool doubleClick) override;
    void OnViewKeyDown(int keyCode, bool menuModifier) override { m_keys.OnKeyDown(keyCode, menuModifier); }
    void OnViewKeyUp(int keyCode) override { m_keys.OnKeyUp(keyCode); }
    void OnViewChar(uint32_t character) override { m_keys.OnChar(character); }
    void CopyViewPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnFilesDropped(const std::vector<std::string>& paths) override;

    // ---- VQPlaybackViewHost ----
    void Repaint(const VQRect& pixels) override;
    void SetCursorShape(VQCursorShape shape) override;
    bool IsFullScreen() const override;
    void SetFullScreen(bool on) override;
    void FitClientSize(int32_t width, int32_t height) override;
    void GetClientSize(int32_t& width, int32_t& height) const override;
    VQPoint GetPointerPosition() const override;
    void StartFrameTimer(uint32_t periodMs) override;
    void StopFrameTimer() override;
    void SetNextTick(int64_t dueMs) override;
    void PostExit() override;

private:
    bool Start(const VQPlayerCommandLine& line);
    int Exit();
    // Opens a viewer file; a failure tells the user (naming the file) and keeps the show
    // that was playing.
    bool OpenPath(const std::string& path);
    // The presentation the program carries, when it has one.
    bool OpenEmbedded();
    // Take-away mode on a take-away (the launcher's executable or a ".vqce" record
    // file): the take-away window takes the view's place; the show that played closes.
    void OpenTakeAway(const std::string& path);
    void PlayDocument();
    void ShowError(const std::string& message);
    void ShowAbout();
    std::vector<VQToolkitMenu> BuildMenus() const;
    void LoadCursors();
    void SaveSettings();
    // Tells the user, once each, of settings a damaged file lost and of settings that
    // could not be saved.
    void ReportSettingsProblems();
    // A key press joined from the toolkit's key and character events.
    void OnViewKey(int keyCode, uint32_t character, bool down);
    // For the window tests (see VQViewTestFiles), after each tick.
    void WriteTestFiles();

    VQPlayerProgram m_program;
    VQPlayerVersion m_version;
    VQPlayerCommandLine m_line;
    VQToolkitCommandTable m_commands;
    VQSettingsStore m_settings;
    std::vector<VQString> m_recentFiles;
    std::unique_ptr<VQPlayerEngine> m_engine;
    std::unique_ptr<VQViewerDocument> m_document;
    VQMonotonicTimerClock m_clock;
    std::unique_ptr<VQPlaybackView> m_view;
    // Take-away mode: the take-away window takes the view's place.
    std::unique_ptr<VQAppTakeAwayWindow> m_takeAway;
    // Any other mode presents to the live audience.
    std::unique_ptr<VQViewerLive> m_live;
    std::unique_ptr<VQToolkitReadWatch> m_liveWatch;
    // SIGTERM closes the window as the window manager's close does (Run makes it).
    VQTerminationRequest* m_termination = nullptr;
    std::unique_ptr<VQToolkitReadWatch> m_terminationWatch;
    std::unique_ptr<VQToolkitFrame> m_frame;
    std::unique_ptr<VQToolkitTicker> m_ticker;
    std::unique_ptr<VQToolkitCursor> m_handCursor, m_grabCursor, m_textCursor;
    VQCursorShape m_shownCursor = VQCursorShape::arrow;
    VQViewTestFiles m_testFiles;
    VQViewKeyJoiner m_keys{[this](int keyCode, uint32_t character, bool down) { OnViewKey(keyCode, character, down); }};
};
