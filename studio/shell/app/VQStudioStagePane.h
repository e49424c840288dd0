#pragma once
// The stage editor as the Studio's frame sees it: a pane of the frame's view that draws
// the presentation's current scene with the selection over it, hears the pointer and the
// keys, runs on a timer of its own and carries the stage's commands. The stage itself
// lives above the shell (it edits the theme document), so the shell declares here what
// it needs; the document slot makes the pane (VQStudioDocumentSlot::MakeStagePane) and
// the frame answers the pane's questions (VQStudioStagePaneHost).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "platform/toolkit/VQToolkitPrint.h"

class VQCAsset;
class VQPresentationLayout;
class VQPresentationPoint;
class VQPropertyControlHost;
class VQTextToolsTarget;

class VQStudioStagePaneHost {
public:
    virtual ~VQStudioStagePaneHost() = default;
    // Puts this part of the pane (pane pixels, right and bottom exclusive) on screen now.
    virtual void RepaintPane(const VQRect& pixels) = 0;
    // The pane's timer: OnTimer every period until stopped.
    virtual void StartPaneTimer(uint32_t periodMs) = 0;
    virtual void StopPaneTimer() = 0;
    // The pointer over the pane: a cursor resource of the stage (0 the arrow).
    virtual void SetPaneCursor(int32_t cursorId) = 0;
    // Whether the pointer can be moved by the program (not under Wayland), and the move
    // to a point of the pane; false when it did not move.
    virtual bool CanWarpPanePointer() const { return false; }
    virtual bool WarpPanePointer(int32_t x, int32_t y) {
        (void)x, (void)y;
        return false;
    }
    // Runs a command of the frame later from the loop (the stage toolbar's buttons).
    virtual void PostCommand(uint32_t command) = 0;
    // The states of the commands changed (or the document did): the frame asks again.
    virtual void RefreshCommandStates() {}
    // A contextual category of the ribbon is shown (and made active) or hidden.
    virtual void ShowContextCategory(int32_t id, bool show) {
        (void)id;
        (void)show;
    }
    // The ribbon's category of a theme asset the stage selected (a design element's
    // actions, a sequence action's own controls) is shown and made active, or hidden;
    // false when the ribbon keeps none for it.
    virtual bool ShowAssetCategory(VQCAsset& asset, bool show) {
        (void)asset;
        (void)show;
        return false;
    }
    // The custom actions of a design element as the ribbon lists them (command id and
    // title), for the actor's context menu.
    virtual std::vector<std::pair<int32_t, std::string>> GetCustomActionButtons(VQCAsset& designElement) {
        (void)designElement;
        return {};
    }
    // The aspect dialog on an aspect's name and size in pixels; true (with the values
    // the user gave) on OK.
    virtual bool EditAspect(std::string& name, int32_t& width, int32_t& height) {
        (void)name, (void)width, (void)height;
        return false;
    }
    // The answer to a value refused in a ribbon box (the system's beep).
    virtual void Beep() {}
    // What the stage toolbar's face reads as the player's version.
    virtual std::string GetPlayerVersionText() const { return {}; }
    // One line of text drawn over the pane at x, y (pane pixels) in 0xRRGGBB; empty for none.
    virtual void SetPaneText(const std::string& text, int32_t x, int32_t y, uint32_t rgb) {
        (void)text, (void)x, (void)y, (void)rgb;
    }

    // ---- text edited on the stage ----
    // The "Text Tools" category shown (and activated) or hidden.
    virtual void ShowTextTools(bool show) { (void)show; }
    // The keys go to the pane again (a tool of the ribbon was used while text is edited).
    virtual void FocusPane() {}
    // The floating mini toolbar of these commands (in its order) with its top left corner
    // at a point of the pane.
    virtual void OpenMiniToolbar(int32_t x, int32_t y, std::span<const uint32_t> commands) {
        (void)x;
        (void)y;
        (void)commands;
    }
    // The ribbon's controls by command id (the font, size and colour boxes, a custom
    // action's controls); null without a ribbon.
    virtual VQPropertyControlHost* GetRibbonControls() { return nullptr; }
    // The system clipboard by format name ("text/plain;charset=utf-8" is the system's
    // text); nothing without one. A read gives nothing when it failed or the format holds
    // more than maxBytes.
    virtual bool HasClipboardFormat(const std::string& format) {
        (void)format;
        return false;
    }
    virtual std::optional<std::vector<uint8_t>> GetClipboardData(const std::string& format, size_t maxBytes) {
        (void)format;
        (void)maxBytes;
        return std::nullopt;
    }
    virtual void SetClipboardData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats) {
        (void)formats;
    }
    // An information message box with an OK button over the frame.
    virtual void ShowInformation(const std::string& text) { (void)text; }
};

// An item of the stage's context menu: its command (0 a separator), its text with the
// mnemonic marked by '&', and its state.
struct VQStudioStageMenuItem {
    uint32_t command = 0;
    std::string label;
    bool enabled = true;
    bool checked = false;
    // The pane runs it itself (a command of its own that the frame does not carry).
    bool paneCommand = false;
};

