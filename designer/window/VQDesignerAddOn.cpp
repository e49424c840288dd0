/*
 * Connects the theme designer to the host application: it supplies document hooks, menus, command
 * handlers and the start page's texts, and owns the two extra panes docked in the theme frame.
 * Design and frame come and go independently, so their pointers are tested before use and
 * whichever arrives second completes the wiring. OnDesignChanged moves listeners and panes to the
 * new design, while OnThemeFrameMade, OnThemeFrameSettled and OnThemeFrameClosing make, resize and
 * drop the frame's parts in that order. A new design and a new frame both lead to
 * ApplyModeWorkspace, which matches dock layout, ribbon category and page to the design's mode.
 */
#include "designer/window/VQDesignerAddOn.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "assets/theme/VQCAssetTheme.h"
#include "designer/assets/VQThemeAssetColumnWidths.h"
#include "designer/document/VQDesignerDoc.h"
#include "designer/ribbon/VQDesignerRibbon.h"
#include "designer/trace/VQDesignerTrace.h"
#include "designer/trace/VQDesignerTraceCommands.h"
#include "designer/window/VQAppOutputToolbar.h"
#include "designer/window/VQAppThemeAssetToolbar.h"
#include "designer/window/VQAppThemeSettingsView.h"
#include "designer/window/VQDesignerThemeAspects.h"
#include "platform/toolkit/VQToolkit.h"
#include "studio/shell/commands/VQCommandDispatcher.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/commands/VQCommandTable.h"
#include "studio/shell/startpage/VQRecentFileEntry.h"
#include "studio/shell/themes/VQThemeIndex.h"
#include "studio/shell/window/VQAppThemeFrame.h"

VQDesignerAddOn::VQDesignerAddOn(std::string themesFolder)
    : m_themesFolder(std::move(themesFolder)), m_themeAspects(std::make_unique<VQDesignerThemeAspects>(m_services)) {}

// The theme can outlive the add-on, so it must not keep a listener that is gone.
VQDesignerAddOn::~VQDesignerAddOn() {
    if (m_listenedTheme) m_listenedTheme->RemoveListener(this);
}

VQThemeDocumentHooks VQDesignerAddOn::GetDocumentHooks() {
    VQThemeDocumentHooks hooks;
    // The maker captures nothing, but the hook below captures this, so the add-on has to outlive
    // the hooks it hands out.
    hooks.make = [](VQDocumentHost& host) -> std::unique_ptr<VQAppThemeDoc> {
        return std::make_unique<VQDesignerDoc>(host);
    };
    // The cast yields null both for no document and for one of another type, and OnDesignChanged
    // takes null as "no design open".
    hooks.changed = [this](VQAppThemeDoc* document) { OnDesignChanged(dynamic_cast<VQDesignerDoc*>(document)); };
    return hooks;
}

// Runs for a design opened, replaced or closed (null). The previous design must still exist at
// this point, because its two listeners are cleared through it before the pointer is replaced.
void VQDesignerAddOn::OnDesignChanged(VQDesignerDoc* design) {
    if (m_design) {
        m_design->SetOutputListener({});
        m_design->SetOutputBaseNameListener({});
    }
    m_design = design;
    // The theme's scripts trace into the design's output while one is open (the engine
    // is there then; it goes after the last design).
    if (!m_design) {
        // The trace object lives as long as some design is open: it is made for the first, kept
        // when one design follows another directly, and dropped with the last.
        m_trace.reset();
    } else if (!m_trace) {
        m_trace = std::make_unique<VQDesignerTrace>();
    }
    if (m_design)
        m_design->SetOutputListener([this](int level, bool raise) {
            // The pane is looked up when the report arrives, not when the listener is set, since
            // it is made and dropped with the frame while the design stays open.
            if (m_output) m_output->OnReport(level, raise);
            if (m_stateChanged) m_stateChanged();
        });
    if (m_design)
        m_design->SetOutputBaseNameListener([this](const std::string& name) {
            if (m_output) m_output->SetBaseFileName(name);
        });
    VQCAssetTheme* theme = m_design ? m_design->GetTheme() : nullptr;
    // Comparing first keeps this object from being added twice to the same theme. m_listenedTheme
    // remembers where it is registered, even after m_design has changed.
    if (theme != m_listenedTheme) {
        if (m_listenedTheme) m_listenedTheme->RemoveListener(this);
        m_listenedTheme = theme;
        if (theme) theme->AddListener(this);
    }
    // The panes and the settings are given null as well, which empties them when the last design
    // closes.
    if (m_output) m_output->Attach(m_design);
    if (m_settings) m_settings->Attach(m_design ? m_design->GetTheme() : nullptr);
    if (m_assets) m_assets->SetThemeAsset(m_design ? m_design->GetTheme() : nullptr);
    m_themeAspects->SetDesign(m_design);
    // Without a frame there is nothing to arrange yet; OnThemeFrameMade makes the same call once
    // there is one.
    if (m_frame && m_design) ApplyModeWorkspace();
}

