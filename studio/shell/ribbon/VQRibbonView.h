#pragma once
// The ribbon bar as the user sees it, without the window: it lays out the ribbon model
// (caption strip with the quick access toolbar, the row of category tabs with the
// contextual captions, the active category's panels and elements), draws it with the
// look's colours into a surface, and answers the mouse. The caption movie is the first
// paint layer laid over the bar and the first to see the mouse. Edits, combo boxes,
// spinners and date and time pickers are the window's native controls: the view only
// says where they go. The window copies the pixels; tests draw the same without a display.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "studio/shell/looks/VQLookSurface.h"
#include "studio/shell/looks/VQVisualManager.h"
#include "studio/shell/ribbon/VQRibbonModel.h"

class VQRibbonCaptionMovie;
class VQWorkspaceTitle;

class VQRibbonView {
public:
    static constexpr int32_t kRowHeight = 22;
    static constexpr int32_t kRows = 3;
    static constexpr int32_t kPanelMargin = 4;
    static constexpr int32_t kQuickAccessLeft = 230;
    static constexpr int32_t kQuickAccessButtonWidth = 22;
    static constexpr int32_t kCustomizeButtonWidth = 13;
    // Commands of the right-click menu's items.
    static constexpr int32_t kAddToQuickAccess = -105, kRemoveFromQuickAccess = -106, kNoChange = -2;

    // What the window's native controls take besides their text: the room around the
    // text, a spinner's two buttons, a combo box's drop-down button (pixels).
    struct NativeMetrics {
        int32_t textMargin = 4;
        int32_t spinnerButtons = 40;
        int32_t comboButton = 24;
    };
    // A native control the window places over the bar.
    struct NativeControl {
        enum class Kind { edit, combo, spinner, date, time };
        Kind kind = Kind::edit;
        int32_t id = 0;
        VQRect rect;
        std::string text;
        std::vector<std::string> items;
        int32_t selected = -1;
        bool editable = true;
        int32_t minimum = 0, maximum = 0;
        int64_t milliseconds = 0;  // dates and times
        bool operator==(const NativeControl&) const = default;
    };
    struct MenuItem {
        std::string label;
        int32_t command = 0;  // kAddToQuickAccess, kRemoveFromQuickAccess, kNoChange or a negative command id
        bool enabled = true;
        bool checked = false;
    };
    // The state the command table gives a command: enabled and checked; nothing when no
    // handler answers for it (it is then shown enabled and unchecked).
    using CommandState = std::function<std::optional<std::pair<bool, bool>>(int32_t)>;
    // Shows a menu at a point of the bar; the index of the chosen item, -1 for none.
    using ShowMenu = std::function<int(int32_t x, int32_t y, const std::vector<MenuItem>& items)>;

    // postCommand receives the command of a pressed element.
    VQRibbonView(VQRibbonModel& model, std::function<void(int32_t)> postCommand);

    void SetLook(const VQVisualManager* look) { m_look = look; }
    // The caption movie, over the bar's top left corner; null for none.
    void SetCaptionMovie(VQRibbonCaptionMovie* movie) { m_caption = movie; }
    // The workspace title, shown while no category is.
    void SetWorkspaceTitle(const VQWorkspaceTitle* title) { m_title = title; }
    void SetCommandState(CommandState state) { m_state = std::move(state); }
    // A slider's drag: called at the press, at each position the thumb takes while held
    // and where it is let go, with whether the thumb is still held. Without it a slider
    // posts its command once, where it is let go.
    using SliderChange = std::function<void(int32_t command, bool thumbHeld)>;
    void SetSliderChange(SliderChange change) { m_sliderChange = std::move(change); }
    // How the bar shows a menu: a menu button's items, a colour button's colours.
    void SetPanelMenu(ShowMenu show) { m_showPanelMenu = std::move(show); }
    // The image strips are read as PNG resources of this type (magenta is transparent).
    void SetStripType(const char16_t* type) { m_stripType = type; }
    // The native controls' room besides their text, as the window's toolkit draws them.
    void SetNativeMetrics(const NativeMetrics& metrics) { m_native = metrics; }

    // Lays the bar out for this width (after any change of the model) and draws it.
    void Resize(int32_t width);
    void Update();
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const VQLookSurface& GetSurface() const { return m_surface; }
    void CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const { m_surface.CopyRgb(rect, rgb, stride); }

