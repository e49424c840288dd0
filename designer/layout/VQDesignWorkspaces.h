#pragma once
// The theme-design frame's workspaces: one docking layout per operating mode of the
// design (213 asset management, 214 sample presentation), each saved in the settings
// under its own key, so that each mode shows its own panes and an arrangement the author
// made comes back, also after a restart. The last one shown is kept in "Visual State".
//
// Layouts are the docking manager's own texts; this model keeps them and decides when
// to save and which to apply. The Studio's presentation workspaces are another model
// (VQEditModeWorkspaces) and other keys.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"

class VQSettingsStore;

class VQDesignWorkspaces {
public:
    static constexpr int32_t kAssetWorkspace = 213;
    static constexpr int32_t kSampleWorkspace = 214;

    // The panes the first run shows in a workspace, by their docking names: asset
    // management the Output and Theme Assets panes, the sample presentation the Studio's
    // four and the Output pane.
    static std::vector<std::string> DefaultPanes(int32_t workspace);
    // Every pane of the frame, by its docking name.
    static std::vector<std::string> PaneNames();
    // The workspace of an operating mode (0 asset management, 1 sample presentation, -1
    // no design or theme); 0 for the modes that keep the workspace shown (10 to 13).
    static int32_t WorkspaceOfMode(int32_t mode);
    // The ribbon's main category of a mode: "Theme" (1) for 0, "Presentation" (2) for 1;
    // -1 (none chosen) for the others.
    static int32_t MainCategoryOfMode(int32_t mode);

    // profileKey: the program's profile key.
    VQDesignWorkspaces(VQSettingsStore& store, VQString profileKey);

    // "Workspace\Theme\Authoring\Asset" and "...\Sample" under the profile key.
    VQString KeyOf(int32_t workspace) const;

    // Creation: the sample presentation's workspace for a design in mode 1, else the
    // asset management's.
    void Start(int32_t designMode);
    int32_t GetCurrent() const { return m_current; }

    std::optional<std::string> LoadLayout(int32_t workspace) const;
    void SaveLayout(int32_t workspace, const std::string& layout);

    // A switch to the workspace of mode while the frame shows currentLayout: nothing
    // (nullopt) when the mode keeps the workspace or it is current already; otherwise the
    // current layout is saved, the new workspace becomes current and is remembered, and
    // its saved layout is answered (an empty text when none was saved).
    std::optional<std::string> SwitchToMode(int32_t mode, const std::string& currentLayout);

private:
    VQSettingsStore& m_store;
    VQString m_profileKey;
    int32_t m_current = kAssetWorkspace;
};
