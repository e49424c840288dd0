#pragma once
// The controls that the Studio's windows place in its dialogs and panes (the toolkit
// behind them is not named here): a child window painted from the program's own pixels
// (picture buttons, the spin control, the movie-faced toolbar, the font sample), and the
// notification codes the controls send their owner.
//
// A pixel control knows nothing of what it shows: it asks its client for pixels, hands
// it the mouse, and asks it for the tooltip under the pointer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A place in a window's client area, in pixels.
struct VQToolkitRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// A font described as the program keeps it: the face's name, the height (negative: the
// size of the characters in pixels; positive: the height of a line), the weight (400
// regular, 700 bold) and the slant.
struct VQToolkitFont {
    std::string face;
    int32_t height = 0;
    int32_t weight = 400;
    bool italic = false;
};
// The toolkit's regular interface font (the one its controls use), as such a description;
// the height is negative, the characters' size in screen pixels.
VQToolkitFont VQToolkitGetInterfaceFont();
// The height of a line of the font's text on the screen, in pixels.
int32_t VQToolkitMeasureFontHeight(const VQToolkitFont& font);

// What the controls tell their owner (the code beside the control's id).
namespace VQToolkitNotify {
constexpr int32_t kClicked = 0;         // a button or check box was pressed
constexpr int32_t kSelectionChange = 1;  // a list's selection changed
constexpr int32_t kKillFocus = 0x200;    // an edit lost the focus
constexpr int32_t kEnter = 1524;         // Enter was pressed in an edit
// A scroll bar: a line or a page up or down, or the thumb dragged (its position then
// reads with GetScrollPosition).
constexpr int32_t kScrollLineUp = 0x300, kScrollLineDown = 0x301, kScrollPageUp = 0x302,
                  kScrollPageDown = 0x303, kScrollThumb = 0x304;
}  // namespace VQToolkitNotify

// An edit's filter: the whole text that replacing the selection [selStart, selEnd) of
// text by inserted (a typed character, a paste, a drop) gives, or nothing when the edit
// refuses it (the edit then beeps and keeps its text). Positions count bytes of UTF-8.
using VQToolkitEditFilter = std::function<std::optional<std::string>(const std::string& text, size_t selStart,
                                                                     size_t selEnd, const std::string& inserted)>;

enum class VQToolkitPointer {
    arrow,
    hand,
    grab,
    text,
    dragVertical,
    // The resize pointers by the edge or corner dragged: left-bottom to right-top,
    // top to bottom, left-top to right-bottom, left to right; a move; a turn.
    sizeSlash,
    sizeVertical,
    sizeBackslash,
    sizeHorizontal,
    move,
    rotate
};

class VQToolkitCursor;

struct VQToolkitPopupItem;

class VQToolkitPixelClient {
public:
    virtual ~VQToolkitPixelClient() = default;
    // The control's pixels of a rectangle as 24-bit RGB rows, stride bytes apart.
    virtual void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) = 0;
    // event: 3 move, 4 button down, 5 button up; leftDown: the left button is held.
    virtual void OnMouse(int32_t /*x*/, int32_t /*y*/, int /*event*/, bool /*leftDown*/) {}
    virtual void OnMouseLeave() {}
    virtual void OnSize(int32_t /*width*/, int32_t /*height*/) {}
    // The tooltip at a point of the control; empty for none.
    virtual std::string TooltipAt(int32_t /*x*/, int32_t /*y*/) { return std::string(); }
    // The wheel turned over the control by lines (positive: away from the user, up).
    virtual void OnWheel(int32_t /*x*/, int32_t /*y*/, int32_t /*lines*/) {}
    // The context menu is asked for at a point of the control (the pointer's after a
    // right click, the middle for the menu key).
    virtual void OnContextMenu(int32_t /*x*/, int32_t /*y*/) {}
    // The second press of a double click; false hands it on as a plain press (event 4).
    virtual bool OnDoubleClick(int32_t /*x*/, int32_t /*y*/) { return false; }
};

// What a pixel control that takes drops hears (AcceptDrops). A drag of this process
// carries the bytes its source gave in the control's format; a drag from the desktop
// carries files.
class VQToolkitDropClient {
public:
    virtual ~VQToolkitDropClient() = default;
    // The drag is over x, y: whether a drop there would be taken (the pointer says so).
    // files: the drag carries files, else bytes in the control's format.
    virtual bool OnDragOver(int32_t /*x*/, int32_t /*y*/, bool /*files*/) { return false; }
    // A drag started by this process entered at x, y: the bytes its source gave (the drop
    // gives the same), known before the drop; whether a drop there would be taken.
    virtual bool OnOwnDragEnter(int32_t x, int32_t y, const std::vector<uint8_t>& /*payload*/) {
        return OnDragOver(x, y, false);
    }
    // The drag left the control without a drop.
    virtual void OnDragLeave() {}
    // For a control that takes several formats: the one the drag carries, told before
    // OnOwnDragEnter and before OnDrop.
    virtual void OnDragFormat(const std::string& /*format*/) {}
    // The bytes dropped at x, y; true when taken (the source then sees a move).
    virtual bool OnDrop(int32_t /*x*/, int32_t /*y*/, const std::vector<uint8_t>& /*payload*/) { return false; }
    // The files dropped at x, y (whole paths, any length); true when taken.
    virtual bool OnFilesDropped(int32_t /*x*/, int32_t /*y*/, const std::vector<std::string>& /*paths*/) {
        return false;
    }
};

