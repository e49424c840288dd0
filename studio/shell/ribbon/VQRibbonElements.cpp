/*
 * Builds ribbon elements as values and assembles them into the font, paragraph and opacity groups
 * that go into a panel. The makers start from a bare element with its kind and command id, then
 * fill in what that kind needs. Toolbars are first built from plain buttons and separators, which
 * settles the image numbers; buttons that need a menu or a colour picker are then looked up by
 * command id and changed in place.
 */
#include "studio/shell/ribbon/VQRibbonElements.h"

#include "studio/shell/commands/VQCommandTable.h"
#include "studio/shell/fonts/VQFontListThread.h"
#include "studio/shell/ribbon/VQRibbonCommandTexts.h"

namespace {

VQRibbonElement Element(VQRibbonElementKind kind, int32_t commandId) {
    VQRibbonElement element;
    element.kind = kind;
    element.id = commandId;
    return element;
}

// Without a new line, find gives npos, so substr takes the whole text as the label and the key tip
// stays untouched.
void SetLabel(VQRibbonElement& element, const std::string& text) {
    const size_t newline = text.find('\n');
    element.label = text.substr(0, newline);
    if (newline != std::string::npos) element.keyTip = text.substr(newline + 1);
}

// A toolbar's buttons take the toolbar's images in order, skipping separators.
VQRibbonElement Toolbar(int32_t toolbarId, std::initializer_list<uint32_t> commands) {
    VQRibbonElement toolbar = Element(VQRibbonElementKind::Toolbar, 0);
    toolbar.toolbarId = toolbarId;
    int32_t image = 0;
    for (uint32_t command : commands) {
        // A zero in the command list stands for a separator, so zero cannot be used as a command
        // here.
        if (command == 0) {
            toolbar.subItems.push_back(VQRibbonSeparator());
        } else {
            // The image number rises only for buttons: {kGrowFont, kShrinkFont, 0,
            // kClearFormatting} gives images 0, 1 and 2. Inserting a command therefore shifts the
            // image of every button after it.
            toolbar.subItems.push_back(VQRibbonButton(int32_t(command), image++, -1));
        }
    }
    return toolbar;
}

// An item of a drop-down menu, labelled as the command's menu label.
VQRibbonElement MenuItem(uint32_t commandId) {
    VQRibbonElement item = Element(VQRibbonElementKind::Button, int32_t(commandId));
    // The table entry is read directly, so only ids that the command table holds may be passed.
    item.label = std::string(VQCommandTable::Find(commandId)->label);
    return item;
}

}  // namespace

VQRibbonElement VQRibbonButton(int32_t commandId, int32_t smallImage, int32_t largeImage, const std::string& label) {
    VQRibbonElement button = Element(VQRibbonElementKind::Button, commandId);
    // An empty label means "take it from the command table", so a caller cannot ask for a blank
    // one; the button ends up blank only when the prompt has no short text.
    button.label = label.empty() ? VQRibbonCommandLabel(commandId) : label;
    button.smallImage = smallImage;
    button.largeImage = largeImage;
    return button;
}

VQRibbonElement VQRibbonCheckBox(int32_t commandId, const std::string& label) {
    VQRibbonElement check = Element(VQRibbonElementKind::CheckBox, commandId);
    check.label = label.empty() ? VQRibbonCommandLabel(commandId) : label;
    return check;
}

VQRibbonElement VQRibbonEdit(int32_t commandId, int32_t width, const std::string& label) {
    VQRibbonElement edit = Element(VQRibbonElementKind::Edit, commandId);
    edit.width = width;
    // Unlike buttons and check boxes, an edit has no fallback to the command table: an empty label
    // stays empty.
    SetLabel(edit, label);
    return edit;
}

VQRibbonElement VQRibbonLabel(const std::string& text) {
    VQRibbonElement label = Element(VQRibbonElementKind::Label, 0);
    label.label = text;
    return label;
}

