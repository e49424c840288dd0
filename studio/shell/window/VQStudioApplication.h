#pragma once
// The Studio's program: start-up (engine, settings, folders, splash, installed-theme
// index, the main frame, the document named on the command line, the font list worker)
// and shut-down in the order that never leaves a worker, a document or a player behind
// the engine; the main frame's commands (workspaces, looks, help, About, Open, Exit), its
// status bar and the files dropped on it. The window is the toolkit's; what the frame
// shows is drawn by VQStudioFrameView. The document is the program's (a
// VQStudioDocumentSlot made by the factory given to Run), reached through the slot only.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings/VQSettingsStore.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitStatusBar.h"
#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "platform/toolkit/VQToolkitBandWindow.h"
#include "studio/shell/app/VQStudioSettings.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/commands/VQCommandDispatcher.h"
#include "studio/shell/fonts/VQFontListThread.h"
#include "studio/shell/frame/VQStatusBar.h"
#include "studio/shell/frame/VQStatusProgress.h"
#include "studio/shell/frame/VQStudioFrameView.h"
#include "studio/shell/frame/VQWorkspaces.h"
#include "studio/shell/looks/VQVisualManager.h"
#include "studio/shell/ribbon/VQRibbonCaptionMovie.h"
#include "studio/shell/ribbon/VQRibbonView.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"
#include "studio/shell/themes/VQThemeIndex.h"
#include "studio/shell/window/VQAppWebFrames.h"

class VQEngineSession;

// What the command line asks for.
struct VQStudioCommandLine {
    bool showSplash = true;          // "--no-splash" turns it off
    bool registerOnly = false;       // "--register": the desktop entry and file type, then the end
    std::string document;            // the first argument that is not a switch
    std::vector<std::string> unknown;
};
VQStudioCommandLine VQParseStudioCommandLine(const std::vector<std::string>& args);

// Registers the Studio with the desktop (its entry and the presentation file type in the
// user's data folder); the exit status.
int VQRegisterStudio(const std::string& executablePath);