// A text the toolkit draws over a pixel control's pixels, at x, y in colour 0xRRGGBB.
struct VQToolkitOverlayText {
    std::string text;
    int32_t x = 0, y = 0;
    uint32_t rgb = 0;
    bool bold = false;
};

// Whether the display server lets a program move the pointer: X11 does, Wayland does not.
bool VQToolkitCanWarpPointer();

class VQToolkitPixelControl {
public:
    // A text the toolkit draws over the client's pixels (the picture button's label) at
    // x, y in colour 0xRRGGBB; an empty text draws none.
    void SetOverlayText(const std::string& text, int32_t x, int32_t y, uint32_t rgb);
    // Several texts over the pixels (labels of tabs, tiles); they replace the one above.
    void SetOverlayTexts(std::vector<VQToolkitOverlayText> texts);
    // The size of a text in the control's font.
    void MeasureText(const std::string& text, int32_t& width, int32_t& height) const;
    // Paints this rectangle from the client's pixels soon (at once with now).
    void Repaint(int32_t x, int32_t y, int32_t width, int32_t height, bool now = false);
    void RepaintAll(bool now = false);
    void GetSize(int32_t& width, int32_t& height) const;
    void SetSize(int32_t width, int32_t height);
    void SetPointer(VQToolkitPointer pointer);
    // A pointer image of the program's own over the control (it must outlive its use).
    void SetCursor(const VQToolkitCursor& cursor);
    // The control hears the keys: it takes the focus when clicked, and each key going
    // down or up (the toolkit's key code) reaches handler, except keys held with Alt,
    // which are the menus'. The keys go on to the frame's shortcuts afterwards.
    void SetKeyHandler(std::function<void(int keyCode, bool down)> handler);
    // The character a key typed (shift, layout and input method applied) after its key
    // went down, for a control with a key handler; keys held with Alt make none here.
    void SetCharHandler(std::function<void(uint32_t character)> handler);
    // The keys go to the control from now on.
    void TakeFocus();
    void Enable(bool on);
    bool IsEnabled() const;
    // The tooltip goes; it comes back from TooltipAt at the next pause of the pointer.
    void PopTooltipDown();
    // The control's top left corner on the screen.
    void GetScreenPosition(int32_t& x, int32_t& y) const;
    // Puts the pointer at x, y of the control, where the display server lets a program
    // move it (VQToolkitCanWarpPointer); false where it does not, nothing moved.
    bool WarpPointer(int32_t x, int32_t y);
    // A popup menu of these items (an empty label is a separator) with its top left
    // corner at x, y of the control, owned by the control's window; runs until the user
    // chooses or dismisses it. The index of the chosen item, -1 for none.
    int ShowPopupMenu(int32_t x, int32_t y, const std::vector<std::string>& labels);
    // The same with each item's state (an item with an empty label is a separator).
    int ShowPopupMenu(int32_t x, int32_t y, const std::vector<VQToolkitPopupItem>& items);

    // ---- drag and drop ----
    // The control takes drags of this process in format (their bytes reach the client's
    // OnDrop; nothing else is read from them) and, with files, files dragged from the
    // desktop. The client must outlive the control or call StopDrops.
    void AcceptDrops(const std::string& format, bool files, VQToolkitDropClient& client);
    // The same for drags in any of several formats (the first one the drag offers counts).
    void AcceptDrops(const std::vector<std::string>& formats, bool files, VQToolkitDropClient& client);
    void StopDrops();
    // Drags payload in format from the control (the left button held) until it is
    // dropped or the drag is cancelled; true when a control took it.
    bool StartDrag(const std::string& format, const std::vector<uint8_t>& payload);

    struct Impl;
    explicit VQToolkitPixelControl(Impl* impl) : m_impl(impl) {}

private:
    Impl* m_impl;  // the toolkit's window, owned by its parent
};

class VQToolkitDialog;

// A pop-up text label with a thin border in the system's tooltip colours, over its
// owner; hidden until it pops up.
class VQToolkitInfoLabel {
public:
    explicit VQToolkitInfoLabel(VQToolkitDialog& owner);
    ~VQToolkitInfoLabel();
    VQToolkitInfoLabel(const VQToolkitInfoLabel&) = delete;
    VQToolkitInfoLabel& operator=(const VQToolkitInfoLabel&) = delete;

    // The label's font (the toolkit's interface font until set).
    void SetFont(const VQToolkitFont& font);
    // The size of a text in the label's font (the shared regular interface font).
    void MeasureText(const std::string& text, int32_t& width, int32_t& height) const;
    // The text, drawn at textX, textY, in a label of width x height.
    void SetText(const std::string& text, int32_t textX, int32_t textY, int32_t width, int32_t height);
    // Shows the label, above everything, with its top left corner at left, top of the
    // owner's client area (not clamped to the owner), without taking the focus.
    void PopUpAt(int32_t left, int32_t top);
    void Hide();
    bool IsShown() const;
    // The label on the screen (empty while hidden).
    VQToolkitRect GetScreenRect() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