class VQStudioStagePane {
public:
    virtual ~VQStudioStagePane() = default;

    // Key flags of the pointer and the keys.
    static constexpr uint32_t kShift = 0x4, kControl = 0x8;

    // The pane is width x height pixels.
    virtual void OnSize(int32_t width, int32_t height) = 0;
    // 0xRRGGBB of the pane around the stage (the look's background).
    virtual void SetBackground(uint32_t rgb) = 0;
    virtual void OnTimer() = 0;
    // event: 3 move, 4 button down, 5 button up; pane pixels.
    virtual void OnMouse(int32_t x, int32_t y, int event, bool leftDown, uint32_t keyFlags) = 0;
    // A Windows virtual-key code and the character it makes (0 for none).
    virtual void OnKey(uint16_t virtualKey, uint16_t character, bool down, uint32_t keyFlags) = 0;
    // The pane's pixels of a rectangle as 24-bit RGB rows, stride bytes apart.
    virtual void CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) = 0;

    // The stage's commands: the state (enabled, checked) of one it carries, nothing for
    // the others; running one that is off does nothing and answers false.
    virtual std::optional<std::pair<bool, bool>> GetCommandState(uint32_t command) = 0;
    virtual bool RunCommand(uint32_t command) = 0;
    // The presentation goes to an operating mode as one undo step; false when it cannot
    // now (a show plays) or has no such mode.
    virtual bool SetOperatingMode(int32_t mode) = 0;
    // The document changed beside the stage (undo, redo): the stage shows the model again.
    virtual void OnDocumentChanged() = 0;
    // The display aspects to choose from (the theme's, and the presentation's own when it
    // is none of them) with the presentation's selected; none without a theme.
    virtual std::vector<std::string> GetAspectChoices(int32_t& selected) const {
        selected = -1;
        return {};
    }
    // The presentation takes the aspect of that choice as one undo step; false when it
    // already has it.
    virtual bool ChooseAspect(int32_t /*index*/) { return false; }
    // The stage's printout of the scene previews on that paper (none without scenes).
    virtual std::vector<VQToolkitPrintPage> MakePrintPages(VQToolkitPaper /*paper*/, bool /*landscape*/) { return {}; }
    // Makes the scene of the act the current one as one undo step (a scene clicked in the
    // scene strip); false when the stage cannot.
    virtual bool GoToScene(VQPresentationLayout* /*act*/, VQPresentationPoint* /*scene*/) { return false; }
    // The loop is idle: the stage toolbar's buttons take their commands' states.
    virtual void OnIdle() {}
    // The status bar's zoom slider moved to a percentage: the act map's scale while the
    // map shows, else the stage's zoom. False when it changed nothing.
    virtual bool OnZoomSlider(int32_t position) {
        (void)position;
        return false;
    }
    // The stage's zoom back to 100 percent (the act map keeps its scale); false when it
    // was there.
    virtual bool ResetZoom() { return false; }
    // Where the zoom slider is to stand (the act map's scale or the stage's zoom, in
    // percent); nothing for a pane without a zoom.
    virtual std::optional<int32_t> GetZoomSliderPosition() const { return std::nullopt; }
    // The status bar's zoom pane text ("%d%%" of the act map's scale or the stage's zoom);
    // empty for a pane without a zoom.
    virtual std::string GetZoomPaneText() const { return {}; }
    // The context menu asked for at a point of the pane (the pointer's, or the middle for
    // the menu key): the press selects what it is on; the items to show (none: no menu).
    virtual std::vector<VQStudioStageMenuItem> OnContextMenu(int32_t, int32_t) { return {}; }
    // The tooltip at a point of the pane ("title\ndescription", or a line); empty for none.
    virtual std::string TooltipAt(int32_t, int32_t) { return {}; }

    // A drag of the Studio's own over the pane (a theme asset, an act): the format's name
    // and the payload (a drag token of this process, nothing else is read); pane pixels.
    // Each answers the drop effect (0 none, 1 copy, 2 move, 4 link).
    virtual uint32_t OnDragEnter(const std::string& format, const void* data, size_t size, int32_t x, int32_t y,
                                 uint32_t keyFlags) {
        (void)format, (void)data, (void)size, (void)x, (void)y, (void)keyFlags;
        return 0;
    }
    virtual uint32_t OnDragOver(int32_t x, int32_t y, uint32_t keyFlags) {
        (void)x, (void)y, (void)keyFlags;
        return 0;
    }
    virtual void OnDragLeave() {}
    virtual uint32_t OnDrop(int32_t x, int32_t y) {
        (void)x, (void)y;
        return 0;
    }
    // The second press of a double click (pane pixels); false: it counts as a press.
    virtual bool OnDoubleClick(int32_t x, int32_t y, uint32_t keyFlags) {
        (void)x;
        (void)y;
        (void)keyFlags;
        return false;
    }
    // The text tools' target while the stage edits text, else null.
    virtual VQTextToolsTarget* GetTextTools() { return nullptr; }

    // Lines "key value" for the window tests (the stage's place, the selection, the
    // newest undo step ...).
    virtual void WriteState(std::ostream& out) { (void)out; }
};
