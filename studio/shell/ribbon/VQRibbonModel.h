#pragma once
// The Studio's ribbon as data: categories, their panels and the panels' elements, the
// buttons of the tab row and the quick access toolbar. It has no toolkit in it: the
// frame's builders fill it, the ribbon widget draws it, and tests dump it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class VQRibbonElementKind {
    Button,        // a command button (the program's own button class)
    UndoButton,    // a button with a drop-down list of actions (undo and redo)
    CheckBox,
    Edit,          // an edit box, with spin buttons when it has a spin range
    ComboBox,
    FontComboBox,
    Label,
    Separator,
    Slider,
    ColorButton,
    Gallery,
    DateTime,
    ButtonGroup,   // a row of elements kept together (font box and size box)
    Toolbar,       // a row of small buttons made from a toolbar description
};

// What a colour picker offers besides its palette.
struct VQRibbonColorPicker {
    int32_t swatchSize = 0;            // 16 or 32 for the program's colour buttons, 0 for the plain ones
    std::string automaticLabel;        // empty: no automatic button
    uint32_t automaticColor = 0;       // 0xRRGGBB
    std::string moreColorsLabel = "&More Colors...";
    std::string moreColorsTooltip = "More Colors";
    uint32_t initialColor = 0xFFFFFF;  // 0xRRGGBB
    int32_t columns = 10;
    int32_t boxSize = 17;
    int32_t noneCommandId = 0;         // "&No Background" or "&No Border" on top; 0 for none
    std::string noneLabel;
};

// A gallery's pictures: premultiplied 32-bit pixels, one square picture after another.
struct VQRibbonGalleryPictures {
    int32_t size = 0;
    std::vector<std::vector<uint32_t>> pictures;
};

struct VQRibbonElement {
    VQRibbonElementKind kind = VQRibbonElementKind::Button;
    int32_t id = 0;
    std::string label;
    std::string keyTip;                 // from a label "Loops:\nil"
    int32_t smallImage = -1;
    int32_t largeImage = -1;
    int32_t width = 0;                  // edits, combos, sliders, fonts: the control's width
    int32_t dropDownHeight = 0;
    bool editable = false;              // combos: an edit field
    std::vector<std::string> items;     // combos, gallery tooltips, size boxes, undo buttons' actions
    int32_t selectedItem = -1;
    int32_t actionsPicked = -1;         // undo buttons: the actions picked in the list, -1 for the button
    std::string text;                   // an edit's text
    std::optional<std::pair<int32_t, int32_t>> spinRange;
    int32_t minimum = 0, maximum = 0, position = 0;  // sliders
    bool zoomButtons = true;            // sliders
    std::optional<VQRibbonColorPicker> colorPicker;
    int32_t galleryPicturesId = 0;      // gallery: the picture strip (a resource id), 0 for theme pictures
    int32_t galleryItemWidth = 0;
    int32_t galleryItemsPerRow = 0;
    std::shared_ptr<const VQRibbonGalleryPictures> galleryPictures;
    int32_t dateTimeMode = 2;           // 0 date, 1 time, 2 both
    int32_t timePickerId = 0;           // date and time: the time picker's own command id
    int64_t dateTimeValue = 0;          // milliseconds since 1970, UTC
    int32_t menuId = 0;                 // the drop-down menu's resource id, 0 for none
    int32_t submenuIndex = -1;          // the drop-down is this submenu of the menu
    int32_t toolbarId = 0;              // toolbars: the toolbar resource the buttons come from
    std::vector<VQRibbonElement> subItems;  // group members, toolbar buttons, drop-down items
    std::string keyText;                // binding: the script variable (and property)
    std::string menuKeyText;            // binding: the value the command sets
    std::string tooltip;
    std::string description;

    // Every command id in this element and its sub-items, in order.
    void CollectIds(std::vector<int32_t>& ids) const;
    // The first element (this one or a sub-item) with the id; null when none.
    VQRibbonElement* Find(int32_t commandId);
};

struct VQRibbonPanel {
    std::string name;
    int32_t icon = 0;
    std::string keyTip;
    std::vector<VQRibbonElement> elements;

    VQRibbonElement& Add(VQRibbonElement element);
    VQRibbonElement& AddSeparator();
};

struct VQRibbonImageStrips {
    int32_t smallStrip = 0, largeStrip = 0;  // resource ids; 0 for none
    int32_t smallSize = 16, largeSize = 32;
};