// The aspect codes are tested as one inclusive range, so a code added between kChangeAspectList
// and kChangeAspectGroupEnd refreshes the aspects too. A mode change only matters here while a
// frame is open, since layouts and pages belong to it.
void VQDesignerAddOn::OnChange(VQChangeObject*, int code, void*) {
    if (code == VQCAssetTheme::kChangeOperatingMode && m_frame) ApplyModeWorkspace();
    // The theme's aspects or colour changed (by their commands, undo or redo).
    if (code == VQCAssetTheme::kChangeBackground ||
        (code >= VQCAssetTheme::kChangeAspectList && code <= VQCAssetTheme::kChangeAspectGroupEnd))
        m_themeAspects->Refresh();
}

void VQDesignerAddOn::OnRibbonBuilt(VQStudioRibbon& ribbon) {
    VQDesignerRibbon::Apply(ribbon);
    // The aspects need the new ribbon before Refresh, which would otherwise work on the previous
    // one.
    m_themeAspects->SetRibbon(&ribbon);
    m_themeAspects->Refresh();
}

// The pair is enabled first, then checked. Trace commands are answered from the trace switches;
// the remaining ids go to the theme aspects, whose answer is passed on as it is.
std::optional<std::pair<bool, bool>> VQDesignerAddOn::GetCommandState(uint32_t id) const {
    if (VQDesignerTraceCommands::IsTraceCommand(id))
        return std::pair{VQDesignerTraceCommands::IsEnabled(id), VQDesignerTraceCommands::IsChecked(id)};
    return m_themeAspects->GetState(id);
}

bool VQDesignerAddOn::IsDocumentCommandHeld(uint32_t id) const {
    // Save, Save As and Close wait while the sample presentation plays.
    const bool fileCommand =
        id == VQFileCommands::kSave || id == VQFileCommands::kSaveAs || id == VQFileCommands::kClose;
    // With no design open nothing is held back, and commands other than the three named above are
    // not held in any case.
    return fileCommand && m_design && !m_design->CanSaveOrClose();
}

void VQDesignerAddOn::SetServices(const VQStudioAddOnServices& services) {
    m_services = services;
    // Without a store there are no workspaces: m_workspaces stays null, and the methods that save,
    // load or switch layouts skip that part.
    if (m_services.store) m_workspaces = std::make_unique<VQDesignWorkspaces>(*m_services.store, m_services.profileKey);
}

// Gives -1 when no design is open or the design has no theme, a value that stands for no mode in
// the callers below.
int32_t VQDesignerAddOn::DesignMode() const { return m_design && m_design->GetTheme() ? m_design->GetThemeMode() : -1; }

int32_t VQDesignerAddOn::GetAuthoringMainCategory() const {
    const int32_t category = VQDesignWorkspaces::MainCategoryOfMode(DesignMode());
    // A negative category means the mode has none of its own, so authoring falls back to the theme
    // category.
    return category >= 0 ? category : VQDesignerRibbon::kThemeCategory;
}

void VQDesignerAddOn::DescribeStartPage(VQStartPageKind& kind) const {
    kind.title = "Themes";
    kind.newLabel = "New Theme";
    kind.openLabel = "Open Theme";
    // A design is no presentation to play in place of its snapshot.
    kind.previews = false;
    // The folder is copied, and the two functions below capture the copy, so they do not depend on
    // the add-on's lifetime.
    const std::string themes = m_themesFolder;
    kind.morePaths = [themes] {
        std::vector<std::string> designs;
        FindFilesRecursive(themes, "vqcd", designs);
        return designs;
    };
    kind.complete = [themes](VQRecentFileEntry& entry) {
        // An entry that already carries theme information is left as it is, and one that cannot be
        // opened is not looked up.
        if (!entry.CanOpen() || entry.theme) return;
        // "Publish for Studio" installs the theme under the design's name.
        const std::string installed = (std::filesystem::path(themes) / (entry.title + ".vqct")).string();
        ThemeInfoRecord record;
        if (!std::filesystem::exists(installed) || !VQThemeIndex::ReadThemeInfo(installed, record)) return;
        // The version text has to be made before the record is moved into the entry on the next
        // step.
        entry.themeVersionText = VQThemeVersionText(record.versionMajor, record.versionMinor, record.versionBuild);
        entry.theme = std::move(record);
    };
}

