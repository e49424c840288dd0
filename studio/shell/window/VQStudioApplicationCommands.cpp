// The Studio's command handlers by area, the conditions the command table asks of the
// program, and the menus built from the table.
#include <cstdio>

#include "platform/desktop/VQDesktopOpen.h"
#include "studio/shell/commands/VQCommandTable.h"
#include "studio/shell/frame/VQFrameTexts.h"
#include "studio/shell/window/VQStudioAboutBox.h"
#include "studio/shell/window/VQStudioApplication.h"

// Binds command ids to handlers in one dispatcher, answers which commands are enabled or checked,
// and builds the menus and document shortcuts from the command table. A command reaches its
// handler through OnCommand, which then refreshes the ribbon and writes the test state. Handlers
// capture the application and look up the document, frames and stage when they run, since these
// come and go after binding. State queries return an empty optional for "no answer from here",
// which lets the caller try another source.
void VQStudioApplication::BindCommands() {
    BindFileCommands();
    BindPrintPreviewCommands();
    BindEditCommands();
    BindViewCommands();
    BindHelpCommands();
    BindPublishCommands();
    BindStageCommands();
    BindPresentationSettings();
}

void VQStudioApplication::BindFileCommands() {
    m_dispatcher.Bind(VQFileCommands::kNew, [this](uint32_t) { NewPresentation(); });
    m_dispatcher.Bind(VQFileCommands::kOpen, [this](uint32_t) { ChooseAndOpenDocument(); });
    m_dispatcher.Bind(VQFileCommands::kSave, [this](uint32_t) { SaveDocument(false); });
    m_dispatcher.Bind(VQFileCommands::kSaveAs, [this](uint32_t) { SaveDocument(true); });
    m_dispatcher.Bind(VQFileCommands::kCloseFile, [this](uint32_t) { CloseDocument(); });
    // The document's Save and Close goes to the frame's Save And Close File.
    for (uint32_t command : {VQFileCommands::kSaveAndCloseFile, VQFileCommands::kSaveAndClose})
        m_dispatcher.Bind(command, [this](uint32_t) {
            // The document closes only after a save that reported success, so a cancelled or
            // failed save leaves it open with its changes. SaveDocument also returns false when no
            // document is open.
            if (SaveDocument(false)) CloseDocument();
        });
    m_dispatcher.Bind(VQFileCommands::kPrintPreview, [this](uint32_t) { OpenPrintPreview(); });
    m_dispatcher.Bind(VQFileCommands::kPrint, [this](uint32_t) { PrintScenesToFile(); });
    m_dispatcher.Bind(VQFileCommands::kPrintSetup, [this](uint32_t) { ChoosePageSetup(); });
    m_dispatcher.Bind(VQPreviewCommands::kImportMedia, [this](uint32_t) {
        if (m_document && m_document->IsOpen()) m_document->ImportAssets();
    });
    m_dispatcher.Bind(VQThemeFontCommands::kAddThemeFont, [this](uint32_t) { AddThemeFont(); });
    m_dispatcher.Bind(VQFileCommands::kClose, [this](uint32_t) { CloseDocument(); });
    m_dispatcher.Bind(VQFileCommands::kExit, [this](uint32_t) {
        // The framework's exit: modified documents are offered for saving first.
        if (!m_frame || !CanFrameClose()) return;
        // Set before Close because OnCommand is still running around this handler: it reads
        // m_closing afterwards and skips the test state, which goes with the frame. The print
        // preview's change callback also stops on this flag.
        m_closing = true;
        m_frame->Close();
    });
}

void VQStudioApplication::BindEditCommands() {
    m_dispatcher.Bind(VQEditCommands::kUndo, [this](uint32_t) { ReplayDocumentStep(true); });
    m_dispatcher.Bind(VQEditCommands::kRedo, [this](uint32_t) { ReplayDocumentStep(false); });
}

