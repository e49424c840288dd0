/*
 * Builds the plug-in's editor window, fills it from an actor record and runs it in a nested loop
 * until the author saves or leaves. The constructor makes the windows; LoadActorDocument comes
 * next, since it fills the document and attaches the stage, and RunModal comes last. Commands
 * arrive in OnCommand, which acts on the record, the document through its slot, the panes or the
 * stage, then has the ribbon and the test state show the result. The loop's exit code, 1 or 0,
 * carries the outcome back through RunModal.
 */
#include "plugin/editor/VQPluginEditorFrame.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "assets/theme/VQCAssetTheme.h"
#include "designer/assets/VQThemeAssetColumnWidths.h"
#include "designer/trace/VQDesignerTrace.h"
#include "designer/window/VQAppOutputToolbar.h"
#include "designer/window/VQAppThemeAssetToolbar.h"
#include "platform/desktop/VQDesktopOpen.h"
#include "plugin/app/VQCorvantidePluginApp.h"
#include "plugin/app/VQPluginPlacement.h"
#include "plugin/editor/VQPluginAccelerators.h"
#include "plugin/editor/VQPluginRibbon.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/dialogs/VQMessageBoxModel.h"
#include "studio/shell/frame/VQFrameTexts.h"
#include "studio/shell/window/VQAppMessageBox.h"
#include "studio/shell/window/VQStudioAboutBox.h"
#include "studio/shell/window/VQStudioStagePageHost.h"

// POSIX leaves this declaration to the program. TestMovie passes it on so that the player inherits
// the editor's environment.
extern char** environ;

namespace {

constexpr const char* kCaption = "Corvantide Designer";
// The presentation's mode in which the view shows the stage.
constexpr int32_t kPresentationMode = 11;

}  // namespace

std::string VQPluginEditorFrame::TitleFor(const VQString& majorVersion, const VQString& actorName) {
    return "Corvantide Designer " + majorVersion.ToUtf8() +
           " - Adobe\u00ae Flash\u00ae Extension - Actor: " + actorName.ToUtf8();
}

// Members are initialised in the order the header declares them: the document comes before the
// slot that refers to it, and both before any window. The comma expression loads the settings just
// before m_workspaces receives the store, so the workspaces never see an unloaded one.
VQPluginEditorFrame::VQPluginEditorFrame(PluginActorRecord& record, const std::string& title,
                                         const VQString& settingsKey, std::string playerProgram,
                                         std::string versionText, VQFontListThread* fonts)
    : m_record(record),
      m_settingsKey(settingsKey),
      m_playerProgram(std::move(playerProgram)),
      m_versionText(std::move(versionText)),
      m_store(VQSettingsStore::DefaultFilePath()),
      m_document(static_cast<VQDocumentHost&>(*this)),
      m_workspaces((m_store.Load(), m_store), settingsKey) {
    // An empty m_stateFile turns off the state output, the two extra shortcuts and the ticker.
    if (const char* state = std::getenv("VQ_TEST_PLUGIN_STATE_FILE")) m_stateFile = state;
    // The ribbon stands in for a menu bar.
    m_frame = std::make_unique<VQToolkitFrame>(*this, m_commands, title, std::vector<VQToolkitMenu>{});
    std::vector<VQToolkitShortcut> shortcuts = VQPluginAccelerators::Shortcuts();
    if (!m_stateFile.empty()) {
        shortcuts.push_back({true, '9', kSaveAndClose});
        shortcuts.push_back({true, '8', kTestMovie});
    }
    m_frame->SetShortcuts(shortcuts);
    // Every editing run starts with the Aqua look.
    m_lookOwner = VQVisualManager::Create(VQLookIds::kAqua, m_lookState);
    // The ribbon and the theme frame get this plain pointer, so m_lookOwner must outlive both; the
    // destructor body resets them before any member is destroyed.
    m_look = m_lookOwner.get();
    VQStudioRibbonBand::Services services;
    services.commandState = [this](int32_t command) { return CommandState(command); };
    services.changed = [this] { WriteTestState(); };
    services.build = [](VQStudioRibbon& ribbon) { VQPluginRibbon::Build(ribbon); };
    services.captionMovie = false;
    m_ribbon = std::make_unique<VQStudioRibbonBand>(*m_frame, m_commands, fonts, m_look, nullptr, services);
    int32_t width = 0, height = 0;
    m_frame->GetViewSize(width, height);
    // The host base is private, so the conversion has to happen here, inside the class;
    // std::make_unique could not convert the frame itself.
    VQAppThemeFrameHost& host = *this;
    m_themeFrame = std::make_unique<VQAppThemeFrame>(*m_frame, VQRect(0, 0, width, height), m_workspaces, m_slot,
                                                     m_themes, m_look, host);
    AddDesignerPanes();
}