std::vector<VQToolkitMenu> VQDesignerAddOn::GetMenus() const {
    using namespace VQDesignerCommands;
    return {VQToolkitMenu{"&Theme",
                          {{VQCommandTable::MenuLabel(VQWorkspaceIds::kThemes), VQWorkspaceIds::kThemes, true},
                           {"", 0},
                           {VQCommandTable::MenuLabel(kAssetManagement), kAssetManagement, true},
                           {VQCommandTable::MenuLabel(kSamplePresentation), kSamplePresentation, true},
                           {"", 0},
                           {VQCommandTable::MenuLabel(kOutputBar), kOutputBar, true},
                           {VQCommandTable::MenuLabel(kThemeAssetBar), kThemeAssetBar, true}}},
            VQToolkitMenu{"T&race",
                          {{VQCommandTable::MenuLabel(kTraceActions), kTraceActions, true},
                           {VQCommandTable::MenuLabel(kTraceActionProcessor), kTraceActionProcessor, true},
                           {VQCommandTable::MenuLabel(kTraceMovieLoader), kTraceMovieLoader, true},
                           {VQCommandTable::MenuLabel(kTraceVerbose), kTraceVerbose, true},
                           {VQCommandTable::MenuLabel(kTraceToDebugger), kTraceToDebugger, true}}}};
}

// The commands are bound independently of any design or frame, so the handlers test for the design
// or the pane when they run and do nothing without it.
void VQDesignerAddOn::BindCommands(VQCommandDispatcher& dispatcher) {
    dispatcher.Bind(VQDesignerCommands::kPublishForStudio, [this](uint32_t) { PublishForStudio(); });
    dispatcher.Bind(VQDesignerDoc::kCommandAssetManagement,
                    [this](uint32_t) { ShowMode(VQDesignerDoc::kModeAssetManagement); });
    dispatcher.Bind(VQDesignerDoc::kCommandSamplePresentation,
                    [this](uint32_t) { ShowMode(VQDesignerDoc::kModeSamplePresentation); });
    dispatcher.Bind(VQDesignerCommands::kThemeAssetBar, [this](uint32_t) {
        if (m_assets) m_assets->Toggle();
    });
    dispatcher.Bind(VQDesignerCommands::kOutputBar, [this](uint32_t) {
        if (m_output) m_output->Toggle();
    });
    // Relies on the trace ids being consecutive from kActions to kToDebugger; WriteTestState walks
    // the same range.
    for (uint32_t id = VQDesignerTraceCommands::kActions; id <= VQDesignerTraceCommands::kToDebugger; ++id)
        dispatcher.Bind(id, [this](uint32_t command) {
            // The host is told only when Execute reports success, so a command that did nothing
            // causes no update.
            if (VQDesignerTraceCommands::Execute(command) && m_stateChanged) m_stateChanged();
        });
    using namespace VQThemeAspectCommands;
    for (const uint32_t id : {kDefaultAspect, kAddAspect, kEditAspect, kDeleteAspect, kDefaultBackgroundColor})
        dispatcher.Bind(id, [this](uint32_t command) {
            // When the aspects report that nothing was done, neither the stage nor the command
            // states are refreshed.
            if (!m_themeAspects->Run(command)) return;
            // The stage takes the presentation's new aspect or colour.
            if (m_services.documentChanged) m_services.documentChanged();
            if (m_stateChanged) m_stateChanged();
        });
}

void VQDesignerAddOn::ShowMode(int32_t mode) {
    if (!m_design) return;
    // The workspace is applied here as well as from OnChange, so the page and category come to the
    // front whether or not setting the mode sends a change notice.
    m_design->SetOperatingMode(mode);
    ApplyModeWorkspace();
}

