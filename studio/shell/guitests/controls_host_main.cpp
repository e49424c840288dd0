// A test program for the Studio's own controls, dialogs, web view and toolbars: one
// window holds the playback bar, a number edit, an integer edit with its spin, buttons
// that open the dialogs and the web view, an integrated toolbar and a plain edit to copy
// text from. What the user did reaches the window
// test through a state file (named by VQ_TEST_CONTROLS_STATE_FILE), rewritten whenever
// it changes.
//
// Environment: VQ_TEST_DOCUMENTS the documents folder of the web view's local pages;
// VQ_TEST_THEME_HAS_FIRST_FONT=1 puts the first installed family's regular face into the
// add-font dialog's theme fonts.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/fonts/VQFontFamily.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "foundation/text/VQStringTable.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitPointerWatch.h"
#include "player/headless/VQEngineSession.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/controls/VQNumberEditRules.h"
#include "studio/shell/toolbars/VQFlashToolBar.h"
#include "studio/shell/web/VQWebPages.h"
#include "studio/shell/window/VQAppButton.h"
#include "studio/shell/window/VQAppDialogAddFont.h"
#include "studio/shell/window/VQAppDialogEditAspect.h"
#include "studio/shell/window/VQAppEdits.h"
#include "studio/shell/window/VQAppFlashToolBar.h"
#include "studio/shell/window/VQAppInformationTextWindow.h"
#include "studio/shell/window/VQAppIntegratedToolBar.h"
#include "studio/shell/window/VQAppTermsOfUseDialog.h"
#include "studio/shell/window/VQAppWebBrowserView.h"
#include "studio/shell/window/VQAppWebFrames.h"
#include "studio/shell/window/VQSpinButtonControl.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

constexpr const char* kVersionText = "WIN 0.1.001";
constexpr uint32_t kPlayCommand = 33283, kSpeakerCommand = 33316;
// The integrated toolbar's commands: nobody handles Next Scene, so it is disabled.
constexpr uint32_t kPrevSceneCommand = 33285, kNextSceneCommand = 33284, kPreviewActionCommand = 33709;

// Each string has two parts with a newline between them, a sentence first and a short name after
// it. SetDescriptionText is given text of the same shape when the preview action is renamed.
const VQStringTableEntry kHostStrings[] = {
    {kPrevSceneCommand, u"Go to the previous scene in the current act.\nGo To Previous Scene"},
    {kNextSceneCommand, u"Go to the next scene in the current act.\nGo To Next Scene"},
    {kPreviewActionCommand, u"Preview the next custom action\nPreview Next Custom Action"},
    {kSpeakerCommand, u"Toggle sound muting for the presentation previewer\nToggle sound on/off"},
};
// The 4 is the number of entries in kHostStrings and has to change with the table. The module is
// added and removed by its address, so it lives at file scope.
const VQResourceModule kHostModule = {"studio-controls-host", kHostStrings, 4};

// Control ids that come back in the command handlers. kAddressEdit, kLeaveButton and kReturnButton
// sit in the web window and reach the handler set in OpenWeb; the others belong to the main window
// and its OnCommand.
enum HostId : int32_t {
    kToolBarPane = 100,
    kFloatEdit = 10,
    kIntegerEdit = 11,
    kIntegerSpin = 12,
    kAspectButton = 20,
    kTermsButton = 21,
    kFontButton = 22,
    kWebButton = 23,
    kDisablePlayBox = 24,
    kAddressEdit = 5,
    kLoopButton = 30,
    kPressButton = 31,
    kIntegratedToolBar = 40,
    kNameActionButton = 41,
    kClipboardEdit = 42,
    kHalfButton = 43,
    kMenuButton = 44,
    kLeaveButton = 45,
    kReturnButton = 46,
    kPingButton = 47,
};

