/*
 * Maps operating modes to workspaces and moves docking layouts to and from the settings store.
 * Start picks the current workspace from the saved state and the document's mode; after that,
 * SwitchToMode stores the outgoing layout and loads the incoming one. Start has to come first,
 * because m_current decides under which key the outgoing layout is written.
 */
#include "studio/shell/frame/VQEditModeWorkspaces.h"

#include <utility>

#include "platform/settings/VQSettingsStore.h"

uint32_t VQEditModeWorkspaces::DefaultPanes(int32_t workspace) {
    return workspace == kPresentation ? kTimeline | kScenePreview | kGallery : 0;
}

VQEditModeWorkspaces::VQEditModeWorkspaces(VQSettingsStore& store, VQString profileKey)
    : m_store(store), m_profileKey(std::move(profileKey)) {}

int32_t VQEditModeWorkspaces::WorkspaceOfMode(int32_t mode) {
    switch (mode) {
        case 11: return kPresentation;
        case 12: return kPublish;
        case 10:
        case -1: return kThemeSelection;
        default: return 0;
    }
}

int32_t VQEditModeWorkspaces::MainCategoryOfMode(int32_t mode) {
    return mode == 11 ? 1 : mode == 12 ? 3 : -1;
}

VQString VQEditModeWorkspaces::KeyOf(int32_t workspace) const {
    // Any id other than the two tested, 0 included, gets the theme key.
    const char16_t* leaf = workspace == kPresentation ? u"Presentation" : workspace == kPublish ? u"Publish" : u"Theme";
    VQString key = m_profileKey;
    key += u"\\Workspace\\Presentation\\Authoring\\";
    key += leaf;
    return key;
}

void VQEditModeWorkspaces::Start(int32_t documentMode) {
    const int32_t saved = int32_t(m_store.GetNumber(m_profileKey, VQString(kVisualStateName), kThemeSelection));
    // A stored number other than 216 or 217 becomes theme selection, so m_current never holds an
    // unknown id.
    m_current = saved == kPresentation || saved == kPublish ? saved : kThemeSelection;
    // The document's mode overrides the saved workspace in memory only; the setting is written on
    // a switch.
    if (documentMode >= 0)
        if (const int32_t workspace = WorkspaceOfMode(documentMode)) m_current = workspace;
}

std::optional<std::string> VQEditModeWorkspaces::LoadLayoutAt(const VQSettingsStore& store, const VQString& key) {
    VQSettingsStore::Value value;
    // A value of another kind counts as no saved layout.
    if (!store.GetValue(key, VQString(kLayoutName), value) || value.kind != VQSettingsStore::Kind::text)
        return std::nullopt;
    return value.text.ToUtf8();
}

void VQEditModeWorkspaces::SaveLayoutAt(VQSettingsStore& store, const VQString& key, const std::string& layout) {
    store.SetText(key, VQString(kLayoutName), VQString::FromUtf8(layout));
}

std::optional<std::string> VQEditModeWorkspaces::LoadLayout(int32_t workspace) const {
    return LoadLayoutAt(m_store, KeyOf(workspace));
}

void VQEditModeWorkspaces::SaveLayout(int32_t workspace, const std::string& layout) {
    SaveLayoutAt(m_store, KeyOf(workspace), layout);
}

std::optional<std::string> VQEditModeWorkspaces::SwitchToMode(int32_t mode, const std::string& currentLayout) {
    const int32_t target = WorkspaceOfMode(mode);
    if (target == 0 || target == m_current) return std::nullopt;
    // This must precede the change of m_current, or the old frame's layout would land under the
    // new workspace's key.
    SaveLayout(m_current, currentLayout);
    m_current = target;
    m_store.SetNumber(m_profileKey, VQString(kVisualStateName), uint32_t(target));
    return LoadLayout(target);
}