// m_stage points to a page the view owns, so it is cleared before the view drops that page. From
// then on HasStageEditor, GetStagePane and WriteTestState find no stage.
VQPluginEditorFrame::~VQPluginEditorFrame() {
    // The stage and the frame's windows go before the design they show.
    m_stage = nullptr;
    // The listener reaches m_output and writes the test state, so it is removed before the panes
    // go.
    m_document.SetOutputListener({});
    m_output.reset();
    m_assets.reset();
    m_trace.reset();
    // Null content makes the view give up the stage page while the toolkit frame and the document
    // that page refers to still exist.
    if (m_themeFrame) m_themeFrame->GetView().SetPageContent(VQAppThemeView::kStagePage, nullptr);
    m_themeFrame.reset();
    m_ribbon.reset();
    m_frame.reset();
    m_document.Deactivate(true);
    m_document.DeleteContents();
}

void VQPluginEditorFrame::AddDesignerPanes() {
    VQToolkitDockFrame& dock = m_themeFrame->GetDock();
    const VQToolkitRect centre = dock.GetCentreRect();
    // At least 1 each way, so that an empty centre still gives a positive width and height to work
    // from.
    const int32_t width = std::max(1, centre.width), height = std::max(1, centre.height);
    // A quarter of the centre's height, at most 300: a centre 800 high gives 200, one 1600 high
    // gives 300 instead of 400.
    m_output = std::make_unique<VQAppOutputToolbar>(dock, width, std::min(height / 4, 300));
    m_output->Attach(&m_document);
    m_document.SetOutputListener([this](int level, bool raise) {
        if (m_output) m_output->OnReport(level, raise);
        WriteTestState();
    });
    m_trace = std::make_unique<VQDesignerTrace>();
    // A third of the centre's width, at most 410: 900 gives 300, 1500 gives 410 instead of 500.
    m_assets = std::make_unique<VQAppThemeAssetToolbar>(dock, std::min(width / 3, 410), height,
                                                        VQThemeAssetColumnWidths::kDefaults);
    m_assets->SetRefilled([this] { WriteTestState(); });
    m_assets->SetMessageHandler([this](const std::string& text) {
        ShowMessage(0, VQString::FromUtf8(text), Icon::kExclamation, Buttons::kOk);
    });
    dock.Update();
}

// Both ways in, blob or test movie, end in the same steps: set the mode, hand the theme to the
// pane, tell the theme frame, attach the stage. A blob that does not load is cleared and
// loadFailed set, and the import below then runs as if there had been none.
void VQPluginEditorFrame::LoadActorDocument() {
    m_document.Deactivate(true);
    bool loaded = false;
    if (m_record.HasBlob()) {
        loaded = m_document.LoadFromMemory(m_record.testFilePath, m_record.blob, m_record.actorName);
        if (!loaded) {
            // The actor starts again from its movie.
            m_record.blob.clear();
            m_record.loadFailed = true;
        }
    }
    if (!loaded) {
        // The import goes into a document that has a theme, so a new one is made when there is
        // none yet.
        if (!m_document.GetTheme()) m_document.OnNewDocument();
        m_document.ImportTestMovie(m_record.testFilePath, m_record.actorName, true);
        m_document.Activate(true);
    }
    // The actor is edited on the stage of the sample presentation, at the movie's size.
    if (VQCPresentation* presentation = m_document.GetPresentation()) {
        presentation->SetOperatingMode(kPresentationMode);
        // Cleared after the load and the mode change, so that a design just opened does not count
        // as edited.
        m_document.SetModifiedFlag(false);
    }
    // The theme may be a different object after loading, so the pane is given the current one.
    if (m_assets) m_assets->SetThemeAsset(m_document.GetTheme());
    m_themeFrame->OnDocumentChanged();
    m_themeFrame->ApplyEditModeWorkspace();
    AttachStage();
}

