#include "studio/shell/window/VQAppThemeFrame.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitDocking.h"
#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/commands/VQCommandIds.h"

namespace {

struct PaneEntry {
    VQAppThemeFrame::Pane pane;
    const char* name;  // saved arrangements name the pane by it
    const char* caption;
    uint32_t command;
    VQEditModeWorkspaces::Pane bit;
};

// In the order the panes are made.
constexpr PaneEntry kPanes[] = {
    {VQAppThemeFrame::Pane::timeline, "sequencer", "Sequencer", VQSettingsCommands::kSequenceBar,
     VQEditModeWorkspaces::kTimeline},
    {VQAppThemeFrame::Pane::scenePreview, "currentAct", "Current Act", VQSettingsCommands::kCurrentActBar,
     VQEditModeWorkspaces::kScenePreview},
    {VQAppThemeFrame::Pane::gallery, "gallery", "Gallery", VQSettingsCommands::kGalleryBar,
     VQEditModeWorkspaces::kGallery},
    {VQAppThemeFrame::Pane::acts, "acts", "Presentation Acts", VQSettingsCommands::kActsBar,
     VQEditModeWorkspaces::kActs},
};

// The document makes the panes' windows by the same numbers.
static_assert(int(VQDocumentPane::kTimeline) == int(VQAppThemeFrame::Pane::timeline) &&
              int(VQDocumentPane::kScenePreview) == int(VQAppThemeFrame::Pane::scenePreview) &&
              int(VQDocumentPane::kGallery) == int(VQAppThemeFrame::Pane::gallery) &&
              int(VQDocumentPane::kActs) == int(VQAppThemeFrame::Pane::acts));

const PaneEntry& EntryOf(VQAppThemeFrame::Pane pane) { return kPanes[int(pane)]; }

const PaneEntry* EntryOfCommand(uint32_t id) {
    for (const PaneEntry& pane : kPanes)
        if (pane.command == id) return &pane;
    return nullptr;
}

// The operating mode a mode switch goes to.
std::optional<int32_t> ModeOfCommand(uint32_t id) {
    switch (id) {
        case VQStepCommands::kSelectTheme: return 10;
        case VQStepCommands::kPresentation: return 11;
        case VQStepCommands::kPublish: return 12;
        default: return std::nullopt;
    }
}

constexpr int32_t kModeThemeSelection = 10, kModePresentation = 11, kModePublish = 12;

VQToolkitRect ToolkitRect(const VQRect& rect) {
    return {rect.left, rect.top, std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top)};
}

}  // namespace

VQAppThemeFrame::VQAppThemeFrame(VQToolkitFrame& frame, const VQRect& client, VQEditModeWorkspaces& workspaces,
                                 VQStudioDocumentSlot& document, const VQThemeIndex& themes,
                                 const VQVisualManager* const& look, VQAppThemeFrameHost& host)
    : m_frame(frame), m_workspaces(workspaces), m_document(document), m_host(host) {
    m_dock = std::make_unique<VQToolkitDockFrame>(m_frame, ToolkitRect(client));
    m_view = std::make_unique<VQAppThemeView>(m_dock->GetCentre(), document, themes, look,
                                              [this](const std::string& path, bool withSample) {
                                                  ApplyTheme(path, withSample);
                                              },
                                              [this] { m_host.OnStageTicked(); });
    BuildInitialLayout(client);
}

VQAppThemeFrame::~VQAppThemeFrame() {
    SaveWorkspaceState();
    // What is in the slots goes before the windows it lives in.
    for (auto& content : m_contents) content.reset();
    m_view.reset();
    // The panes' windows go while the slots their size handlers look at are still here.
    m_dock.reset();
}

VQToolkitDialog& VQAppThemeFrame::GetPaneWindow(Pane pane) { return *m_dock->FindPane(EntryOf(pane).name); }

void VQAppThemeFrame::SetPaneContent(Pane pane, std::unique_ptr<VQAppSlotContent> content) {
    m_fromDocument[int(pane)] = false;
    m_contents[int(pane)] = std::move(content);
    if (m_contents[int(pane)]) {
        int32_t width = 0, height = 0;
        GetPaneWindow(pane).GetClientSize(width, height);
        m_contents[int(pane)]->OnSlotSize(width, height);
    }
}