// Reached from commands, theme changes, a new design and a new frame. It can be repeated for the
// same mode, and it tells the host about the state even when no layout was switched.
void VQDesignerAddOn::ApplyModeWorkspace() {
    if (!m_frame) return;
    const int32_t mode = DesignMode();
    VQToolkitDockFrame& dock = m_frame->GetDock();
    // The dock's present layout is handed over along with the mode, before another one is loaded
    // over it. An empty layout is passed over, because OnThemeFrameClosing stores empty strings
    // for defaults that were not final.
    if (m_workspaces)
        if (const std::optional<std::string> layout = m_workspaces->SwitchToMode(mode, dock.SaveLayout());
            layout && !layout->empty() && dock.LoadLayout(*layout))
            dock.Update();
    // For the other modes, including -1 for no design, the ribbon category and the page stay as
    // they are.
    if (mode == VQDesignerDoc::kModeAssetManagement || mode == VQDesignerDoc::kModeSamplePresentation) {
        if (m_services.selectMainCategory) m_services.selectMainCategory(VQDesignWorkspaces::MainCategoryOfMode(mode));
        m_frame->GetView().ShowPage(mode == VQDesignerDoc::kModeSamplePresentation
                                        ? VQAppThemeView::kStagePage
                                        : VQAppThemeView::kThemeSelectionPage);
    }
    if (m_stateChanged) m_stateChanged();
}

// Start must come before GetCurrent, as it takes the mode that the current workspace follows. The
// saved layout is used if the dock accepts it; if there is none or loading fails, the defaults are
// made.
void VQDesignerAddOn::BuildInitialLayout() {
    if (!m_frame || !m_workspaces) return;
    VQToolkitDockFrame& dock = m_frame->GetDock();
    m_workspaces->Start(DesignMode());
    const int32_t current = m_workspaces->GetCurrent();
    if (const std::optional<std::string> saved = m_workspaces->LoadLayout(current); saved && dock.LoadLayout(*saved)) {
        dock.Update();
        return;
    }
    // Remembered for later: it makes OnThemeFrameSettled lay the defaults out again, and
    // OnThemeFrameClosing discard them if the final size was not reached.
    m_madeDefaults = true;
    SaveDefaultWorkspaces();
}

// Needs both a frame and workspaces; its two callers check for them. The layouts are produced by
// really arranging the dock once per workspace and saving what results.
void VQDesignerAddOn::SaveDefaultWorkspaces() {
    // The first run: each workspace's own panes, saved, then the current one shown.
    VQToolkitDockFrame& dock = m_frame->GetDock();
    const int32_t current = m_workspaces->GetCurrent();
    std::string currentLayout;
    for (const int32_t workspace : {VQDesignWorkspaces::kAssetWorkspace, VQDesignWorkspaces::kSampleWorkspace}) {
        const std::vector<std::string> shown = VQDesignWorkspaces::DefaultPanes(workspace);
        // Goes through the names of all panes, not just the wanted ones, so that those left
        // showing by the previous workspace are hidden.
        for (const std::string& pane : VQDesignWorkspaces::PaneNames())
            dock.ShowPane(pane, std::find(shown.begin(), shown.end(), pane) != shown.end());
        dock.Update();
        m_workspaces->SaveLayout(workspace, dock.SaveLayout());
        if (workspace == current) currentLayout = dock.SaveLayout();
    }
    // The loop ends with the sample workspace's arrangement in the dock, so a reload is needed
    // only when another one is current. Changing the loop's order would break this.
    if (current != VQDesignWorkspaces::kSampleWorkspace && dock.LoadLayout(currentLayout)) dock.Update();
}

namespace {

// The sizes the Output and Theme Assets panes dock with in a frame of width x height:
// the Output pane across the bottom, a quarter of the height (at most 300), the assets a
// third of the width (at most 410), the whole height.
std::vector<VQToolkitDockPaneSize> DesignerPaneSizes(int32_t width, int32_t height) {
    // A frame of 1200 by 1000 gives an Output pane of 1200 by 250 and an assets pane of 400 by
    // 1000; at 1600 by 1400 both limits apply, giving 300 high and 410 wide. OnThemeFrameMade
    // takes the entries by position: Output first, assets second.
    width = std::max(1, width);
    height = std::max(1, height);
    return {{VQAppOutputToolbar::kPaneName, width, std::min(height / 4, 300)},
            {VQAppThemeAssetToolbar::kPaneName, std::min(width / 3, 410), height}};
}

}  // namespace