    // The mouse (3 move, 4 down, 5 up); the pointer kind to show (0 arrow, 1 hand, 2 open
    // hand, 3 text). True in changed when the bar was drawn again.
    int OnMouse(int32_t x, int32_t y, int event, bool leftDown, bool& changed);
    void OnMouseLeave(bool& changed);
    // The right-click menu at a point (empty: none), and the item chosen from it.
    std::vector<MenuItem> GetContextMenu(int32_t x, int32_t y);
    void OnContextMenuChoice(int32_t command);
    // The tooltip at a point: a command's title (its label) and, on a second line, its
    // status-bar text; a gallery item's name, a collapsed panel's name; empty for none.
    std::string GetTooltip(int32_t x, int32_t y);
    // The caption movie advanced: its pixels are laid over the bar again.
    void RedrawCaption();

    const std::vector<NativeControl>& GetNativeControls() const { return m_controls; }
    // Places for tests and the window: a tab, an element of the active category, a quick
    // access button (empty when not shown).
    VQRect GetTabRect(const VQRibbonCategory& category) const;
    VQRect GetElementRect(int32_t commandId) const;
    VQRect GetQuickAccessRect(int32_t commandId) const;
    // A button of the tab row by its index in the model's tab buttons.
    VQRect GetTabButtonRect(size_t index) const;
    // The button a collapsed panel of the active category shows; empty while the panel
    // has room for its elements.
    VQRect GetCollapsedPanelRect(const std::string& panelName) const;
    // The collapsed panel opened by its button, laid out in full over the bar with its
    // native controls; empty while none is open.
    VQRect GetOpenPanelRect() const { return m_openPanelRect; }
    // Counts the layouts: the window places its native controls again when it grew.
    uint64_t GetLayoutCount() const { return m_layoutCount; }
    VQRect GetCategoryRect() const { return m_categoryRect; }
    int32_t GetCaptionHeight() const { return m_captionHeight; }
    int32_t GetTabRowHeight() const { return m_tabRowHeight; }
    // The category height the panels need (the tallest panel + 7).
    static int32_t GetPanelCategoryHeight() { return kRows * kRowHeight + 2 * kPanelMargin + 7; }

private:
    enum class PartKind {
        none,
        tab,
        element,
        quickAccess,
        customize,
        tabButton,
        galleryItem,
        slider,
        collapsedPanel,
        openPanel,
        galleryDropDown
    };
    struct Part {
        PartKind kind = PartKind::none;
        VQRect rect;
        int32_t command = 0;
        const VQRibbonElement* element = nullptr;
        const VQRibbonCategory* category = nullptr;
        int32_t item = -1;
        bool large = false;
        const VQRibbonImageStrips* strips = nullptr;
        const VQRibbonPanel* panel = nullptr;  // a collapsed panel's button
    };
    struct Strip {
        VQLookSurface pixels;  // 0 alpha where the strip is transparent
        bool loaded = false;
    };

    void Layout();
    // Lays out and draws again when categories were added or removed since the last
    // layout (the places held name them); true when it did.
    bool CatchUp();
    // The widths of the visible categories' tabs, in order.
    std::vector<int32_t> TabWidths() const;
    // open: the collapsed panel to show open, if it is still collapsed.
    void LayoutCategory(const VQRibbonCategory& category, const VQRibbonPanel* open);
    void LayoutPanel(const VQRibbonPanel& panel, const VQRibbonImageStrips& strips, int32_t& x);
    // The width a panel takes laid out in full.
    int32_t MeasurePanel(const VQRibbonPanel& panel, const VQRibbonImageStrips& strips, int32_t x);
    int32_t CollapsedWidth(const VQRibbonPanel& panel) const;
    // Lays the open collapsed panel out in full over the others, from its button on.
    void LayoutOpenPanel(const VQRibbonPanel& panel, const VQRibbonImageStrips& strips, const VQRect& button);
    void CloseOpenPanel();
    void PlaceRow(const VQRibbonElement& element, const VQRibbonImageStrips& strips, int32_t x, int32_t y);
    int32_t RowWidth(const VQRibbonElement& element, const VQRibbonImageStrips& strips) const;
    // The width of an edit's or combo box's native box.
    int32_t BoxWidth(const VQRibbonElement& element) const;
    bool IsLarge(const VQRibbonElement& element) const;
    int32_t LargeWidth(const VQRibbonElement& element, const VQRibbonImageStrips& strips) const;
    void AddNative(NativeControl::Kind kind, const VQRibbonElement& element, int32_t id, const VQRect& rect);