// A second call does nothing once a stage is attached. The page is made first because the pane
// needs it as host; if the slot gives no pane, the page is freed on return and the view stays as
// it was.
void VQPluginEditorFrame::AttachStage() {
    if (m_stage) return;
    VQAppThemeView& view = m_themeFrame->GetView();
    auto host = std::make_unique<VQStudioStagePageHost>(view.GetPageWindow(VQAppThemeView::kStagePage), *m_frame,
                                                        m_versionText, [this] { RefreshRibbon(); });
    std::unique_ptr<VQStudioStagePane> pane = m_slot.MakeStagePane(*host);
    if (!pane) return;
    host->Attach(std::move(pane));
    // Taken before the move below, which leaves host empty; from there the view owns the page.
    m_stage = host.get();
    view.SetPageContent(VQAppThemeView::kStagePage, std::move(host));
}

bool VQPluginEditorFrame::RunModal() {
    int32_t screenWidth = 0, screenHeight = 0, workWidth = 0, workHeight = 0;
    VQToolkitGetScreenSize(screenWidth, screenHeight);
    VQToolkitGetWorkArea(workWidth, workHeight);
    // On a screen of 1920 by 1080 this gives 1536 by 864, placed at 192, 108.
    const int32_t width = screenWidth * 8 / 10, height = screenHeight * 8 / 10;
    VQRect place((screenWidth - width) / 2, (screenHeight - height) / 2, 0, 0);
    place.right = place.left + width;
    place.bottom = place.top + height;
    const VQString settings = m_settingsKey + u"Settings";
    // The stored place replaces the centred one only if there is one and Fit returns a rectangle
    // for the work area.
    if (const std::optional<VQRect> stored = VQPluginPlacement::Read(m_store, settings))
        if (const std::optional<VQRect> fitted = VQPluginPlacement::Fit(*stored, VQRect(0, 0, workWidth, workHeight)))
            place = *fitted;
    m_frame->SetPlacement(place.left, place.top, place.right - place.left, place.bottom - place.top);
    m_themeFrame->Show(true);
    m_frame->Show();
    m_frame->Raise();
    WriteTestState();
    if (!m_stateFile.empty()) {
        m_stateTicker = std::make_unique<VQToolkitTicker>([this] { WriteTestState(); });
        m_stateTicker->Start(250);
    }
    // Blocks until SaveAndClose exits the loop with 1 or CloseWithoutSaving with 0. The windows
    // still exist afterwards, which the lines below need to read the panes' arrangement and the
    // frame's place.
    const int result = m_loop.Run();
    m_stateTicker.reset();
    // From here IsCommandEnabled refuses every command, and the state file reports the editor as
    // no longer open.
    m_closing = true;
    m_themeFrame->SaveWorkspaceState();
    int32_t x = 0, y = 0, placedWidth = 0, placedHeight = 0;
    m_frame->GetPlacement(x, y, placedWidth, placedHeight);
    // The frame reports a size but the settings keep edges: x 100 with width 800 is written as
    // left 100, right 900.
    VQPluginPlacement::Write(m_store, settings, VQRect(x, y, x + placedWidth, y + placedHeight));
    // Saved after both the workspaces and the place have been handed over, so one save covers
    // them.
    m_store.Save();
    WriteTestState();
    return result == 1;
}