// The add-on is tested here while binding, not inside a handler, so m_addOn must be set before
// this runs; otherwise the start page's extra id gets no handler from this method. Several
// handlers below serve a whole group of ids and tell them apart by the id passed in.
void VQStudioApplication::BindViewCommands() {
    // Binds the whole inclusive range, so the workspace ids must stay contiguous: an unrelated id
    // placed between the two ends would be bound as a workspace switch.
    for (uint32_t id = VQWorkspaceIds::kPresentations; id <= VQWorkspaceIds::kHelp; ++id)
        m_dispatcher.Bind(id, [this](uint32_t workspace) { SwitchWorkspace(workspace); });
    // A program's own start page (the Designer's "Themes") is the start-page workspace.
    if (m_addOn)
        m_dispatcher.Bind(VQWorkspaceIds::kThemes,
                          [this](uint32_t) { SwitchWorkspace(VQWorkspaceIds::kPresentations); });
    // The looks are also taken as one unbroken range, up to and including kSilver. Ids are signed
    // for looks and unsigned for commands, hence the casts both ways.
    for (int32_t look = VQLookIds::kFirst; look <= VQLookIds::kSilver; ++look)
        m_dispatcher.Bind(uint32_t(look), [this](uint32_t id) { ApplyLook(int32_t(id), true); });
    // The document's frame takes its panes' toggles and the presentation's steps.
    for (const VQCommand& command : VQCommandTable::All()) {
        // Commands are picked by their enabling rule in the table, not by a list of ids, so a new
        // table row with this rule is bound without a change here.
        if (command.enabled != VQCommandEnabled::kDocumentFrame) continue;
        m_dispatcher.Bind(command.id, [this](uint32_t id) {
            // The frame exists only along with an open document, so it is checked on each call;
            // without it the command does nothing.
            if (m_themeFrame) m_themeFrame->OnCommand(id);
        });
    }
    // The web frames' commands (their pages, history and clipboard) reach the active one.
    for (const VQCommand& command : VQCommandTable::All()) {
        if (command.enabled != VQCommandEnabled::kWebFrame && command.enabled != VQCommandEnabled::kWebFrameOnly)
            continue;
        m_dispatcher.Bind(command.id, [this](uint32_t id) {
            // An active web frame takes the command even when a stage is shown. With neither, the
            // command is dropped. GetWebFrameState makes the same first choice, so state and
            // action must be kept in step.
            if (VQAppWebBrowserFrame* web = ActiveWebFrame()) web->OnCommand(id);
            // Without a web frame the clipboard's commands are the stage's.
            else if (VQStudioStagePane* stage = IsStageShown() ? GetStagePane() : nullptr) stage->RunCommand(id);
        });
    }
}

void VQStudioApplication::BindHelpCommands() {
    m_dispatcher.Bind(VQHelpCommands::kAbout, [this](uint32_t) { VQShowStudioAboutBox(m_frame.get(), m_version); });
    m_dispatcher.Bind(VQHelpCommands::kHelp, [this](uint32_t) { OpenHelp(); });
}

void VQStudioApplication::OpenHelp() {
    // A mode of -1 means that no document is open.
    const int32_t mode = m_document && m_document->IsOpen() ? m_document->GetOperatingMode() : -1;
    const std::string address = VQHelpPageAddress(m_folders.help, mode);
    if (!VQDesktopOpenAddress(address)) fprintf(stderr, "the help page %s could not be opened\n", address.c_str());
}

void VQStudioApplication::OnCommand(uint32_t command) {
    // Recorded before the command runs, so that code called by the handler already sees this
    // command as the last one and included in the count.
    m_lastCommand = command;
    ++m_commandCount;
    m_dispatcher.Execute(command);
    FollowRibbonControls();
    // What the command did may change the states the caption movie shows.
    if (m_ribbon) m_ribbon->WakeCaption();
    // The state goes with the frame once the frame closes.
    if (!m_closing) WriteTestState();
}

bool VQStudioApplication::IsCommandEnabled(uint32_t command) { return m_dispatcher.IsEnabled(command); }

bool VQStudioApplication::IsCommandChecked(uint32_t command) { return m_dispatcher.IsChecked(command); }