// An unset variable reads as an empty one; a std::string must not be built from the null that
// getenv then returns.
std::string Env(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

// Owns the windows and the counters a test watches. Start builds everything and hooks up
// callbacks; each callback changes a member or a result and then calls WriteState, which turns the
// whole of it into text. Close runs when the user closes the main window, Exit when the toolkit
// ends, and both may release the same members, since resetting an empty pointer does nothing.
class ControlsHost {
public:
    // Resources come first, then the engine, the window and its controls, and last the handlers
    // and the showing of the window. The lambdas capture this, so the host must outlive the
    // toolkit's run.
    bool Start() {
        m_stateFile = Env("VQ_TEST_CONTROLS_STATE_FILE");
        // Each pointer event taken: a test's drag sends its next step after it.
        VQToolkitWatchPointerEvents([this](const VQToolkitPointerEvent& seen) {
            // Running count, kind as one character, then the screen position. The count makes two
            // equal events in a row differ, so the file changes for each of them.
            m_results["pointer"] = std::to_string(seen.count) + " " + char(seen.kind) + " " +
                                   std::to_string(seen.screenX) + " " + std::to_string(seen.screenY);
            WriteState();
        });
        // The engine session below is given ids of the built-in movies, so the resources are
        // registered before it is made.
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        VQAddResourceModule(&kHostModule);
        m_engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId,
                                                     VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType);
        // Fills the installed list that FillThemeFonts reads right after.
        VQEnumerateFontFamilies();
        if (Env("VQ_TEST_THEME_HAS_FIRST_FONT") == "1") FillThemeFonts();

        m_window = std::make_unique<VQToolkitDialog>(static_cast<VQToolkitFrame*>(nullptr), "Studio Controls", 420,
                                                     270, true);
        VQToolkitDialog& window = *m_window;
        m_toolbar = std::make_unique<VQAppFlashToolBar>(window, kToolBarPane, VQToolkitRect{10, 10, 400, 50}, m_clock,
                                                        kVersionText, [this](uint32_t command) {
                                                            // Commands are appended and never cleared: pressing
                                                            // the same tool twice lists its number twice.
                                                            m_commands.push_back(command);
                                                            WriteState();
                                                        });
        m_toolbar->CreateRenderer();
        m_toolbar->SetUpdateHandler([this](VQFlashToolBarCmdUI& cmdUI) {
            // Only Play can be disabled, through the check box; every other tool of this bar is
            // enabled at each update.
            cmdUI.Enable(!(cmdUI.GetCommand() == kPlayCommand && m_playDisabled));
            // This bar's speaker is set unchecked at each update; the mute state shows on the
            // integrated toolbar alone.
            if (cmdUI.GetCommand() == kSpeakerCommand) cmdUI.SetCheck(0);
        });
        window.AddText(0, "Number", {10, 74, 50, 20});
        m_floatEdit = std::make_unique<VQFloatKeyStrokeEdit>(window, kFloatEdit, VQToolkitRect{65, 68, 110, 28});
        window.AddText(0, "Integer", {190, 74, 55, 20});
        window.AddEdit(kIntegerEdit, "0", {250, 68, 100, 28},
                       [](const std::string& text, size_t from, size_t to, const std::string& inserted) {
                           // The same rules the Studio uses judge each change to the integer edit,
                           // given the present text, the range being replaced and the new
                           // characters.
                           return VQNumberEditRules::AcceptIntegerInput(text, from, to, inserted);
                       });
        // While the spin is pressed its value shows in the information label above it.
        m_info.Create(window);
        m_spin = std::make_unique<VQSpinButtonControl>(
            window, kIntegerSpin, VQToolkitRect{351, 68, 18, 28},
            [this](uint16_t code) {
                // Any code other than the button's release brings the label up again at the same
                // place.
                if (code == VQSpinNotify::kButtonUp) m_info.Hide();
                else m_info.PopUpAt(360, 30);
                WriteState();
            },
            [this](int32_t position, bool) {
                // From spin to edit. The way back, from edit to spin, is in OnCommand when the
                // edit loses the focus or Enter is pressed.
                m_window->SetText(kIntegerEdit, std::to_string(position));
                m_info.SetText(std::to_string(position));
                WriteState();
            });
        m_spin->SetRange(0, 100);
        m_spin->SetPosition(50);
        window.AddButton(kAspectButton, "&Aspect...", {10, 110, 95, 30});
        window.AddButton(kTermsButton, "&Terms...", {110, 110, 95, 30});
        window.AddButton(kFontButton, "Add &Font...", {210, 110, 95, 30});
        window.AddButton(kWebButton, "&Web...", {310, 110, 95, 30});
        window.AddCheckBox(kDisablePlayBox, "&Disable Play", {10, 150, 150, 26});
        // Two picture buttons: a check box and a push button that tells its parent.
        m_loopButton.Create(uint32_t(VQAppButtonType::autoCheckBox), "Loop", {170, 146, 110, 34}, window, kLoopButton,
                            VQStudioResources::kHandCursor, VQStudioResources::kCursorType);
        m_pressButton.Create(uint32_t(VQAppButtonType::pushButton), "Press", {290, 146, 110, 34}, window, kPressButton,
                             VQStudioResources::kOpenHandCursor, VQStudioResources::kCursorType);
        m_pressButton.m_bNotifyParent = true;
        // Shown as pressClicks in the state, apart from the command path through OnCommand.
        m_pressButton.onParentClick = [this](int32_t) {
            ++m_pictureClicks;
            WriteState();
        };
        // The integrated toolbar: its owner handles all but Next Scene, and keeps the
        // speaker's check state.
        m_integrated = std::make_unique<VQAppIntegratedToolBar>(window, kIntegratedToolBar,
                                                                VQToolkitRect{10, 190, 140, 30}, [this](uint32_t command) {
                                                                    // Flips only the host's flag; the button's check
                                                                    // follows when the update handler below runs, and
                                                                    // the idle handler then writes the state again.
                                                                    if (command == kSpeakerCommand) m_muted = !m_muted;
                                                                    m_toolCommands.push_back(command);
                                                                    WriteState();
                                                                });
        // The pictures given to SetButtons run parallel to these five entries, so the separator at
        // index 2 has an empty picture in the same place. Adding a button means adding a picture
        // at its index.
        std::vector<VQToolButton> buttons(5);
        buttons[0].command = kPrevSceneCommand;
        buttons[1].command = kPreviewActionCommand;
        buttons[2].style = VQToolButtonStyle::kSeparator;
        buttons[3].command = kSpeakerCommand;
        buttons[4].command = kNextSceneCommand;
        const VQAppIntegratedToolBar::Picture hand{VQStudioResources::kHandCursor, VQStudioResources::kCursorType},
            openHand{VQStudioResources::kOpenHandCursor, VQStudioResources::kCursorType},
            text{VQStudioResources::kTextCursor, VQStudioResources::kCursorType};
        m_integrated->GetToolBar().SetButtonSize(28, 28);
        m_integrated->SetButtons(buttons, {hand, openHand, {}, text, hand});
        // The result tells whether the command has a handler: false for Next Scene, which leaves
        // that button disabled, and true for the rest.
        m_integrated->SetUpdateHandler(
            [this](VQToolCmdUI& cmdUI) {
                if (cmdUI.GetCommand() == kSpeakerCommand) cmdUI.SetCheck(m_muted ? 1 : 0);
                return cmdUI.GetCommand() != kNextSceneCommand;
            },
            true);
        window.AddButton(kNameActionButton, "&Name Action", {160, 190, 120, 30});
        window.AddEdit(kClipboardEdit, "", {290, 190, 120, 28});
        window.AddButton(kHalfButton, "&Half", {10, 230, 95, 30});
        // A picture button with a popup menu of two commands.
        m_menuButton.Create(uint32_t(VQAppButtonType::pushButton), "Menu", {115, 228, 110, 34}, window, kMenuButton,
                            VQStudioResources::kHandCursor, VQStudioResources::kCursorType);
        // Only First and Second carry commands; the empty entry with 0 stands between them.
        // Choosing Second puts the line "menuCommand 502" into the state.
        m_menuButton.m_menu = {{"First", 501}, {"", 0}, {"Second", 502}};
        m_menuButton.onMenuCommand = [this](uint32_t command) {
            m_results["menuCommand"] = std::to_string(command);
            WriteState();
        };
        // A test that checks that something did NOT happen presses Ping after it: once the
        // count it answers has grown, every event sent before has been handled.
        window.AddButton(kPingButton, "&Ping", {310, 230, 95, 30});
        window.SetCommandHandler([this](int32_t id, int32_t code) { OnCommand(id, code); });
        // Both toolbars are updated before the state is written, so that enabling and checks in
        // the file are those of this round. An idle round that changes nothing writes no file.
        window.SetIdleHandler([this] {
            m_toolbar->OnIdleUpdate();
            m_integrated->OnIdleUpdate();
            WriteState();
        });
        // Close destroys the window whose callback this is, so it is put off until the callback
        // has returned.
        window.ShowModeless([this] { VQToolkitCallAfter([this] { Close(); }); });
        return true;
    }

    // Takes things down from the inside out: the pointer watch that calls into this object, the
    // web view with its frame and window, the main window's controls, the window itself, then the
    // engine, and the string module at the very end.
    int Exit() {
        VQToolkitWatchPointerEvents({});
        m_webView = nullptr;
        m_webFrame.reset();
        m_web.reset();
        m_spin.reset();
        m_toolbar.reset();
        m_integrated.reset();
        m_floatEdit.reset();
        m_window.reset();
        m_engine.reset();
        VQRemoveResourceModule(&kHostModule);
        return 0;
    }

private:
    void Close() {
        // The last window goes: the loop ends.
        m_info = VQAppInformationTextWindow();
        // Borrowed from m_webFrame, so it is cleared before the frame goes; WriteState takes a
        // null view to mean no web lines.
        m_webView = nullptr;
        m_webFrame.reset();
        m_web.reset();
        // From here on WriteState returns at once, so a late callback writes nothing and the last
        // state stays in the file.
        m_window.reset();
    }

    // Looks at the first installed family only. With no family, or a first one lacking a regular
    // face, the theme list stays empty and no other family is tried.
    void FillThemeFonts() {
        VQFontFamilyList& installed = VQGetFontFamilyList();
        const VQPosition first = installed.GetHeadPosition();
        if (!first) return;
        const VQFontFamily* family = installed.GetFamilyAt(first);
        if (!family->GetRegular()) return;
        // A new family rather than the installed one, so the two lists don't share an object. It
        // takes the names and the regular face and no other style.
        auto* copy = new VQFontFamily;
        copy->SetName(family->GetName());
        copy->SetDisplayName(family->GetDisplayName().c_str());
        copy->SetRegularFont(*family->GetRegular());
        m_themeFonts.InsertSorted(copy);
    }

    // Takes what the main window's controls report. Losing the focus and Enter are dealt with
    // first, for any id, and of the other codes only clicks go on to the switch.
    void OnCommand(int32_t id, int32_t code) {
        if (code == VQToolkitNotify::kKillFocus || code == VQToolkitNotify::kEnter) {
            // Text without a leading number, such as an empty edit, gives 0.
            if (id == kIntegerEdit) m_spin->SetPosition(int32_t(std::atoi(m_window->GetText(kIntegerEdit).c_str())));
            WriteState();
            return;
        }
        if (code != VQToolkitNotify::kClicked) return;
        switch (id) {
            case kHalfButton: m_floatEdit->SetValue(0.5f); break;
            // Nothing but the count changes; that alone makes the text differ and forces a new
            // file.
            case kPingButton: ++m_pings; break;
            // Only remembered here; the Play tool changes when the toolbar's update handler next
            // runs.
            case kDisablePlayBox: m_playDisabled = m_window->IsChecked(kDisablePlayBox); break;
            case kNameActionButton:
                // The stage names its custom action in the tooltip, and takes it back.
                m_actionNamed = !m_actionNamed;
                m_integrated->SetDescriptionText(m_actionNamed ? "Preview the custom action Spin\nPreview Spin" : nullptr);
                break;
            case kAspectButton: {
                VQAppDialogEditAspect dialog(nullptr);
                dialog.m_aspect.SetName(u"Screen");
                dialog.m_aspect.SetSizePixels(800, 600);
                // The dialog lives on the stack and DoModal blocks here. While it runs, WriteState
                // can reach its width spin through this pointer, which is cleared before the
                // dialog goes out of scope.
                m_aspectDialog = &dialog;
                const int32_t answer = dialog.DoModal();
                m_aspectDialog = nullptr;
                int32_t width = 0, height = 0;
                dialog.m_aspect.GetSizeInPixels(width, height);
                // Answer, name, width and height in one line: answer 1 with the name kept and a
                // size of 1024 by 768 reads "aspect 1 Screen 1024 768".
                m_results["aspect"] = std::to_string(answer) + " " + dialog.m_aspect.GetName().ToUtf8() + " " +
                                      std::to_string(width) + " " + std::to_string(height);
                break;
            }
            case kTermsButton: m_results["terms"] = std::to_string(VQAppTermsOfUseDialog(nullptr).DoModal()); break;
            case kFontButton: {
                VQAppDialogAddFont dialog(nullptr, kVersionText);
                // Lent to the dialog for its run; the host keeps the list, so it is the same one
                // each time the dialog opens.
                dialog.m_pThemeFonts = &m_themeFonts;
                const int32_t answer = dialog.DoModal();
                // A glyph count of 0 also stands for a dialog that ended without a font
                // definition.
                m_results["font"] = std::to_string(answer) + " " +
                                    std::to_string(dialog.m_pFontDefinition ? dialog.m_pFontDefinition->GetGlyphCount() : 0);
                break;
            }
            case kWebButton: OpenWeb(); break;
            default: break;
        }
        WriteState();
    }

    // Builds the web window once: m_web stays set until Close or Exit, so a second press of Web
    // does nothing. The frame, the view and the handlers are in place before the window is shown.
    void OpenWeb() {
        if (m_web) return;
        m_web = std::make_unique<VQToolkitDialog>(m_window.get(), "Corvantide Browser", 640, 480, true);
        VQToolkitDialog& web = *m_web;
        web.AddButton(int32_t(VQWebCommands::kNavigateBack), "&Back", {4, 4, 70, 30});
        web.AddButton(int32_t(VQWebCommands::kNavigateForward), "F&orward", {78, 4, 80, 30});
        web.AddEdit(kAddressEdit, "", {164, 4, 472, 30});
        // The resources workspace's page commands, and leaving and coming back to it.
        web.AddButton(int32_t(VQWebCommands::kFindThemes), "Find &Themes", {4, 38, 110, 30});
        web.AddButton(int32_t(VQWebCommands::kCustomerSite), "C&ustomer Site", {118, 38, 120, 30});
        web.AddButton(kLeaveButton, "&Leave", {242, 38, 80, 30});
        web.AddButton(kReturnButton, "&Return", {326, 38, 80, 30});
        // The maker's addresses are empty settings here: every page command shows the
        // blank page, and the terms of use come first while their flag is set.
        VQWebTermsServices terms;
        // The flags live in the host and are read through the callback, so a notice cleared once
        // stays cleared for later page commands.
        terms.getWarningFlags = [this] { return m_warningFlags; };
        terms.clearNoticeFlag = [this] { m_warningFlags &= ~VQTermsOfUseModel::kNoticeFlag; };
        // Counted and written before the dialog opens, so a test can see termsAsked grow while the
        // question is still on the screen.
        terms.askUser = [this] {
            ++m_termsAsked;
            WriteState();
            return VQAppTermsOfUseDialog(nullptr).DoModal();
        };
        // Two rows of buttons end at 38 + 30 = 68; the frame starts 4 below, at 72, and its 408
        // pixels reach the window's bottom at 480.
        m_webFrame = std::make_unique<VQAppWebResourcesFrame>(web, VQToolkitRect{0, 72, 640, 408},
                                                              Env("VQ_TEST_DOCUMENTS"), "", VQWebAddresses{}, terms,
                                                              true);
        m_webView = &m_webFrame->GetView();
        // Set before the first navigation below, so that its changes also reach the Back and
        // Forward buttons and the state file.
        m_webView->SetChangeHandler([this] {
            for (uint32_t command : {VQWebCommands::kNavigateBack, VQWebCommands::kNavigateForward})
                m_web->Enable(int32_t(command), m_webView->IsCommandEnabled(command));
            WriteState();
        });
        // Enter in the address edit navigates; any other code that is no click ends here without
        // writing. Leave and Return share one call, which gets true for Return only. The ids left
        // over are web commands, because those buttons were created with the command's number as
        // their id.
        web.SetCommandHandler([this](int32_t id, int32_t code) {
            if (id == kAddressEdit && code == VQToolkitNotify::kEnter) m_webView->Navigate(m_web->GetText(kAddressEdit));
            else if (code != VQToolkitNotify::kClicked) return;
            else if (id == kLeaveButton || id == kReturnButton) m_webFrame->OnActivate(id == kReturnButton);
            else m_webFrame->OnCommand(uint32_t(id));
            WriteState();
        });
        // Disabled until the change handler finds that the view can go back or forward.
        for (uint32_t command : {VQWebCommands::kNavigateBack, VQWebCommands::kNavigateForward})
            web.Enable(int32_t(command), false);
        web.SetFocus(kAddressEdit);
        web.ShowModeless([this] { m_webView->NavigateBlank(); });
        m_webView->NavigateBlank();
        // Taken once at opening: 1 when the view exists, 0 when it doesn't.
        m_results["webView"] = std::string(1, m_webView->Exists() ? '1' : '0');
    }

    // Builds the whole state as lines of a key and its values and replaces the file when the text
    // differs from the last one. The toolbars, the spin and the float edit are used without a
    // test, so it may run only once Start has made them.
    void WriteState() {
        if (m_stateFile.empty() || !m_window) return;
        std::ostringstream out;
        out << "ready 1\n";
        int32_t x = 0, y = 0;
        if (VQToolkitPixelControl* pane = m_toolbar->GetControl()) pane->GetScreenPosition(x, y);
        out << "pane " << x << " " << y << "\n";
        // Right and bottom become width and height: a rectangle 4, 2, 28, 26 for Play is written
        // as "tool33283 4 2 24 24".
        for (const auto& [command, rect] : m_toolbar->GetToolBar().GetToolRectangles())
            out << "tool" << command << " " << rect.left << " " << rect.top << " " << rect.right - rect.left << " "
                << rect.bottom - rect.top << "\n";
        out << "commands";
        for (uint32_t command : m_commands) out << " " << command;
        out << "\n";
        out << "scriptCalls " << m_toolbar->GetToolBar().GetScriptCallCount() << "\n";
        out << "tooltip " << m_toolbar->GetShownTooltip() << "\n";
        out << "float " << m_window->GetText(kFloatEdit) << "\n";
        // What a commit of the float edit would take: a complete number, or none.
        const std::optional<float> value = m_floatEdit->GetValue();
        // "none" keeps an unfinished number apart from a real 0, while the float line above shows
        // the text as typed.
        out << "floatValue " << (value ? std::to_string(*value) : std::string("none")) << "\n";
        out << "integer " << m_window->GetText(kIntegerEdit) << "\n";
        out << "spin " << m_spin->GetPosition() << "\n";
        out << "loopCheck " << m_loopButton.GetCheck() << "\n";
        if (VQToolkitPixelControl* bar = m_integrated->GetControl()) bar->GetScreenPosition(x, y);
        out << "toolbar " << x << " " << y << "\n";
        const VQIntegratedToolBar& integrated = m_integrated->GetToolBar();
        for (size_t index = 0; index < integrated.GetCount(); ++index) {
            const VQToolButton& button = *integrated.GetButton(index);
            // Separators are left out, so a reader should find a button by the command in its key
            // and not by its place.
            if (button.IsSeparator()) continue;
            out << "button" << button.command << " " << button.x << " " << button.y << " " << button.laidWidth << " "
                << button.laidHeight << " " << button.IsEnabled() << " " << button.GetCheck() << "\n";
        }
        out << "toolCommands";
        for (uint32_t command : m_toolCommands) out << " " << command;
        out << "\n";
        out << "toolTip " << m_integrated->GetShownTooltip() << "\n";
        out << "toolDescription " << m_integrated->GetShownDescription() << "\n";
        out << "pressClicks " << m_pictureClicks << "\n";
        out << "pings " << m_pings << "\n";
        // These lines are missing until the web window has been opened.
        if (m_webView) {
            out << "web " << m_webView->GetAddress() << "\n";
            out << "webBack " << m_webView->IsCommandEnabled(VQWebCommands::kNavigateBack) << "\n";
            out << "webForward " << m_webView->IsCommandEnabled(VQWebCommands::kNavigateForward) << "\n";
            out << "pageCommand " << m_webFrame->GetPageCommand() << "\n";
            out << "themesChecked " << m_webFrame->IsCommandChecked(VQWebCommands::kFindThemes) << "\n";
            out << "warningFlags " << m_warningFlags << "\n";
            out << "termsAsked " << m_termsAsked << "\n";
        }
        const VQToolkitRect info = m_info.GetLabel()->GetScreenRect();
        out << "info " << m_info.GetModel()->GetText() << "\n";
        out << "infoShown " << m_info.GetLabel()->IsShown() << "\n";
        out << "infoRect " << info.x << " " << info.y << " " << info.width << " " << info.height << "\n";
        // Present only while the aspect dialog is open, so the line's presence also tells a test
        // that the dialog is up.
        if (VQSpinButtonControl* spin = m_aspectDialog ? m_aspectDialog->GetWidthSpin() : nullptr) {
            spin->GetControl()->GetScreenPosition(x, y);
            out << "aspectSpin " << x << " " << y << " " << spin->GetPosition() << "\n";
        }
        // One line for each key, in alphabetical order; a later result replaces the earlier one of
        // the same name.
        for (const auto& [key, value] : m_results) out << key << " " << value << "\n";
        const std::string text = out.str();
        // Called from every idle round and callback, so equal text must not touch the file.
        if (text == m_lastState) return;
        m_lastState = text;
        // The temporary stream is closed at the end of this statement, before the rename, so the
        // named file receives a complete state and a reader doesn't meet a half-written one.
        std::ofstream(m_stateFile + ".tmp") << text;
        std::rename((m_stateFile + ".tmp").c_str(), m_stateFile.c_str());
    }

    std::string m_stateFile, m_lastState;
    std::unique_ptr<VQEngineSession> m_engine;
    // Passed to the toolbar; declared before it, so it is destroyed after it.
    VQMonotonicTimerClock m_clock;
    VQFontFamilyList m_themeFonts;
    std::unique_ptr<VQToolkitDialog> m_window;
    std::unique_ptr<VQAppFlashToolBar> m_toolbar;
    std::unique_ptr<VQAppIntegratedToolBar> m_integrated;
    std::unique_ptr<VQFloatKeyStrokeEdit> m_floatEdit;
    std::vector<uint32_t> m_toolCommands;
    bool m_muted = false, m_actionNamed = false;
    std::unique_ptr<VQSpinButtonControl> m_spin;
    VQAppInformationTextWindow m_info;
    VQAppButton m_loopButton, m_pressButton, m_menuButton;
    int m_pictureClicks = 0;
    int m_pings = 0;
    std::unique_ptr<VQToolkitDialog> m_web;
    std::unique_ptr<VQAppWebResourcesFrame> m_webFrame;
    VQAppWebBrowserView* m_webView = nullptr;  // the frame's
    // Starts with the notice flag set, so the terms are still to be asked; clearNoticeFlag takes
    // off that bit alone.
    int32_t m_warningFlags = VQTermsOfUseModel::kNoticeFlag;
    int m_termsAsked = 0;
    VQAppDialogEditAspect* m_aspectDialog = nullptr;  // while it is open
    // The playback bar's commands; those of the integrated toolbar are kept apart in
    // m_toolCommands.
    std::vector<uint32_t> m_commands;
    std::map<std::string, std::string> m_results;
    bool m_playDisabled = false;
};

}  // namespace

// Hands the toolkit the program name at most, so further arguments aren't taken as its options.
// The host stays on this stack frame until the run returns, as both lambdas refer to it.
int main(int argc, char** argv) {
    ControlsHost host;
    return VQToolkitRun(argc > 0 ? 1 : 0, argv, "studio-controls-host", [&host] { return host.Start(); },
                        [&host] { return host.Exit(); });
}