// The theme frame's commands are passed on before the enabled test; the others must pass it,
// whether they come from a key or a button. What the switch does not name goes to the stage pane,
// if there is one.
void VQPluginEditorFrame::OnCommand(uint32_t command) {
    if (VQAppThemeFrame::IsFrameCommand(command)) {
        m_themeFrame->OnCommand(command);
        RefreshRibbon();
        return;
    }
    // Keys reach commands the ribbon shows off: those do nothing.
    if (!IsCommandEnabled(command)) return;
    switch (command) {
    case kSaveAndClose: SaveAndClose(); break;
    case kSaveWithoutClosing: StoreBlob(); break;
    // Exit closes the window as its close box does.
    case kCloseWithoutSaving:
    case kExit: CloseWithoutSaving(); break;
    case kTestMovie: TestMovie(); break;
    case kUndo: m_slot.Undo(kNewestStep); break;
    case kRedo: m_slot.Redo(kNewestStep); break;
    case kAbout: VQShowStudioAboutBox(m_frame.get(), VQCurrentStudioVersion()); break;
    case kHelp: OpenHelp(); break;
    case VQDesignerCommands::kOutputBar:
        if (m_output) m_output->Toggle();
        break;
    case VQDesignerCommands::kThemeAssetBar:
        if (m_assets) m_assets->Toggle();
        break;
    default:
        if (VQStudioStagePane* pane = GetStagePane()) pane->RunCommand(command);
        break;
    }
    // Reached after the closing commands too: Exit ends the loop but destroys nothing, so the
    // ribbon can still be drawn.
    RefreshRibbon();
}

void VQPluginEditorFrame::RefreshRibbon() {
    // The ribbon's buttons show the commands' new states (undo after a stage edit).
    if (m_ribbon) m_ribbon->Relayout();
    WriteTestState();
}

// Serves both the ribbon, through CommandState, and OnCommand, so a button shown off and its key
// agree. The first part that knows the command decides.
bool VQPluginEditorFrame::IsCommandEnabled(uint32_t command) {
    if (m_closing) return false;
    if (VQAppThemeFrame::IsFrameCommand(command)) return m_themeFrame->GetCommandState(command).enabled;
    switch (command) {
    case kUndo: return m_slot.CanUndo();
    case kRedo: return m_slot.CanRedo();
    // Test names its viewer file after the test movie, so it needs that path as well as a player.
    case kTestMovie: return !m_record.testFilePath.IsEmpty() && !m_playerProgram.empty();
    case kSaveAndClose:
    case kSaveWithoutClosing:
    case kCloseWithoutSaving:
    case kExit:
    case kAbout:
    case kHelp: return true;
    case VQDesignerCommands::kOutputBar: return m_output != nullptr;
    case VQDesignerCommands::kThemeAssetBar: return m_assets != nullptr;
    default: break;
    }
    for (uint32_t workspace : VQPluginRibbon::kWorkspaceCommands)
        if (command == workspace) return true;
    // The stage's commands (the application menu's printing among them) as the stage
    // says; a command nothing here answers is off.
    if (VQStudioStagePane* pane = GetStagePane())
        if (const std::optional<std::pair<bool, bool>> state = pane->GetCommandState(command)) return state->first;
    return false;
}

// The stage answers with a pair, enabled first and checked second; no value means it does not know
// the command, which then counts as unchecked.
bool VQPluginEditorFrame::IsCommandChecked(uint32_t command) {
    if (VQAppThemeFrame::IsFrameCommand(command)) return m_themeFrame->GetCommandState(command).checked;
    if (command == VQDesignerCommands::kOutputBar) return m_output && m_output->IsShown();
    if (command == VQDesignerCommands::kThemeAssetBar) return m_assets && m_assets->IsShown();
    for (uint32_t workspace : VQPluginRibbon::kWorkspaceCommands)
        if (command == workspace) return true;
    if (VQStudioStagePane* pane = GetStagePane())
        if (const std::optional<std::pair<bool, bool>> state = pane->GetCommandState(command)) return state->second;
    return false;
}

// The ribbon's numbers are signed. Zero and negative ones are sorted out before the cast, since -1
// would become 4294967295 and be looked up as a real command.
std::optional<std::pair<bool, bool>> VQPluginEditorFrame::CommandState(int32_t command) {
    // The application menu's button, and a check box with nothing behind it, as drawn.
    if (command <= 0 || uint32_t(command) == VQSettingsCommands::kClicksStopPlayback) return std::nullopt;
    return std::pair{IsCommandEnabled(uint32_t(command)), IsCommandChecked(uint32_t(command))};
}

// Null until AttachStage has succeeded, so callers test the result.
VQStudioStagePane* VQPluginEditorFrame::GetStagePane() const { return m_stage ? m_stage->GetPane() : nullptr; }