// The panes must be in the dock before BuildInitialLayout, because saved layouts and defaults
// arrange them by name. Applying the mode comes last, when there is a layout to switch from.
void VQDesignerAddOn::OnThemeFrameMade(VQAppThemeFrame& frame) {
    m_frame = &frame;
    m_madeDefaults = false;
    // The Designer has no theme selection: its page holds the theme settings.
    auto settings =
        std::make_unique<VQAppThemeSettingsView>(frame.GetView().GetPageWindow(VQAppThemeView::kThemeSelectionPage));
    // The view takes ownership of the settings below, so only this plain pointer remains here;
    // OnThemeFrameClosing clears it.
    m_settings = settings.get();
    m_settings->Attach(m_design ? m_design->GetTheme() : nullptr);
    frame.GetView().SetPageContent(VQAppThemeView::kThemeSelectionPage, std::move(settings));
    // The panes' first sizes come from the whole frame, as the Studio's do.
    int32_t width = 0, height = 0;
    frame.GetDock().GetSize(width, height);
    const std::vector<VQToolkitDockPaneSize> sizes = DesignerPaneSizes(width, height);
    m_output = std::make_unique<VQAppOutputToolbar>(frame.GetDock(), sizes[0].width, sizes[0].height);
    m_output->Attach(m_design);
    // Without a store the list starts with the default column widths, and closing saves none.
    const std::array<int32_t, 3> columns =
        m_services.store ? VQThemeAssetColumnWidths::Load(*m_services.store, m_services.profileKey)
                         : VQThemeAssetColumnWidths::kDefaults;
    m_assets = std::make_unique<VQAppThemeAssetToolbar>(frame.GetDock(), sizes[1].width, sizes[1].height, columns);
    m_assets->SetRefilled([this] {
        if (m_stateChanged) m_stateChanged();
    });
    // Replaces the pane's own message box, so a refusal is also written to stderr and the box
    // belongs to the application's frame.
    m_assets->SetMessageHandler([this](const std::string& text) {
        fprintf(stderr, "%s: %s\n", GetProductName().c_str(), text.c_str());
        VQToolkitMessageBox(m_services.frame, text, GetProductName(), VQToolkitMessageKind::warning);
    });
    m_assets->SetThemeAsset(m_design ? m_design->GetTheme() : nullptr);
    frame.GetDock().Update();
    BuildInitialLayout();
    ApplyModeWorkspace();
}

void VQDesignerAddOn::OnThemeFrameSettled(VQAppThemeFrame& frame) {
    // A notice from a frame other than the current one is ignored, as its dock is not the one the
    // workspaces describe.
    if (&frame != m_frame || !m_workspaces) return;
    VQToolkitDockFrame& dock = frame.GetDock();
    // The layout was loaded once already in BuildInitialLayout, but for the start-up size; loading
    // it again at the lasting size brings the saved dock sizes back.
    if (!m_madeDefaults) {
        // The author's arrangement as it was saved, its docks' sizes as they were.
        if (const std::optional<std::string> saved = m_workspaces->LoadLayout(m_workspaces->GetCurrent());
            saved && dock.LoadLayout(*saved))
            dock.Update();
        return;
    }
    // The defaults were laid out for the view's start-up size: made again, all six panes
    // in their proportions of the lasting one.
    int32_t width = 0, height = 0;
    dock.GetSize(width, height);
    // The frame knows the default sizes of its own panes only, so the Designer's two are added
    // before all are set together.
    std::vector<VQToolkitDockPaneSize> sizes = frame.GetDefaultPaneSizes();
    for (const VQToolkitDockPaneSize& size : DesignerPaneSizes(width, height)) sizes.push_back(size);
    dock.SetPaneSizes(sizes);
    SaveDefaultWorkspaces();
    if (m_stateChanged) m_stateChanged();
}

// Everything that reads the dock or the panes comes first: the layout and the column widths are
// saved, and only then are the panes dropped.
void VQDesignerAddOn::OnThemeFrameClosing() {
    if (m_frame && m_workspaces) {
        // A layout is stored under the current workspace only once the frame calls it final. A
        // start-up layout that was loaded rather than made leaves the saved one untouched.
        if (m_frame->IsLayoutFinal()) {
            m_workspaces->SaveLayout(m_workspaces->GetCurrent(), m_frame->GetDock().SaveLayout());
        } else if (m_madeDefaults) {
            // Laid out for the view's start-up size only: the next frame makes them again.
            for (const int32_t workspace : {VQDesignWorkspaces::kAssetWorkspace, VQDesignWorkspaces::kSampleWorkspace})
                m_workspaces->SaveLayout(workspace, std::string());
        }
    }
    if (m_assets && m_services.store)
        VQThemeAssetColumnWidths::Save(*m_services.store, m_services.profileKey, m_assets->GetColumnWidths());
    // The panes go while the frame's dock still exists, since the assets pane holds a reference to
    // it. The settings page belongs to the view, so it is detached and forgotten, not deleted.
    m_output.reset();
    m_assets.reset();
    if (m_settings) m_settings->Attach(nullptr);
    m_settings = nullptr;
    // From here on the null frame makes the mode and layout methods return early until another
    // frame is made.
    m_frame = nullptr;
}