void VQAppThemeFrame::AttachDocumentPanes(VQStudioPaneHost& host) {
    if (!m_document.IsOpen()) return;
    for (const PaneEntry& entry : kPanes) {
        const int index = int(entry.pane);
        if (m_contents[index]) continue;
        std::unique_ptr<VQAppSlotContent> content =
            m_document.MakePaneContent(VQDocumentPane(index), GetPaneWindow(entry.pane), host);
        if (!content) continue;
        SetPaneContent(entry.pane, std::move(content));
        m_fromDocument[index] = true;
    }
}

void VQAppThemeFrame::DetachDocumentPanes() {
    for (int index = 0; index < kPaneCount; ++index)
        if (m_fromDocument[index]) {
            m_contents[index].reset();
            m_fromDocument[index] = false;
        }
}

namespace {

// Where a pane docks and the size it docks with, for a client of width x height.
VQToolkitDockPaneLayout DefaultDockOf(const PaneEntry& pane, int32_t width, int32_t height) {
    // The gallery with the acts below it, the current act beside them, the sequencer
    // along the bottom.
    const int32_t galleryWidth = std::min(width / 3, 410);
    VQToolkitDockPaneLayout dock;
    dock.name = pane.name;
    dock.caption = pane.caption;
    switch (pane.pane) {
    case VQAppThemeFrame::Pane::timeline:
        dock.side = VQToolkitDockSide::bottom;
        dock.width = width;
        dock.height = std::min(height / 4, 300);
        break;
    case VQAppThemeFrame::Pane::scenePreview:
        dock.width = std::min(width / 4, 100);
        dock.height = height / 2;
        dock.row = 1;
        break;
    case VQAppThemeFrame::Pane::gallery:
        dock.width = galleryWidth;
        dock.height = height / 2;
        break;
    case VQAppThemeFrame::Pane::acts:
        dock.width = galleryWidth;
        dock.height = height / 2;
        dock.position = 1;
        break;
    }
    return dock;
}

int32_t WidthOf(const VQRect& client) { return std::max(1, client.right - client.left); }
int32_t HeightOf(const VQRect& client) { return std::max(1, client.bottom - client.top); }

}  // namespace

void VQAppThemeFrame::BuildInitialLayout(const VQRect& client) {
    m_firstLayout = client;
    m_client = client;
    // A frame made before the main frame's view has its lasting size lays its panes out
    // for the guess it has now, and again once the view settles (OnViewSettled).
    m_layoutFinal = m_host.IsViewSettled();
    for (const PaneEntry& pane : kPanes) {
        VQToolkitDialog& window = m_dock->AddPane(DefaultDockOf(pane, WidthOf(client), HeightOf(client)));
        const int index = int(pane.pane);
        window.SetSizeHandler([this, index](int32_t paneWidth, int32_t paneHeight) {
            if (m_contents[index]) m_contents[index]->OnSlotSize(paneWidth, paneHeight);
        });
    }
    if (!m_host.KeepsEditModeWorkspaces()) return;
    m_workspaces.Start(DocumentMode());
    const int32_t current = m_workspaces.GetCurrent();
    if (const std::optional<std::string> saved = m_workspaces.LoadLayout(current); saved && m_dock->LoadLayout(*saved)) {
        m_dock->Update();
    } else {
        m_madeDefaults = true;
        SaveDefaultWorkspaces();
    }
    ApplyEditModeWorkspace();
}

void VQAppThemeFrame::SaveDefaultWorkspaces() {
    // The first run: each workspace's own panes, saved.
    for (const int32_t workspace :
         {VQEditModeWorkspaces::kPresentation, VQEditModeWorkspaces::kPublish, VQEditModeWorkspaces::kThemeSelection}) {
        const uint32_t shown = VQEditModeWorkspaces::DefaultPanes(workspace);
        for (const PaneEntry& pane : kPanes) m_dock->ShowPane(pane.name, (shown & pane.bit) != 0);
        m_dock->Update();
        m_workspaces.SaveLayout(workspace, m_dock->SaveLayout());
    }
    if (m_workspaces.GetCurrent() != VQEditModeWorkspaces::kThemeSelection) LoadWorkspace(m_workspaces.GetCurrent());
}