void VQPluginEditorFrame::OpenHelp() {
    const std::string address = VQHelpPageAddress(VQCorvantidePluginApp::Get().GetHelpFolder().ToUtf8(), -1);
    // A failure is reported on stderr only, and the editor carries on.
    if (!VQDesktopOpenAddress(address))
        std::fprintf(stderr, "%s: the help page %s could not be opened\n", kCaption, address.c_str());
}

// Refusing the close keeps the window until RunModal has read its place and panes.
// CloseWithoutSaving ends the loop, and the frame goes later, in the destructor.
bool VQPluginEditorFrame::CanFrameClose() {
    // The close box during the run is Close Without Saving; the run closes the frame.
    if (m_loop.IsRunning()) {
        CloseWithoutSaving();
        return false;
    }
    return true;
}

void VQPluginEditorFrame::OnFrameClosing() {}

// The test covers sizes reported while the constructor has not yet made the theme frame, which
// takes the view's size itself when it is made.
void VQPluginEditorFrame::OnViewSize(int32_t width, int32_t height) {
    if (m_themeFrame) m_themeFrame->Place(VQRect(0, 0, width, height));
}

// Pixels take 3 bytes and rows start stride bytes apart: with width 10 and stride 32, 30 bytes of
// a row are set and the last 2 left alone.
void VQPluginEditorFrame::CopyViewPixels(int32_t, int32_t, int32_t width, int32_t height, uint8_t* rgb, size_t stride) {
    // Under the theme frame's windows: the plain face.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width * 3; ++x) rgb[size_t(y) * stride + size_t(x)] = 0xF0;
}

// Any choice of buttons other than kOk is asked as a question and answered kYes or kNo; with kOk
// the box's result is ignored. The text goes to stderr before the box waits for the author.
VQDocumentHost::Answer VQPluginEditorFrame::ShowMessage(uint32_t, const VQString& text, Icon icon, Buttons buttons) {
    const VQToolkitMessageKind kind = buttons != Buttons::kOk      ? VQToolkitMessageKind::question
                                      : icon == Icon::kExclamation ? VQToolkitMessageKind::warning
                                                                   : VQToolkitMessageKind::information;
    std::fprintf(stderr, "%s: %s\n", kCaption, text.ToUtf8().c_str());
    // The document is made before the toolkit frame and holds this host, so a message may come
    // while there is no frame; the box then has no parent.
    const bool yes =
        VQToolkitMessageBox(m_frame && m_frame->Exists() ? m_frame.get() : nullptr, text.ToUtf8(), kCaption, kind);
    if (buttons == Buttons::kOk) return Answer::kOk;
    return yes ? Answer::kYes : Answer::kNo;
}

void VQPluginEditorFrame::ShowOneTimeNotice(uint32_t, uint32_t flagBit, const VQString& text, Icon icon) {
    VQCorvantidePluginApp& app = VQCorvantidePluginApp::Get();
    if (!(app.GetWarningFlags() & flagBit)) return;
    VQAppMessageBox box(VQMessageBoxTemplateOf(VQMessageButtons::kOk), m_frame.get(), text.ToUtf8(), kCaption,
                        VQMessageBoxIconCodeOf(icon), true);
    box.DoModal();
    // The flags are read again after the box closes, so changes made meanwhile survive. With flags
    // 0x5 and bit 0x4 this leaves 0x1, and the next call for that bit returns at once.
    if (box.m_bDontShowAgain) app.SetWarningFlags(app.GetWarningFlags() & ~flagBit);
}

// An empty result is the sign of a failed save. The new blob is held locally and moved into the
// record only when it has content, so a failure cannot damage the old one.
bool VQPluginEditorFrame::StoreBlob() {
    std::vector<uint8_t> blob = m_document.SaveToMemory();
    if (blob.empty()) {
        ShowMessage(0,
                    VQString(u"The actor's theme design could not be saved. The design it had before is kept, "
                             u"and the editor stays open."),
                    Icon::kExclamation, Buttons::kOk);
        return false;
    }
    m_record.blob = std::move(blob);
    // The record now holds a design just written, so the mark that LoadActorDocument set for an
    // unreadable blob no longer applies.
    m_record.loadFailed = false;
    return true;
}

// If storing fails the loop is not left, which keeps the editor open as the message promises.
void VQPluginEditorFrame::SaveAndClose() {
    if (StoreBlob()) m_loop.Exit(1);
}