// Failure leaves the previously published name in place and shows the reason; success replaces it.
void VQDesignerAddOn::PublishForStudio() {
    if (!m_design) return;
    VQString published, error;
    if (!m_design->PublishForStudio(m_themesFolder, published, error)) {
        fprintf(stderr, "Publish for Studio failed: %s\n", error.ToUtf8().c_str());
        VQToolkitMessageBox(nullptr, "The theme could not be published for the Studio: " + error.ToUtf8(),
                            GetProductName(), VQToolkitMessageKind::error);
        return;
    }
    m_published = published.ToUtf8();
    // The name is stored and the host told before the message appears, so neither waits for the
    // user to close it.
    if (m_stateChanged) m_stateChanged();
    VQToolkitMessageBox(nullptr, "The theme was published for the Studio as " + m_published + ".", GetProductName(),
                        VQToolkitMessageKind::information);
}

// Writes one line per value, each starting with a key. Parts that do not exist at the moment, such
// as a pane without a frame, leave their lines out.
void VQDesignerAddOn::WriteTestState(std::ostream& out) const {
    out << "design " << (m_design ? 1 : 0) << "\n";
    if (m_design) out << "design-mode " << m_design->GetThemeMode() << "\n";
    if (m_design && m_design->GetTheme()) out << "theme-name " << m_design->GetTheme()->GetName().ToUtf8() << "\n";
    if (m_design) {
        const std::vector<VQString> undo = m_design->GetUndoNames();
        out << "undo-steps " << undo.size() << "\n";
        // The newest step is expected at the front of the list, which is why front() is written as
        // the last one.
        if (!undo.empty()) out << "undo-last " << undo.front().ToUtf8() << "\n";
    }
    if (m_workspaces) out << "design-workspace " << m_workspaces->GetCurrent() << "\n";
    if (m_output) m_output->WriteState(out);
    if (m_assets) m_assets->WriteState(out);
    // The Designer's two panes' places in the view, as the frame writes its own four.
    if (m_frame)
        for (const char* pane : {VQAppOutputToolbar::kPaneName, VQAppThemeAssetToolbar::kPaneName}) {
            // A hidden pane is listed too, with 0 in place of 1 ahead of its rectangle.
            const VQToolkitRect rect = m_frame->GetDock().GetPaneRect(pane);
            out << "pane-" << pane << " " << (m_frame->GetDock().IsPaneShown(pane) ? 1 : 0) << " " << rect.x << " "
                << rect.y << " " << rect.width << " " << rect.height << "\n";
        }
    // The theme view writes its publish pages only; the settings page is the Designer's.
    if (m_settings) m_settings->WriteState(out);
    if (!m_published.empty()) out << "published " << m_published << "\n";
    m_themeAspects->WriteState(out);
    // Each trace switch as its menu item shows it: enabled, checked.
    for (uint32_t id = VQDesignerTraceCommands::kActions; id <= VQDesignerTraceCommands::kToDebugger; ++id)
        out << "trace-" << id << " " << (VQDesignerTraceCommands::IsEnabled(id) ? 1 : 0) << " "
            << (VQDesignerTraceCommands::IsChecked(id) ? 1 : 0) << "\n";
    // The Designer's own ribbon elements where they show, as the window tests click them:
    // their centres on the screen (the band's "ribbon-element-" lines are within the band).
    for (const uint32_t command :
         {VQDesignerCommands::kPublishForStudio, VQDesignerCommands::kOutputBar, VQEditCommands::kUndo,
          VQThemeAspectCommands::kAddAspect, VQThemeAspectCommands::kDeleteAspect}) {
        // The rectangle is read as left, top, width and height: 100, 40, 30, 20 gives the centre
        // 115, 50. An element the host cannot locate is left out.
        int32_t rect[4] = {};
        if (m_services.ribbonElementRect && m_services.ribbonElementRect(int32_t(command), rect))
            out << "designer-element-" << command << " " << rect[0] + rect[2] / 2 << " " << rect[1] + rect[3] / 2
                << "\n";
    }
}
