/*
 * Maps a design's operating mode to one of two docking layouts and swaps the layouts as the mode
 * changes. A mode goes through WorkspaceOfMode to a workspace number, and KeyOf turns that number
 * into the settings key that VQEditModeWorkspaces loads from or saves to. m_current says whose
 * layout the frame shows, so Start has to set it before the first SwitchToMode.
 */
#include "designer/layout/VQDesignWorkspaces.h"

#include <utility>

#include "platform/settings/VQSettingsStore.h"
#include "studio/shell/frame/VQEditModeWorkspaces.h"

std::vector<std::string> VQDesignWorkspaces::DefaultPanes(int32_t workspace) {
    if (workspace == kSampleWorkspace) return {"gallery", "acts", "currentAct", "sequencer", "output"};
    return {"output", "themeAssets"};
}

std::vector<std::string> VQDesignWorkspaces::PaneNames() {
    return {"output", "sequencer", "themeAssets", "currentAct", "gallery", "acts"};
}

int32_t VQDesignWorkspaces::WorkspaceOfMode(int32_t mode) {
    switch (mode) {
    case -1:
    case 0: return kAssetWorkspace;
    case 1: return kSampleWorkspace;
    default: return 0;
    }
}

int32_t VQDesignWorkspaces::MainCategoryOfMode(int32_t mode) { return mode == 0 ? 1 : mode == 1 ? 2 : -1; }

VQDesignWorkspaces::VQDesignWorkspaces(VQSettingsStore& store, VQString profileKey)
    : m_store(store), m_profileKey(std::move(profileKey)) {}

VQString VQDesignWorkspaces::KeyOf(int32_t workspace) const {
    VQString key = m_profileKey;
    key += u"\\Workspace\\Theme\\Authoring\\";
    key += workspace == kSampleWorkspace ? u"Sample" : u"Asset";
    return key;
}

void VQDesignWorkspaces::Start(int32_t designMode) {
    // The frame opens on the design's own workspace: the sample's in mode 1, else the assets'.
    m_current = designMode == 1 ? kSampleWorkspace : kAssetWorkspace;
}

std::optional<std::string> VQDesignWorkspaces::LoadLayout(int32_t workspace) const {
    return VQEditModeWorkspaces::LoadLayoutAt(m_store, KeyOf(workspace));
}

void VQDesignWorkspaces::SaveLayout(int32_t workspace, const std::string& layout) {
    VQEditModeWorkspaces::SaveLayoutAt(m_store, KeyOf(workspace), layout);
}

// With 213 current, mode 1 gives target 214: currentLayout is saved under the Asset key, 214
// becomes current and the Sample layout is answered. Mode 10 gives target 0 and changes nothing.
std::optional<std::string> VQDesignWorkspaces::SwitchToMode(int32_t mode, const std::string& currentLayout) {
    const int32_t target = WorkspaceOfMode(mode);
    if (target == 0 || target == m_current) return std::nullopt;
    // Must come before m_current changes, or the old panes' arrangement would overwrite the new
    // workspace's saved one.
    SaveLayout(m_current, currentLayout);
    m_current = target;
    m_store.SetNumber(m_profileKey, VQString(VQEditModeWorkspaces::kVisualStateName), uint32_t(target));
    return LoadLayout(target).value_or(std::string());
}