class VQStudioApplication : public VQToolkitFrameClient,
                            public VQToolkitBandClient,
                            private VQStudioDocumentServices,
                            private VQCommandContext {
public:
    explicit VQStudioApplication(VQStudioDocumentFactory makeDocument);
    ~VQStudioApplication() override;

    // The whole program: parses the arguments, runs the loop, returns the exit status.
    static int Run(int argc, char** argv, VQStudioDocumentFactory makeDocument);

    // ---- VQToolkitFrameClient ----
    void OnCommand(uint32_t command) override;
    bool IsCommandEnabled(uint32_t command) override;
    bool IsCommandChecked(uint32_t command) override;
    void OnFrameClosing() override;
    void OnViewSize(int32_t width, int32_t height) override;
    void OnViewMouse(int32_t, int32_t, int, bool, bool) override {}
    void OnViewKeyDown(int, bool) override {}
    void OnViewKeyUp(int) override {}
    void OnViewChar(uint32_t) override {}
    void CopyViewPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnFilesDropped(const std::vector<std::string>& paths) override;
    bool CanFrameClose() override;
    // The status bar shows the highlighted menu item's status-bar text.
    void OnMenuHighlight(uint32_t command) override;

    // ---- VQToolkitBandClient: the ribbon ----
    void OnBandSize(int32_t width, int32_t height) override;
    void OnBandMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnBandMouseLeave() override;
    void OnBandRightClick(int32_t x, int32_t y) override;
    void CopyBandPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnBandControlChanged(uint32_t command, const std::string& value) override;

private:
    // ---- VQStudioDocumentServices ----
    VQMessageAnswer ShowMessage(const std::string& text, VQMessageButtons buttons, VQMessageIcon icon) override;
    void ShowOneTimeNotice(uint32_t flagBit, const std::string& text, VQMessageIcon icon) override;
    int32_t GetSettingsInt(const VQString& name, int32_t defaultValue) override;
    void WriteSettingsInt(const VQString& name, int32_t value) override;
    const VQThemeIndex& GetThemeIndex() const override { return m_themes; }
    bool ChooseSavePath(std::string& path) override;
    void ShowProgress(bool show, bool infinite) override;
    void SetProgress(int32_t value, const std::string* text) override;
    VQRibbonThemeCategories* GetRibbonThemeCategories() override;

    // ---- VQCommandContext: what the command table's conditions ask ----
    bool IsDocumentOpen() const override;
    bool IsWorkspaceEnabled(uint32_t id) const override;
    bool IsCurrentWorkspace(uint32_t id) const override;
    bool IsCurrentLook(uint32_t id) const override;
    std::optional<VQCommandState> GetWebFrameState(uint32_t id) const override;

    // The handlers of the commands the program does.
    void BindCommands();

    bool Start(const VQStudioCommandLine& line);
    // Start-up after the splash: the theme index, the frame, the document, the fonts.
    void ContinueStart();
    int Exit();
    void ShowSplash();
    void CloseSplash();
    // Opens a presentation and shows it in the Authoring workspace; a file that cannot be
    // opened is reported and nothing changes. A file already open only switches there.
    bool OpenDocumentFile(const std::string& path);
    void CloseDocument();
    // "Corvantide Studio 2011", and " - " and the open document's title.
    std::string FrameTitle() const;
    void UpdateTitle();
    void OpenHelp();
    void OnStatusControl(uint32_t id, int32_t value);
    // The toolkit's status-bar controls from the status bar's elements.
    void UpdateStatusControls();
    void SwitchWorkspace(uint32_t id);
    void ApplyLook(int32_t lookId, bool remember);
    void ShowAbout();
    std::vector<VQToolkitMenu> BuildMenus() const;
    // The ribbon: built in code, with the caption movie, in a band above the view.
    void CreateRibbon();
    // The ribbon was laid out again: the band's height, native controls and pixels follow.
    void RibbonChanged();
    // The open theme's categories changed: the bar is laid out again once the loop is
    // idle, once for all the changes of one document event.
    void ThemeCategoriesChanged();
    void ShowTestCategories();
    void SetRibbonCursor(int kind);
    // The caption movie's 50 ms tick: it advances, and the caption buttons take the
    // commands' states (only changed states reach the movie).
    void TickCaption();
    // The state the ribbon and the caption movie show; nothing leaves theirs.
    std::optional<std::pair<bool, bool>> CommandState(int32_t command);
    VQWorkspaces::Frames ExistingFrames() const;
    // ---- the help and resources workspaces ----
    // The web frame of a workspace frame, made the first time its workspace is shown, in
    // a pane over the view's client area; null for the other frames.
    VQAppWebBrowserFrame* WebFrame(VQWorkspaceFrame frame);
    // The web frame of the current workspace; null when another workspace is shown.
    VQAppWebBrowserFrame* ActiveWebFrame() const;
    // The panes follow the view's client area.
    void PlaceWebPanes();
    // The web frames go with their panes before the frame's window does.
    void DestroyWebFrames();
    VQWebTermsServices TermsServices();
    void Redraw();
    // Tests read the frame's state from a file (named by VQ_TEST_STUDIO_STATE_FILE).
    void WriteTestState() const;

    VQStudioVersion m_version;
    VQSettingsStore m_store;
    std::unique_ptr<VQStudioSettings> m_settings;
    VQStudioFolders m_folders;
    VQStudioCommandLine m_line;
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
    std::unique_ptr<VQStudioDocumentSlot> m_document;
    VQWorkspaceTitle m_title;
    VQStudioFrameView m_view;
    VQToolkitCommandTable m_commands;
    VQCommandDispatcher m_dispatcher{*this};
    bool m_closing = false;
    std::unique_ptr<VQToolkitFrame> m_frame;
    std::unique_ptr<VQToolkitStatusControls> m_statusControls;
    std::unique_ptr<VQToolkitSplashWindow> m_splash;
    std::string m_stateFile;
    // Tests hold the splash on the screen a while after its first paint to look at it.
    std::chrono::milliseconds m_splashHold{0};
    std::chrono::steady_clock::time_point m_splashShownAt;
    bool m_splashShown = false;
    std::unique_ptr<VQToolkitTicker> m_splashHoldTicker;
    std::unique_ptr<VQStudioRibbon> m_ribbon;
    std::unique_ptr<VQRibbonCaptionMovie> m_caption;
    std::unique_ptr<VQRibbonView> m_ribbonView;
    std::unique_ptr<VQToolkitBandWindow> m_band;
    std::unique_ptr<VQToolkitTicker> m_captionTicker;
    bool m_ribbonLayoutPending = false;
    std::unique_ptr<VQToolkitCursor> m_cursors[3];  // hand, open hand, text
    uint32_t m_lastCommand = 0;
    // The web workspaces: a pane each, holding its frame; tests let plain http of the
    // loopback address load (VQ_TEST_WEB_LOOPBACK).
    bool m_webLoopback = false;
    std::unique_ptr<VQToolkitDialog> m_resourcesPane, m_helpPane;
    std::unique_ptr<VQAppWebResourcesFrame> m_resourcesFrame;
    std::unique_ptr<VQAppWebHelpFrame> m_helpFrame;
    int32_t m_termsAsked = 0;
};
