#pragma once
// VQPluginEditorFrame: the plug-in's modal theme editor, one top-level window that exists
// only while the host's VQEditActor runs. It shows the actor's theme design in the
// Studio's theme frame (its view with the stage editor in the middle, the docking panes
// around it, the Designer's Output and Theme Assets panes) under the plug-in's ribbon, loads
// the design from the actor's blob or its test movie, and ends the editing run with Save
// and Close (the new blob in the actor record) or Close Without Saving. Its commands:
// Save and Close, Save Without Closing, Close Without Saving, Test, undo and redo, the
// panes' toggles, Help and the stage's; the keys of its key table (VQPluginAccelerators).
// The application menu offers no command that would open, save or close the design as a
// file. There is no auto-save either: the design lives in the host's document.
//
// The window tests switch on a state file (VQ_TEST_PLUGIN_STATE_FILE; lines "key value")
// (written as the run goes on, the ribbon's and the stage's own lines with it) and the
// keyboard shortcuts Ctrl+9 for Save and Close and Ctrl+8 for Test.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/settings/VQSettingsStore.h"
#include "platform/toolkit/VQToolkit.h"
#include "plugin/document/VQPluginThemeDoc.h"
#include "plugin/editor/VQActorDocumentSlot.h"
#include "plugin/host/PluginActorRecord.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/shell/frame/VQEditModeWorkspaces.h"
#include "studio/shell/looks/VQVisualManager.h"
#include "studio/shell/themes/VQThemeIndex.h"
#include "studio/shell/window/VQAppThemeFrame.h"
#include "studio/shell/window/VQStudioRibbonBand.h"

class VQAppOutputToolbar;
class VQAppThemeAssetToolbar;
class VQDesignerTrace;
class VQFontListThread;
class VQStudioStagePageHost;

class VQPluginEditorFrame : public VQToolkitFrameClient, private VQDocumentHost, private VQAppThemeFrameHost {
public:
    // The frame's own commands.
    static constexpr uint32_t kSaveAndClose = 33349;
    static constexpr uint32_t kSaveWithoutClosing = 33348;
    static constexpr uint32_t kCloseWithoutSaving = 33347;
    static constexpr uint32_t kTestMovie = 33367;
    static constexpr uint32_t kUndo = 57643;
    static constexpr uint32_t kRedo = 57644;
    // Undo and redo here take the newest step (the plug-in's buttons have no list).
    static constexpr int32_t kNewestStep = -1;
    static constexpr uint32_t kAbout = 57664;
    static constexpr uint32_t kHelp = 57670;
    static constexpr uint32_t kExit = 57665;

    // The window's title for the actor: "Corvantide Designer <major> - Adobe® Flash®
    // Extension - Actor: <name>".
    static std::string TitleFor(const VQString& majorVersion, const VQString& actorName);

    // Made hidden over the record; settingsKey: the plug-in's key in the settings (the
    // workspace layouts live under it); playerProgram: the player "Test" runs; fonts: the
    // font worker the ribbon's font boxes wait for (null: empty boxes).
    VQPluginEditorFrame(PluginActorRecord& record, const std::string& title, const VQString& settingsKey,
                        std::string playerProgram, std::string versionText, VQFontListThread* fonts = nullptr);
    ~VQPluginEditorFrame() override;
    VQPluginEditorFrame(const VQPluginEditorFrame&) = delete;
    VQPluginEditorFrame& operator=(const VQPluginEditorFrame&) = delete;

    // Fills the design: from the record's blob, or from its test movie when there is no
    // blob or it does not load (the blob is then dropped and the record says so).
    void LoadActorDocument();
    // Shows the frame where the last run left it (while that lies on the screen), else
    // at 8/10 of the screen in its middle, and runs the nested loop until Save and Close
    // (true) or Close Without Saving or the close box (false). The frame's place and its
    // panes' arrangement are kept for the next run.
    bool RunModal();

    // ---- VQToolkitFrameClient ----
    void OnCommand(uint32_t command) override;
    bool IsCommandEnabled(uint32_t command) override;
    bool IsCommandChecked(uint32_t command) override;
    bool CanFrameClose() override;
    void OnFrameClosing() override;
    void OnViewSize(int32_t width, int32_t height) override;
    void OnViewMouse(int32_t, int32_t, int, bool, bool) override {}
    void OnViewKeyDown(int, bool) override {}
    void OnViewKeyUp(int) override {}
    void OnViewChar(uint32_t) override {}
    void CopyViewPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;

private:
    // ---- VQDocumentHost ----
    Answer ShowMessage(uint32_t stringId, const VQString& text, Icon icon, Buttons buttons) override;
    // Shown while the notice's bit of the plug-in's "Warning Flags" is set; "Don't show
    // this message again." clears it.
    void ShowOneTimeNotice(uint32_t stringId, uint32_t flagBit, const VQString& text, Icon icon) override;
    bool HasStageEditor() const override { return m_stage != nullptr; }
    // ---- VQAppThemeFrameHost ----
    void SelectMainCategory(int32_t) override {}
    void ShowStageStatusPanes(bool) override {}
    void OnThemeApplied() override {}
    void OnStageTicked() override { WriteTestState(); }

    // The state the ribbon shows for a command (enabled, checked); nothing: as drawn.
    std::optional<std::pair<bool, bool>> CommandState(int32_t command);
    VQStudioStagePane* GetStagePane() const;
    // The commands' states may have changed: the ribbon draws them again.
    void RefreshRibbon();
    // The Designer's Output pane (the design's output) and Theme Assets pane (the
    // design's theme) beside the theme frame's.
    void AddDesignerPanes();
    // The help folder's start page, in the desktop's program for it.
    void OpenHelp();
    void SaveAndClose();
    // Stores the design in the record; false (and the author is told, the old blob kept)
    // when it could not be written.
    bool StoreBlob();
    void CloseWithoutSaving();
    void TestMovie();
    void AttachStage();
    void WriteTestState() const;

    PluginActorRecord& m_record;
    VQString m_settingsKey;
    std::string m_playerProgram;
    std::string m_versionText;
    std::string m_stateFile;
    VQSettingsStore m_store;
    VQPluginThemeDoc m_document;
    VQActorDocumentSlot m_slot{m_document};
    VQToolkitCommandTable m_commands;
    std::unique_ptr<VQToolkitFrame> m_frame;
    VQEditModeWorkspaces m_workspaces;
    VQThemeIndex m_themes;
    VQLookState m_lookState;
    std::unique_ptr<VQVisualManager> m_lookOwner;
    const VQVisualManager* m_look = nullptr;
    std::unique_ptr<VQStudioRibbonBand> m_ribbon;
    std::unique_ptr<VQAppThemeFrame> m_themeFrame;
    std::unique_ptr<VQAppOutputToolbar> m_output;
    std::unique_ptr<VQAppThemeAssetToolbar> m_assets;
    // The theme's scripts trace into the design's output while the editor is open.
    std::unique_ptr<VQDesignerTrace> m_trace;
    VQStudioStagePageHost* m_stage = nullptr;
    VQToolkitNestedLoop m_loop;
    // With a state file: the state is written again every 250 ms while the run goes on.
    std::unique_ptr<VQToolkitTicker> m_stateTicker;
    bool m_closing = false;
    // The state files written (the window tests see the loop go on).
    mutable uint64_t m_stateWrites = 0;
};