std::vector<VQToolkitDockPaneSize> VQAppThemeFrame::GetDefaultPaneSizes() const {
    std::vector<VQToolkitDockPaneSize> sizes;
    for (const PaneEntry& pane : kPanes) {
        const VQToolkitDockPaneLayout dock = DefaultDockOf(pane, WidthOf(m_client), HeightOf(m_client));
        sizes.push_back({dock.name, dock.width, dock.height});
    }
    return sizes;
}

void VQAppThemeFrame::OnViewSettled(const VQRect& client) {
    if (m_layoutFinal) return;
    Place(client);
    m_firstLayout = client;
    m_layoutFinal = true;
    // A program with workspaces of its own lays them out itself
    // (VQStudioAddOn::OnThemeFrameSettled).
    if (!m_host.KeepsEditModeWorkspaces()) return;
    // The panes the author showed or hid meanwhile stay so: laid out again below, a pane
    // shown in the guessed room would otherwise be hidden again (or keep the guess's
    // width when shown later).
    std::vector<bool> shown;
    for (const PaneEntry& pane : kPanes) shown.push_back(m_dock->IsPaneShown(pane.name));
    if (m_madeDefaults) {
        // The defaults again, in their proportions of the lasting client.
        m_dock->SetPaneSizes(GetDefaultPaneSizes());
        SaveDefaultWorkspaces();
    } else if (const std::optional<std::string> saved = m_workspaces.LoadLayout(m_workspaces.GetCurrent())) {
        // The author's arrangement as it was saved, its docks' sizes as they were (a
        // layout in the guessed room may have squeezed them).
        m_dock->LoadLayout(*saved);
    }
    for (size_t i = 0; i < std::size(kPanes); ++i) m_dock->ShowPane(kPanes[i].name, shown[i]);
    m_dock->Update();
}

bool VQAppThemeFrame::ReopenLayoutForLateSettle() {
    if (!m_layoutFinal || !m_settledLayout || m_dock->SaveLayout() != *m_settledLayout) return false;
    m_settledLayout.reset();
    m_layoutFinal = false;
    return true;
}

bool VQAppThemeFrame::LoadWorkspace(int32_t workspace) {
    const std::optional<std::string> layout = m_workspaces.LoadLayout(workspace);
    if (!layout || !m_dock->LoadLayout(*layout)) return false;
    m_dock->Update();
    return true;
}

int32_t VQAppThemeFrame::DocumentMode() const { return m_document.IsOpen() ? m_document.GetOperatingMode() : -1; }

void VQAppThemeFrame::ApplyEditModeWorkspace(bool modeChanged) {
    if (!m_host.KeepsEditModeWorkspaces()) return;
    const int32_t mode = DocumentMode();
    if (VQEditModeWorkspaces::WorkspaceOfMode(mode) == 0) return;  // theme authoring keeps what it shows
    if (const std::optional<std::string> layout = m_workspaces.SwitchToMode(mode, m_dock->SaveLayout());
        layout && m_dock->LoadLayout(*layout))
        m_dock->Update();
    if (!m_document.IsOpen()) return;
    // The ribbon keeps the Authoring workspace's category until the author changes the mode.
    if (modeChanged) m_host.SelectMainCategory(VQEditModeWorkspaces::MainCategoryOfMode(mode));
    m_host.ShowStageStatusPanes(VQEditModeWorkspaces::ShowsStagePanes(mode));
    m_view->ShowPage(mode == kModeThemeSelection ? VQAppThemeView::kThemeSelectionPage : VQAppThemeView::kStagePage);
}

void VQAppThemeFrame::SwitchView(int32_t mode) {
    if (m_document.IsOpen() && m_document.GetOperatingMode() == mode) return;
    if (const std::optional<bool> changed = m_host.ChangeOperatingMode(mode)) {
        if (!*changed) return;
    } else {
        m_document.SetOperatingMode(mode);
    }
    ApplyEditModeWorkspace(true);
}

