#pragma once
// The document frame's workspaces: one docking layout per operating mode of the
// presentation (theme selection, presentation editing, publishing), each saved in the
// settings under its own key, so that each mode shows its own panes and a layout the
// author arranged comes back after a restart. The last workspace shown is remembered
// in "Visual State".
//
// Layouts are the docking manager's own texts; this model only keeps them and decides
// when to save and which to apply.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/text/VQString.h"

class VQSettingsStore;

class VQEditModeWorkspaces {
public:
    // Workspace ids: theme selection, presentation, publish.
    static constexpr int32_t kThemeSelection = 215;
    static constexpr int32_t kPresentation = 216;
    static constexpr int32_t kPublish = 217;
    static constexpr const char16_t* kVisualStateName = u"Visual State";
    static constexpr const char16_t* kLayoutName = u"Layout";

    // The panes of the frame.
    enum Pane : uint32_t { kTimeline = 1, kScenePreview = 2, kGallery = 4, kActs = 8 };
    // What the first run shows: presentation editing the gallery, the current act's
    // preview and the sequencer; the other workspaces none.
    static uint32_t DefaultPanes(int32_t workspace);

    // profileKey: the Studio's profile key ("Software\Velquar\Corvantide\2011\Studio").
    VQEditModeWorkspaces(VQSettingsStore& store, VQString profileKey);

    // The workspace of an operating mode: 10 (or no presentation, -1) theme selection,
    // 11 presentation, 12 publish; 0 for the theme-authoring modes, which keep the
    // workspace shown.
    static int32_t WorkspaceOfMode(int32_t mode);
    // The ribbon's main category for a mode: none (-1) for 10, 1 for 11, 3 for 12.
    static int32_t MainCategoryOfMode(int32_t mode);
    // The stage's status-bar panes show only in presentation editing.
    static bool ShowsStagePanes(int32_t mode) { return mode == 11; }

    // The settings key of a workspace.
    VQString KeyOf(int32_t workspace) const;

    // Creation: the current workspace from "Visual State" (theme selection when unset),
    // then the one of the document's mode (mode < 0: no document, it stays).
    void Start(int32_t documentMode);
    int32_t GetCurrent() const { return m_current; }

    // The saved layout of a workspace; nullopt when none was saved (the first run).
    std::optional<std::string> LoadLayout(int32_t workspace) const;
    void SaveLayout(int32_t workspace, const std::string& layout);
    // A layout text kept under a settings key (value "Layout"), for other frames' own
    // workspaces too; nullopt when none was saved.
    static std::optional<std::string> LoadLayoutAt(const VQSettingsStore& store, const VQString& key);
    static void SaveLayoutAt(VQSettingsStore& store, const VQString& key, const std::string& layout);

    // A switch to the workspace of mode while the frame shows currentLayout: when it
    // differs from the current one, the current layout is saved and the new workspace
    // becomes current and is remembered; answers the layout to apply (nullopt: keep the
    // frame as it is, also when the new workspace has no saved layout).
    std::optional<std::string> SwitchToMode(int32_t mode, const std::string& currentLayout);

private:
    VQSettingsStore& m_store;
    VQString m_profileKey;
    int32_t m_current = kThemeSelection;
};
