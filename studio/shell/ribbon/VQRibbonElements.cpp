#include "studio/shell/ribbon/VQRibbonElements.h"

#include "studio/shell/fonts/VQFontListThread.h"
#include "studio/shell/ribbon/VQRibbonCommandTexts.h"

namespace {

VQRibbonElement Element(VQRibbonElementKind kind, int32_t commandId) {
    VQRibbonElement element;
    element.kind = kind;
    element.id = commandId;
    return element;
}

void SetLabel(VQRibbonElement& element, const std::string& text) {
    const size_t newline = text.find('\n');
    element.label = text.substr(0, newline);
    if (newline != std::string::npos) element.keyTip = text.substr(newline + 1);
}

// A toolbar's buttons take the toolbar's images in order, skipping separators.
VQRibbonElement Toolbar(int32_t toolbarId, std::initializer_list<int32_t> commands) {
    VQRibbonElement toolbar = Element(VQRibbonElementKind::Toolbar, 0);
    toolbar.toolbarId = toolbarId;
    int32_t image = 0;
    for (int32_t command : commands) {
        if (command == 0) {
            toolbar.subItems.push_back(VQRibbonSeparator());
        } else {
            toolbar.subItems.push_back(VQRibbonButton(command, image++, -1));
        }
    }
    return toolbar;
}

VQRibbonElement MenuItem(int32_t commandId, const std::string& label) {
    VQRibbonElement item = Element(VQRibbonElementKind::Button, commandId);
    item.label = label;
    return item;
}

}  // namespace

VQRibbonElement VQRibbonButton(int32_t commandId, int32_t smallImage, int32_t largeImage, const std::string& label) {
    VQRibbonElement button = Element(VQRibbonElementKind::Button, commandId);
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
    SetLabel(button, label);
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
        picker.noneCommandId = 33360;
        picker.noneLabel = "&No Background";
        break;
    case VQRibbonColorPickerKind::BlockBorder:
        picker.moreColorsTooltip = "More Border Colors";
        picker.noneCommandId = 33361;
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
    if (fonts) {
        for (const VQFontBoxItem& item : fonts->items) fontBox.items.push_back(item.name);
    }
    fontBox.selectedItem = 10;
    group.subItems.push_back(std::move(fontBox));

    VQRibbonElement sizeBox = Element(VQRibbonElementKind::ComboBox, 32791);
    sizeBox.editable = true;
    sizeBox.width = 30;
    sizeBox.dropDownHeight = 200;
    for (int size = 8; size <= 20; ++size) sizeBox.items.push_back(std::to_string(size));
    for (int size = 22; size <= 48; size += 2) sizeBox.items.push_back(std::to_string(size));
    for (int size = 52; size <= 72; size += 4) sizeBox.items.push_back(std::to_string(size));
    for (int size = 80; size <= 128; size += 8) sizeBox.items.push_back(std::to_string(size));
    sizeBox.selectedItem = 3;
    group.subItems.push_back(std::move(sizeBox));
    return group;
}

VQRibbonElement VQRibbonFontToolbar() {
    VQRibbonElement toolbar = Toolbar(125, {32792, 32794, 0, 32788, 0, 32786, 32793, 32799, 32787, 0, 32789});
    VQRibbonElement& changeCase = *toolbar.Find(32787);
    changeCase.menuId = 126;
    changeCase.subItems = {MenuItem(32971, "&Sentence case"), MenuItem(33091, "&lowercase"),
                           MenuItem(32983, "&UPPERCASE"), MenuItem(32974, "&Capitalize Each Word"),
                           MenuItem(32980, "&tOGGLE cASE")};
    VQRibbonElement& fontColor = *toolbar.Find(32789);
    VQRibbonElement picker = VQRibbonColorPickerElement(VQRibbonColorPickerKind::Text, 32789, fontColor.label);
    picker.smallImage = fontColor.smallImage;
    fontColor = std::move(picker);
    return toolbar;
}

void VQRibbonAddFontControls(VQRibbonPanel& panel, const VQFontBox* fonts) {
    panel.Add(VQRibbonFontGroup(fonts));
    panel.Add(VQRibbonFontToolbar());
}

void VQRibbonAddTextBlockControls(VQRibbonPanel& panel, bool withBackgroundAndBorder) {
    if (!withBackgroundAndBorder) {
        panel.Add(Toolbar(375, {32918, 0, 32920, 32926, 0, 32928, 0, 32915, 32919, 32916, 32927}));
        return;
    }
    VQRibbonElement toolbar = Toolbar(150, {32918, 0, 32920, 32926, 0, 32928, 0, 32915, 32919, 32916, 32927, 0,
                                            32941, 32917});
    VQRibbonElement& lineSpacing = *toolbar.Find(32928);
    lineSpacing.menuId = 147;
    lineSpacing.subItems = {MenuItem(33688, "0.10"), MenuItem(33698, "0.20"), MenuItem(33690, "0.30"),
                            MenuItem(33692, "0.40"), MenuItem(33693, "0.50"), MenuItem(33694, "0.60"),
                            MenuItem(33699, "0.70"), MenuItem(33700, "0.80"), MenuItem(33701, "0.90"),
                            MenuItem(33356, "1.0"),  MenuItem(33351, "1.15"), MenuItem(33352, "1.5"),
                            MenuItem(33355, "2.0"),  MenuItem(33354, "2.5"),  MenuItem(33357, "3.0")};
    for (auto [command, kind] : {std::pair{32941, VQRibbonColorPickerKind::BlockBackground},
                                 std::pair{32917, VQRibbonColorPickerKind::BlockBorder}}) {
        VQRibbonElement& button = *toolbar.Find(command);
        VQRibbonElement picker = VQRibbonColorPickerElement(kind, command, button.label);
        picker.smallImage = button.smallImage;
        button = std::move(picker);
    }
    panel.Add(std::move(toolbar));
}

void VQRibbonAddInitialTransformPanel(VQRibbonCategory& category) {
    VQRibbonPanel& panel = category.AddPanel("Initial Transform", 0);
    panel.Add(VQRibbonLabel("Opacity:"));
    panel.Add(VQRibbonSlider(25001, 100, 0, 100, 100));
    panel.Add(VQRibbonButton(25002, -1, -1, "Clear Opacity"));
}