VQRibbonElement VQRibbonSlider(int32_t commandId, int32_t width, int32_t minimum, int32_t maximum, int32_t position,
                               bool zoomButtons) {
    VQRibbonElement slider = Element(VQRibbonElementKind::Slider, commandId);
    slider.width = width;
    slider.minimum = minimum;
    slider.maximum = maximum;
    slider.position = position;
    slider.zoomButtons = zoomButtons;
    return slider;
}

VQRibbonElement VQRibbonSeparator() { return Element(VQRibbonElementKind::Separator, 0); }

VQRibbonElement VQRibbonColorPickerElement(VQRibbonColorPickerKind kind, int32_t commandId,
                                           const std::string& label) {
    VQRibbonElement button = Element(VQRibbonElementKind::ColorButton, commandId);
    // The label may carry a key tip after a new line, as for an edit.
    SetLabel(button, label);
    // Fields that a case below leaves alone keep the defaults of VQRibbonColorPicker. Background
    // and Text get an automatic colour, the two block kinds get a command that removes the colour,
    // and Generated gets neither.
    VQRibbonColorPicker picker;
    switch (kind) {
    case VQRibbonColorPickerKind::Background:
        picker.swatchSize = 16;
        picker.automaticLabel = "&Automatic";
        picker.automaticColor = 0xFFFFFF;
        break;
    case VQRibbonColorPickerKind::Text:
        picker.automaticLabel = "&Automatic";
        picker.automaticColor = 0x000000;
        picker.initialColor = 0xFF0000;
        break;
    case VQRibbonColorPickerKind::BlockBackground:
        picker.moreColorsTooltip = "More Background Colors";
        picker.noneCommandId = VQTextCommands::kNoBackground;
        picker.noneLabel = "&No Background";
        break;
    case VQRibbonColorPickerKind::BlockBorder:
        picker.moreColorsTooltip = "More Border Colors";
        picker.noneCommandId = VQTextCommands::kNoBorder;
        picker.noneLabel = "&No Border";
        break;
    case VQRibbonColorPickerKind::Generated:
        // The program's colour button starts black, the class default.
        picker.swatchSize = 32;
        picker.initialColor = 0x000000;
        break;
    }
    button.colorPicker = picker;
    return button;
}

VQRibbonElement VQRibbonFontGroup(const VQFontBox* fonts) {
    VQRibbonElement group = Element(VQRibbonElementKind::ButtonGroup, 0);
    VQRibbonElement fontBox = Element(VQRibbonElementKind::FontComboBox, VQFontBox::kCommandId);
    fontBox.width = 155;
    fontBox.dropDownHeight = 350;
    // Without a font list the box is still added, so the group keeps its two boxes.
    if (fonts) {
        for (const VQFontBoxItem& item : fonts->items) fontBox.items.push_back(item.name);
    }
    fontBox.selectedItem = 10;
    group.subItems.push_back(std::move(fontBox));

    VQRibbonElement sizeBox = Element(VQRibbonElementKind::ComboBox, VQTextCommands::kFontSize);
    sizeBox.editable = true;
    sizeBox.width = 30;
    sizeBox.dropDownHeight = 200;
    // The steps widen with the size: 8 to 20 by 1, 22 to 48 by 2, 52 to 72 by 4, 80 to 128 by 8.
    // Each run starts one of its own steps after the previous end, so no size repeats; this makes
    // 13 + 14 + 6 + 7 = 40 entries.
    for (int size = 8; size <= 20; ++size) sizeBox.items.push_back(std::to_string(size));
    for (int size = 22; size <= 48; size += 2) sizeBox.items.push_back(std::to_string(size));
    for (int size = 52; size <= 72; size += 4) sizeBox.items.push_back(std::to_string(size));
    for (int size = 80; size <= 128; size += 8) sizeBox.items.push_back(std::to_string(size));
    // This is a position in the list, not a size, so adding a size near the front changes which
    // one is selected.
    sizeBox.selectedItem = 3;
    group.subItems.push_back(std::move(sizeBox));
    return group;
}