struct VQRibbonCategory {
    std::string name;
    std::string keyTip;
    int32_t contextId = 0;               // 0 for a main category
    std::string contextCaption;
    int32_t contextColor = 0;            // 0 none, 5 blue, 6 indigo, 7 violet
    VQRibbonImageStrips strips;
    bool visible = true;
    // The print-preview category: no main category, shown alone while print preview runs.
    bool printPreview = false;
    // Print preview hid it (and it was the active one); it comes back when the preview ends.
    bool hiddenByPreview = false, activeBeforePreview = false;
    std::vector<std::unique_ptr<VQRibbonPanel>> panels;
    // When the frame is too narrow for every panel, these panels (indices) collapse
    // first, in this order; the others then collapse from the last one back.
    std::vector<size_t> collapseOrder;
    // Ids a theme description was given whose controls took ids of their own (the font
    // and paragraph tools): taken with the category and given back with it.
    std::vector<int32_t> descriptionIds;

    VQRibbonPanel& AddPanel(const std::string& panelName, int32_t icon, const std::string& keyTipText = {});
    VQRibbonElement* Find(int32_t commandId);
    std::vector<int32_t> CollectIds() const;
};

class VQRibbonModel {
public:
    // Adds a main category; a name "Home\nh" carries the key tip after the new line. A
    // negative position appends. The first category added becomes the active one.
    VQRibbonCategory& AddCategory(const std::string& name, const VQRibbonImageStrips& strips, int position = -1);
    // Adds a hidden contextual category; null without a caption or with context id 0. A
    // caption already known under the id takes the new text and colour.
    VQRibbonCategory* AddContextCategory(const std::string& name, const std::string& caption, int32_t contextId,
                                         int32_t color, const VQRibbonImageStrips& strips);
    // Removes the category (null does nothing); the active one leaves no category active.
    void RemoveCategory(const VQRibbonCategory* category);

    size_t GetCategoryCount() const { return m_categories.size(); }
    VQRibbonCategory& GetCategory(size_t index) { return *m_categories[index]; }
    const VQRibbonCategory& GetCategory(size_t index) const { return *m_categories[index]; }
    VQRibbonCategory* FindCategoryByName(const std::string& name);
    // The categories of a context, in tab order.
    std::vector<VQRibbonCategory*> FindContextCategories(int32_t contextId);
    // The element of a command anywhere in the ribbon (tab buttons included).
    VQRibbonElement* FindElement(int32_t commandId);

    // Shows or hides every category of a context.
    void ShowContext(int32_t contextId, bool show);
    // Activates a visible category; null leaves no category active. False for a hidden one.
    bool Activate(VQRibbonCategory* category);
    VQRibbonCategory* GetActiveCategory() const { return m_active; }

    std::vector<VQRibbonElement>& GetTabButtons() { return m_tabButtons; }
    const std::vector<VQRibbonElement>& GetTabButtons() const { return m_tabButtons; }

    // The quick access toolbar: commands in order.
    void SetQuickAccessDefaults(const std::vector<int32_t>& commands);
    const std::vector<int32_t>& GetQuickAccess() const { return m_quickAccess; }
    bool IsInQuickAccess(int32_t commandId) const;
    // False when the command is already there, or no element of the ribbon sends it.
    bool AddToQuickAccess(int32_t commandId);
    bool RemoveFromQuickAccess(int32_t commandId);

    // What the user entered in a native control (an edit's text, a spinner's number, a
    // combo box's text, a picker's milliseconds since 1970, UTC) becomes its element's
    // value; the active category's element first when several send the command. The
    // command the element sends follows (a time picker's element sends the element's
    // command); 0 when no element has the control or the value is refused.
    int32_t SetControlValue(int32_t controlId, const std::string& value);
    static constexpr size_t kMaxControlText = 1024;

    // The caption text of a context; empty when unknown.
    std::string GetContextCaption(int32_t contextId) const;

    // A text form of the whole ribbon, one line per category, panel and element.
    std::string Dump() const;

    // Counts categories added and removed: a view laid out at another count holds
    // places of categories that may be gone.
    uint64_t GetRevision() const { return m_revision; }

private:
    struct ContextCaption {
        int32_t contextId;
        std::string text;
        int32_t color;
    };
    std::vector<std::unique_ptr<VQRibbonCategory>> m_categories;
    std::vector<ContextCaption> m_contextCaptions;
    std::vector<VQRibbonElement> m_tabButtons;
    std::vector<int32_t> m_quickAccess;
    VQRibbonCategory* m_active = nullptr;
    uint64_t m_revision = 0;
};
