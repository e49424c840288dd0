#pragma once
// A window of controls placed by the program, shown modally (the Studio's dialogs) or
// not (a pane's window): static texts, push buttons, check boxes, lists, edits with a
// filter, read-only HTML text and pixel controls, each under the id the program gives.
// Every control reports to one command handler (id, code of VQToolkitNotify); pressing
// a button ends nothing by itself: the program decides with EndModal. A control under a
// negative id (a form's labels) is never looked up: every such control stays.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"

class VQToolkitFrame;

struct VQToolkitTextStyle {
    bool bold = false;
    bool centred = false;
    int64_t colour = -1;  // 0xRRGGBB; -1: the system's text colour
    std::optional<VQToolkitFont> font;  // the dialog's font (made bold with bold) when none
};

class VQToolkitDialog {
public:
    // A dialog of client size width x height over the frame (or none). closeBox: the
    // window has a close box and a system menu; closing it answers like Escape.
    VQToolkitDialog(VQToolkitFrame* parent, const std::string& caption, int32_t width, int32_t height,
                    bool closeBox);
    // A dialog over another dialog (or over a pane's frame).
    VQToolkitDialog(VQToolkitDialog* parent, const std::string& caption, int32_t width, int32_t height,
                    bool closeBox);
    // A pane: a window of controls without border or caption inside the frame's view, at
    // rect of the view, hidden until ShowPane. It never runs modally. It must go before
    // the frame's window closes.
    VQToolkitDialog(VQToolkitFrame& frame, VQToolkitRect rect);
    // A pane inside another dialog or pane, at rect of its client area, hidden until
    // ShowPane (a page of a view, a docking pane's window).
    VQToolkitDialog(VQToolkitDialog& parent, VQToolkitRect rect);
    ~VQToolkitDialog();
    VQToolkitDialog(const VQToolkitDialog&) = delete;
    VQToolkitDialog& operator=(const VQToolkitDialog&) = delete;

    // ---- controls ----
    void AddText(int32_t id, const std::string& text, VQToolkitRect rect, VQToolkitTextStyle style = {});
    // isDefault: Enter in the dialog presses it.
    void AddButton(int32_t id, const std::string& text, VQToolkitRect rect, bool isDefault = false);
    void AddCheckBox(int32_t id, const std::string& text, VQToolkitRect rect);
    // A drop-down list to choose one of the items from.
    void AddList(int32_t id, const std::vector<std::string>& items, VQToolkitRect rect);
    // A single-line edit; a filter (may be empty) decides every change of its text.
    // Enter notifies kEnter (and selects the whole text with selectAllOnEnter), losing
    // the focus kKillFocus.
    void AddEdit(int32_t id, const std::string& text, VQToolkitRect rect, VQToolkitEditFilter filter = {},
                 bool selectAllOnEnter = false);
    // A multi-line edit: Return starts a new line, losing the focus notifies kKillFocus.
    void AddMultiLineEdit(int32_t id, const std::string& text, VQToolkitRect rect);
    // Read-only HTML text (links are not followed).
    void AddHtml(int32_t id, const std::string& html, VQToolkitRect rect);
    // A vertical scroll bar; it tells its owner the kScroll... codes.
    void AddScrollBar(int32_t id, VQToolkitRect rect);
    // The bar's range 0 to range, the visible page and the position; disabled when off.
    void SetScrollBar(int32_t id, int32_t position, int32_t page, int32_t range, bool enabled);
    int32_t GetScrollPosition(int32_t id) const;
    // The width of the system's vertical scroll bars.
    static int32_t GetScrollBarWidth();
    // A window painted by the client; staticEdge: a thin sunken border around it.
    VQToolkitPixelControl* AddPixels(int32_t id, VQToolkitRect rect, VQToolkitPixelClient& client,
                                     bool staticEdge = false);

    // ---- the controls' state, by id (ids without a control are ignored) ----
    void SetText(int32_t id, const std::string& text);
    std::string GetText(int32_t id) const;
    void Enable(int32_t id, bool on);
    bool IsEnabled(int32_t id) const;
    void Show(int32_t id, bool on);
    bool IsShown(int32_t id) const;
    void SetChecked(int32_t id, bool on);
    bool IsChecked(int32_t id) const;
    // The list's chosen item (-1: none) and its text.
    void SetSelection(int32_t id, int32_t index);
    int32_t GetSelection(int32_t id) const;
    void SetFocus(int32_t id);
    // Selects the edit's whole text, so that what is typed next replaces it.
    void SelectAll(int32_t id);
    VQToolkitRect GetRect(int32_t id) const;
    // The control's place on the screen (empty when it has none or is not shown).
    VQToolkitRect GetScreenRect(int32_t id) const;
    // Moves and sizes a control (a layout that follows its window's size).
    void SetRect(int32_t id, VQToolkitRect rect);
    // The width the control needs to show text whole (an edit: with its frame and margins;
    // a label, check box or button: its own text, text ignored).
    int32_t GetFittingWidth(int32_t id, const std::string& text) const;
    // The texts of the shown labels, in the order they were added (window tests).
    std::vector<std::string> GetShownLabels() const;
    // The wait pointer over the dialog while busy.
    void SetBusy(bool busy);

    // ---- running it ----
    void SetCommandHandler(std::function<void(int32_t id, int32_t code)> handler);
    // Runs whenever the loop has handled its events and goes idle (the command-state
    // updates of panes).
    void SetIdleHandler(std::function<void()> handler);
    // Told when an edit takes (true) or loses (false) the keyboard focus.
    void SetFocusHandler(std::function<void(int32_t id, bool focused)> handler);
    // Runs modally until EndModal; Escape and the close box answer escapeAnswer.
    int32_t ShowModal(int32_t escapeAnswer);
    void EndModal(int32_t answer);
    // Shows the dialog without waiting; closing it calls onClose (the dialog stays
    // until this object goes).
    void ShowModeless(std::function<void()> onClose = {});
    void SetCaption(const std::string& caption);
    // ---- a pane's place and visibility (nothing for a dialog) ----
    bool IsPane() const;
    void SetPaneRect(VQToolkitRect rect);
    void ShowPane(bool on);
    // A pane over sibling windows it overlaps goes above them.
    void RaisePane();
    bool IsPaneShown() const;
    // The client area's size, and a handler told each new size (a pane's content lays
    // itself out).
    void GetClientSize(int32_t& width, int32_t& height) const;
    void SetSizeHandler(std::function<void(int32_t width, int32_t height)> handler);
    // Runs the function once the current event is done, while the dialog lives.
    void CallAfter(std::function<void()> function);
    // ---- drops ----
    // Every drag over the window and the controls in it is refused, files too: the
    // pointer shows no drop there, and the frame's own target for files never hears of
    // it (a window that merely declines leaves the drag to the windows around it).
    void RefuseDrops();

    struct Impl;
    Impl& GetImpl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// A short beep: a refused key or text.
void VQToolkitBeep();