    void Draw();
    void DrawPart(const Part& part);
    void DrawImage(const VQRibbonImageStrips& strips, bool large, int32_t index, int32_t x, int32_t y,
                   bool enabled = true);
    void DrawText(int32_t x, int32_t y, const std::string& text, bool enabled, const VQRect& clip);
    const Strip& GetStrip(int32_t id, int32_t size);
    // A gallery's item from the gallery's picture strip; its name when there is none.
    void DrawGalleryPicture(const VQRibbonElement& gallery, int32_t item, const VQRect& rect);
    // A toolbar's buttons take their pictures, in order, from the toolbar's own strip.
    const VQRibbonImageStrips& ToolbarStrips(int32_t toolbarId);
    uint32_t TextColor() const;
    // The workspace title's colour over the strip in this rectangle.
    uint32_t TitleColor(const VQRect& rect) const;
    bool IsEnabled(int32_t command) const;
    bool IsChecked(int32_t command) const;

    const Part* HitTest(int32_t x, int32_t y) const;
    bool OnQuickAccess(int32_t x, int32_t y) const;
    void Press(const Part& part, int32_t x, int32_t y);
    // Elements with a drop-down show an arrow (undo buttons always do).
    static bool HasArrow(const VQRibbonElement& element);
    // Whether a press on an undo button is on its list's arrow rather than the button.
    static bool OnUndoListArrow(const Part& part, int32_t x, int32_t y);
    // The top of a large undo button's arrow row.
    static int32_t UndoArrowTop(const Part& part);
    // The undo button's steps, newest first; the one picked sends the command with the
    // number of steps up to it.
    void OpenUndoList(const Part& part);
    // A menu button's items or a colour button's colours as a menu; the chosen one is
    // sent (a colour also becomes the swatch). False for an element without a drop-down.
    bool OpenDropDown(const Part& part);
    // A gallery's drop-down lists its items by name: it opens only when each has one.
    static bool GalleryOpens(const VQRibbonElement& gallery);
    void OpenGallery(const Part& part);
    // The slider of a part takes the position at x; false when it had it already.
    static bool SetSliderPosition(const Part& part, int32_t x);
    // A press, move or release of a slider's drag (SetSliderChange); false when the event
    // is none of it.
    bool SliderDrag(int32_t x, int32_t y, int event, bool& changed);
    // The element of a command with the strips of its category.
    std::pair<const VQRibbonElement*, const VQRibbonImageStrips*> FindElement(int32_t commandId) const;

    VQRibbonModel& m_model;
    std::function<void(int32_t)> m_postCommand;
    const VQVisualManager* m_look = nullptr;
    VQRibbonCaptionMovie* m_caption = nullptr;
    const VQWorkspaceTitle* m_title = nullptr;
    CommandState m_state;
    ShowMenu m_showPanelMenu;
    const char16_t* m_stripType = u"PNG";
    NativeMetrics m_native;
    std::map<std::pair<int32_t, int32_t>, Strip> m_strips;
    std::map<int32_t, VQRibbonImageStrips> m_toolbarStrips;  // stable: parts point into it

    int32_t m_width = 0, m_height = 0;
    uint64_t m_revision = 0;  // the model's revision at the last layout
    uint64_t m_layoutCount = 0;
    int32_t m_captionHeight = 21, m_tabRowHeight = 23;
    int32_t m_tabsLeft = 0;
    VQRect m_categoryRect;
    std::vector<Part> m_parts;
    std::vector<std::pair<VQRect, uint32_t>> m_contextBands;  // contextual captions over their tabs
    std::vector<std::pair<VQRect, std::string>> m_contextTexts;
    std::vector<VQRect> m_panelSeparators;
    std::vector<NativeControl> m_controls;
    std::vector<VQRect> m_columnSeparators;
    // The collapsed panel opened over the bar: its place, its first part and its own
    // column separators (drawn over the panels below it).
    const VQRibbonPanel* m_openPanel = nullptr;
    VQRect m_openPanelRect;
    size_t m_openPanelFirstPart = 0;
    std::vector<VQRect> m_openPanelSeparators;
    int m_hot = -1, m_pressed = -1;
    SliderChange m_sliderChange;
    int32_t m_sliderCommand = 0;  // the slider whose thumb is held; 0 for none
    int32_t m_menuCommand = 0;  // the element the right-click menu is for
    VQLookSurface m_surface;
};