VQRibbonElement VQRibbonFontToolbar() {
    using namespace VQTextCommands;
    VQRibbonElement toolbar = Toolbar(
        125, {kGrowFont, kShrinkFont, 0, kClearFormatting, 0, kBold, kItalic, kUnderline, kChangeCase, 0, kFontColor});
    // The reference points into the toolbar's own items. Only the found button's menu is filled
    // while it is held; adding items to the toolbar itself could leave it dangling.
    VQRibbonElement& changeCase = *toolbar.Find(kChangeCase);
    changeCase.menuId = 126;
    changeCase.subItems = {MenuItem(kSentenceCase), MenuItem(kLowercase), MenuItem(kUppercase), MenuItem(kCapitalize),
                           MenuItem(kToggleCase)};
    VQRibbonElement& fontColor = *toolbar.Find(kFontColor);
    // The picker is a new element, so the label and the image number are carried over from the
    // plain button before it is overwritten. The font colour is the eighth command of the list and
    // so keeps image 7.
    VQRibbonElement picker = VQRibbonColorPickerElement(VQRibbonColorPickerKind::Text, kFontColor, fontColor.label);
    picker.smallImage = fontColor.smallImage;
    fontColor = std::move(picker);
    return toolbar;
}

void VQRibbonAddFontControls(VQRibbonPanel& panel, const VQFontBox* fonts) {
    panel.Add(VQRibbonFontGroup(fonts));
    panel.Add(VQRibbonFontToolbar());
}

void VQRibbonAddTextBlockControls(VQRibbonPanel& panel, bool withBackgroundAndBorder) {
    using namespace VQTextCommands;
    // The short toolbar has no block colour buttons, and its line-spacing button stays a plain one
    // without a menu.
    if (!withBackgroundAndBorder) {
        panel.Add(Toolbar(375, {kBullets, 0, kDecreaseIndent, kIncreaseIndent, 0, kLineSpacing, 0, kAlignLeft, kCenter,
                                kAlignRight, kJustify}));
        return;
    }
    VQRibbonElement toolbar = Toolbar(150, {kBullets, 0, kDecreaseIndent, kIncreaseIndent, 0, kLineSpacing, 0, kAlignLeft,
                                            kCenter, kAlignRight, kJustify, 0, kBlockBackground, kBlockBorder});
    VQRibbonElement& lineSpacing = *toolbar.Find(kLineSpacing);
    lineSpacing.menuId = 147;
    for (uint32_t spacing : {kSpacing010, kSpacing020, kSpacing030, kSpacing040, kSpacing050, kSpacing060, kSpacing070,
                             kSpacing080, kSpacing090, kSpacing100, kSpacing115, kSpacing150, kSpacing200, kSpacing250,
                             kSpacing300})
        lineSpacing.subItems.push_back(MenuItem(spacing));
    // Both block buttons are swapped for pickers in their places, keeping the images 8 and 9 that
    // they got as the ninth and tenth commands. The lookup must come before the assignment, as the
    // picker takes its label and image from the old button.
    for (auto [command, kind] : {std::pair{kBlockBackground, VQRibbonColorPickerKind::BlockBackground},
                                 std::pair{kBlockBorder, VQRibbonColorPickerKind::BlockBorder}}) {
        VQRibbonElement& button = *toolbar.Find(command);
        VQRibbonElement picker = VQRibbonColorPickerElement(kind, command, button.label);
        picker.smallImage = button.smallImage;
        button = std::move(picker);
    }
    panel.Add(std::move(toolbar));
}

void VQRibbonAddInitialTransformPanel(VQRibbonCategory& category) {
    // The panel is a reference to the one the category returned, so the controls are added
    // straight to it.
    VQRibbonPanel& panel = category.AddPanel("Initial Transform", 0);
    panel.Add(VQRibbonLabel("Opacity:"));
    // The slider runs from 0 to 100 and starts at its upper end.
    panel.Add(VQRibbonSlider(VQTransformCommands::kOpacity, 100, 0, 100, 100));
    panel.Add(VQRibbonButton(VQTransformCommands::kClearOpacity, -1, -1, "Clear Opacity"));
}