std::optional<std::pair<bool, bool>> VQStudioApplication::CommandState(int32_t command) {
    // Zero and negative ids are turned away before the cast to unsigned, where -1 would become
    // 4294967295 and be looked up as a real id.
    if (command <= 0) return std::nullopt;
    const std::optional<VQCommandState> state = m_dispatcher.GetState(uint32_t(command), VQCommandSurface::ribbon);
    if (!state) {
        // The order matters: the preview answers for its own id range even when closed, with
        // {false, false}, and that ends the search. Ids outside that range give no value and go on
        // to the publish options.
        if (const auto preview = PrintPreviewState(uint32_t(command))) return preview;
        return PublishOptionState(uint32_t(command));
    }
    return std::pair{state->enabled, state->checked};
}

bool VQStudioApplication::IsDocumentOpen() const { return m_document && m_document->IsOpen(); }

bool VQStudioApplication::IsDocumentCommandHeld(uint32_t id) const {
    return m_addOn && m_addOn->IsDocumentCommandHeld(id);
}

bool VQStudioApplication::CanUndo() const { return m_document && m_document->CanUndo(); }

bool VQStudioApplication::CanRedo() const { return m_document && m_document->CanRedo(); }

bool VQStudioApplication::IsWorkspaceEnabled(uint32_t id) const {
    return VQWorkspaces::IsEnabled(id, ExistingFrames());
}

bool VQStudioApplication::IsCurrentWorkspace(uint32_t id) const {
    // The Themes id is an alias that switches to the presentations workspace, so its check mark
    // has to be asked for under that workspace's id.
    return m_workspaces.IsChecked(id == VQWorkspaceIds::kThemes ? VQWorkspaceIds::kPresentations : id);
}

bool VQStudioApplication::IsCurrentLook(uint32_t id) const { return m_look && int32_t(id) == m_look->GetLookId(); }

std::optional<VQCommandState> VQStudioApplication::GetWebFrameState(uint32_t id) const {
    const VQAppWebBrowserFrame* web = ActiveWebFrame();
    // Without a web frame the shared commands, such as the clipboard's, take their state from the
    // stage.
    if (!web) return GetStageState(id);
    return VQCommandState{web->IsCommandEnabled(id), web->IsCommandChecked(id)};
}

std::optional<VQCommandState> VQStudioApplication::GetDocumentFrameState(uint32_t id) const {
    if (!m_themeFrame) return std::nullopt;
    // An add-on's answer replaces the frame's completely: neither the frame nor the stage is asked
    // after it.
    if (const std::optional<std::pair<bool, bool>> own = m_addOn ? m_addOn->GetCommandState(id) : std::nullopt)
        return VQCommandState{own->first, own->second};
    // The stage can only take enabling away, and its check mark is ignored. For example, {true,
    // true} from the frame and {false, false} from the stage give {false, true}: disabled but
    // still checked.
    VQCommandState state = m_themeFrame->GetCommandState(id);
    // The stage keeps the mode while a show plays on it.
    if (VQStudioStagePane* pane = GetStagePane())
        if (const std::optional<std::pair<bool, bool>> stage = pane->GetCommandState(id))
            state.enabled = state.enabled && stage->first;
    return state;
}

std::optional<VQCommandState> VQStudioApplication::GetProgramState(uint32_t id) const {
    const std::optional<std::pair<bool, bool>> own = m_addOn ? m_addOn->GetCommandState(id) : std::nullopt;
    // No value means that there is no add-on or that it does not answer for this id, which differs
    // from an answer of disabled.
    if (!own) return std::nullopt;
    return VQCommandState{own->first, own->second};
}