// Empties the record's blob whatever it held, so a run ended this way hands none back. Exit code 0
// makes RunModal return false.
void VQPluginEditorFrame::CloseWithoutSaving() {
    m_record.blob.clear();
    m_loop.Exit(0);
}

void VQPluginEditorFrame::TestMovie() {
    // No Flash player runs here: the presentation is tested in the project's own player,
    // as a viewer file beside the actor's test movie.
    const std::string file = VQPluginThemeDoc::TestMoviePathOf(m_record.testFilePath, u".vqcv").ToUtf8();
    VQPublishFailure failure;
    // The player opens this file, so it must be written in full before the launch; on failure the
    // reason filled in here is shown and nothing is started.
    if (!m_document.WriteViewerFile(file, &failure)) {
        ShowMessage(0, failure.reason, Icon::kExclamation, Buttons::kOk);
        return;
    }
    // The player runs beside the editor, which goes on; its end is only collected.
    std::vector<char*> argv{const_cast<char*>(m_playerProgram.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    // A name without a slash is searched on PATH and one with a slash is used as it is, so both
    // forms PlayerProgram returns work. The error number comes back as the result, not in errno.
    if (posix_spawnp(&pid, m_playerProgram.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        ShowMessage(20005,
                    VQString(u"Corvantide was unable to locate the Adobe\u00ae Flash\u00ae player to test the current "
                             u"presentation with."),
                    Icon::kInformation, Buttons::kOk);
        return;
    }
    // Waiting for the child keeps it from staying behind as a zombie, and doing so on a detached
    // thread keeps the editor responsive. The pid is captured by value because this function
    // returns first.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

// Runs at many moments, including while the window is being built or taken apart, so each window
// part is tested before it is asked for its lines. Without a state file it returns at once.
void VQPluginEditorFrame::WriteTestState() const {
    if (m_stateFile.empty()) return;
    std::ostringstream out;
    out << "open " << (m_closing ? 0 : 1) << "\n";
    // Counted up before printing, so the first file says 1, and a reader can tell a fresh write
    // from an unchanged one.
    out << "state-writes " << ++m_stateWrites << "\n";
    const VQCAssetTheme* theme = m_document.GetTheme();
    out << "actorAsset " << (theme && theme->FindBySymbolName(m_record.actorName) ? 1 : 0) << "\n";
    out << "hasBlob " << (m_record.HasBlob() ? 1 : 0) << "\n";
    out << "loadFailed " << (m_record.loadFailed ? 1 : 0) << "\n";
    if (m_ribbon) {
        m_ribbon->WriteState(out);
        // Where the window tests press the ribbon's buttons.
        for (uint32_t command : {kSaveAndClose, kUndo, kRedo}) {
            // A button without a rectangle on the screen gets no line, so readers must allow for
            // its absence.
            int32_t rect[4] = {};
            if (m_ribbon->GetElementScreenRect(int32_t(command), rect))
                out << "ribbon-rect-" << command << " " << rect[0] << " " << rect[1] << " " << rect[2] << " " << rect[3]
                    << "\n";
        }
        int32_t menu[4] = {};
        if (m_ribbon->GetTabButtonScreenRect(0, menu))
            out << "ribbon-rect-menu " << menu[0] << " " << menu[1] << " " << menu[2] << " " << menu[3] << "\n";
    }
    if (m_output) m_output->WriteState(out);
    if (m_assets) m_assets->WriteState(out);
    if (m_themeFrame) m_themeFrame->WriteState(out);
    if (VQStudioStagePane* pane = m_stage ? m_stage->GetPane() : nullptr) {
        int32_t x = 0, y = 0;
        m_stage->GetScreenPosition(x, y);
        out << "stage-screen " << x << " " << y << "\n";
        pane->WriteState(out);
    }
    const std::string temporary = m_stateFile + ".new";
    {
        // The enclosing block closes the stream, so the text is flushed before the rename.
        std::ofstream file(temporary, std::ios::trunc);
        file << out.str();
    }
    // On POSIX a rename replaces the old file in one step, so a reader polling it finds the
    // previous state or the new one, not half a file.
    std::rename(temporary.c_str(), m_stateFile.c_str());
}