void VQAppThemeFrame::SaveWorkspaceState() {
    if (!m_host.KeepsEditModeWorkspaces()) return;
    if (m_layoutFinal) {
        m_workspaces.SaveLayout(m_workspaces.GetCurrent(), m_dock->SaveLayout());
        return;
    }
    // Gone before the view settled, the panes are laid out for a guess of the room: a
    // saved arrangement stays as it was, and defaults made for the guess are dropped, so
    // that the next frame makes them again.
    if (m_madeDefaults)
        for (const int32_t workspace : {VQEditModeWorkspaces::kPresentation, VQEditModeWorkspaces::kPublish,
                                        VQEditModeWorkspaces::kThemeSelection})
            m_workspaces.SaveLayout(workspace, std::string());
}

void VQAppThemeFrame::OnDocumentChanged() {
    m_view->OnDocumentChanged();
    ApplyEditModeWorkspace();
}

void VQAppThemeFrame::ApplyTheme(const std::string& path, bool withSample) {
    // The document says why a theme it cannot load was not bound, and stays as it was.
    if (!m_document.IsOpen() || !m_document.ApplyTheme(path, withSample)) return;
    m_document.SetOperatingMode(kModePresentation);
    m_host.OnThemeApplied();
    m_view->OnDocumentChanged();
    ApplyEditModeWorkspace(true);
    m_host.OfferVideoTutorials();
}

bool VQAppThemeFrame::IsFrameCommand(uint32_t id) { return EntryOfCommand(id) || ModeOfCommand(id); }

void VQAppThemeFrame::OnCommand(uint32_t id) {
    if (const PaneEntry* pane = EntryOfCommand(id)) {
        m_dock->ShowPane(pane->name, !m_dock->IsPaneShown(pane->name));
        m_dock->Update();
    } else if (const std::optional<int32_t> mode = ModeOfCommand(id)) {
        if (GetCommandState(id).enabled) SwitchView(*mode);
    }
}

VQCommandState VQAppThemeFrame::GetCommandState(uint32_t id) const {
    if (const PaneEntry* pane = EntryOfCommand(id)) return {true, m_dock->IsPaneShown(pane->name)};
    const int32_t mode = m_document.IsOpen() ? m_document.GetOperatingMode() : kModeThemeSelection;
    switch (id) {
        // The theme is chosen first; from then on the presentation and publishing.
        case VQStepCommands::kSelectTheme: return {mode == kModeThemeSelection, mode == kModeThemeSelection};
        case VQStepCommands::kPresentation: return {mode != kModeThemeSelection, mode == kModePresentation};
        case VQStepCommands::kPublish: return {mode != kModeThemeSelection, mode == kModePublish};
        default: return {false, false};
    }
}

bool VQAppThemeFrame::IsPaneShown(Pane pane) const { return m_dock->IsPaneShown(EntryOf(pane).name); }

void VQAppThemeFrame::Show(bool on) {
    m_dock->Show(on);
    m_view->SetActive(on);
}

bool VQAppThemeFrame::IsShown() const { return m_dock->IsShown(); }

void VQAppThemeFrame::Place(const VQRect& client) {
    m_client = client;
    m_dock->SetRect(ToolkitRect(client));
}

void VQAppThemeFrame::WriteState(std::ostream& out) const {
    out << "edit-workspace " << m_workspaces.GetCurrent() << "\n";
    out << "edit-mode " << DocumentMode() << "\n";
    for (const PaneEntry& pane : kPanes) {
        const VQToolkitRect rect = m_dock->GetPaneRect(pane.name);
        out << "pane-" << pane.name << " " << (m_dock->IsPaneShown(pane.name) ? 1 : 0) << " " << rect.x << " " << rect.y
            << " " << rect.width << " " << rect.height << "\n";
    }
    for (const auto& content : m_contents)
        if (content) content->WriteState(out);
    const VQToolkitRect centre = m_dock->GetCentreRect();
    out << "frame-centre " << centre.x << " " << centre.y << " " << centre.width << " " << centre.height << "\n";
    // The room the panes were first laid out in, and the docking frame's size now.
    int32_t dockWidth = 0, dockHeight = 0;
    m_dock->GetSize(dockWidth, dockHeight);
    out << "frame-first-layout " << m_firstLayout.right - m_firstLayout.left << " "
        << m_firstLayout.bottom - m_firstLayout.top << "\n";
    out << "frame-dock " << dockWidth << " " << dockHeight << "\n";
    m_view->WriteState(out);
}