std::vector<VQToolkitShortcut> VQStudioApplication::DocumentShortcuts() {
    // They answer wherever the focus is (the stage and its pages, the panes); the frame's
    // own keys are the menus'.
    using namespace VQCommandKeyTables;
    // A key must be in both the editing and the limited table and not in the frame's. Editing plus
    // limited passes, editing alone does not, and adding the frame's flag excludes it again.
    // Entries with a zero virtual key are skipped, and a command with two passing keys yields two
    // shortcuts.
    std::vector<VQToolkitShortcut> shortcuts;
    for (const VQCommand& command : VQCommandTable::All())
        for (const VQCommandKey& key : command.keys)
            if (key.virtualKey && (key.tables & kEditing) && (key.tables & kLimited) && !(key.tables & kFrame))
                shortcuts.push_back({(key.modifiers & VQCommandKey::kControl) != 0, 0, command.id, key.virtualKey,
                                     (key.modifiers & VQCommandKey::kShift) != 0,
                                     (key.modifiers & VQCommandKey::kAlt) != 0});
    return shortcuts;
}

std::vector<VQToolkitMenu> VQStudioApplication::BuildMenus() const {
    // Each menu's commands in order (0: a separator); labels, keys and check marks are
    // the command table's.
    const auto menu = [](const char* title, std::initializer_list<uint32_t> commands) {
        VQToolkitMenu built{title, {}};
        for (uint32_t id : commands) {
            // An id the table does not know ends up null just like 0, so it shows as a separator
            // instead of an item without a label.
            const VQCommand* command = id ? VQCommandTable::Find(id) : nullptr;
            if (!command) {
                built.items.push_back({"", 0});
                continue;
            }
            // Workspaces and looks are recognised by their check rule. Document frame and program
            // commands are recognised by their enabling rule, because GetDocumentFrameState and
            // GetProgramState return the check mark together with the enabled state.
            const bool checkable = command->checked == VQCommandChecked::kCurrentWorkspace ||
                                   command->checked == VQCommandChecked::kCurrentLook ||
                                   command->enabled == VQCommandEnabled::kDocumentFrame ||
                                   command->enabled == VQCommandEnabled::kProgram;
            built.items.push_back({VQCommandTable::MenuLabel(id), id, checkable});
        }
        return built;
    };
    using namespace VQLookIds;
    std::vector<VQToolkitMenu> menus = {
        menu("&File", {VQFileCommands::kNew, VQFileCommands::kOpen, VQFileCommands::kSave, VQFileCommands::kSaveAs,
                       VQFileCommands::kCloseFile, 0, VQFileCommands::kPrint, VQFileCommands::kPrintPreview, 0,
                       VQFileCommands::kExit}),
        // The document's steps, then the clipboard of the web frame or of the stage.
        menu("&Edit", {VQEditCommands::kUndo, VQEditCommands::kRedo, 0, VQEditCommands::kCut, VQEditCommands::kCopy,
                       VQEditCommands::kPaste}),
        // The workspaces, the open presentation's steps and its frame's panes.
        menu("&View",
             {VQWorkspaceIds::kPresentations, VQWorkspaceIds::kAuthoring, VQWorkspaceIds::kPublish,
              VQWorkspaceIds::kResources, VQWorkspaceIds::kHelp, 0, VQStepCommands::kSelectTheme,
              VQStepCommands::kPresentation, VQStepCommands::kPublish, 0, VQSettingsCommands::kGalleryBar,
              VQSettingsCommands::kCurrentActBar, VQSettingsCommands::kActsBar, VQSettingsCommands::kSequenceBar}),
        menu("&Navigate", {VQWebCommands::kNavigateBack, VQWebCommands::kNavigateForward}),
        menu("&Publish", {VQPublishCommands::kViewer, VQPublishCommands::kProjector, VQPublishCommands::kFlash,
                          VQPublishCommands::kWayfoldPublish}),
        menu("&Style",
             {kBlueSolid, kBlueStainless, kBlackSolid, kBlackStainless, kAqua, kSilver, 0, kWindows2000, kOfficeXP,
              kWindowsXP, kOffice2003, kVisualStudio2005, kBlueStyle, kBlackStyle, kSilverStyle, kAquaStyle}),
        menu("&Help", {VQHelpCommands::kHelp, VQHelpCommands::kAbout}),
    };
    // The add-on's menus follow Help in the order it gives them.
    if (m_addOn)
        for (VQToolkitMenu& added : m_addOn->GetMenus()) menus.push_back(std::move(added));
    return menus;
}
