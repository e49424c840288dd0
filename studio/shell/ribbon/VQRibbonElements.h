#pragma once
// Makers of the ribbon's elements and of the element groups that the frame's ribbon and
// the categories made from theme scripts share: the font group, the paragraph
// toolbars, the colour pickers and the initial transform panel.

#include <cstdint>
#include <string>

#include "studio/shell/ribbon/VQRibbonModel.h"

struct VQFontBox;

// A button labelled with its command's short text unless a label is given.
VQRibbonElement VQRibbonButton(int32_t commandId, int32_t smallImage, int32_t largeImage,
                               const std::string& label = {});
VQRibbonElement VQRibbonCheckBox(int32_t commandId, const std::string& label = {});
// "Loops:\nil" is the label "Loops:" with the key tip "il".
VQRibbonElement VQRibbonEdit(int32_t commandId, int32_t width, const std::string& label);
VQRibbonElement VQRibbonLabel(const std::string& text);
VQRibbonElement VQRibbonSlider(int32_t commandId, int32_t width, int32_t minimum, int32_t maximum,
                               int32_t position, bool zoomButtons = true);
VQRibbonElement VQRibbonSeparator();

enum class VQRibbonColorPickerKind {
    Background,       // the presentation's background colour (the program's button, 16-pixel swatch)
    Text,             // font, title and body text colours
    BlockBackground,  // a text block's background, with "&No Background"
    BlockBorder,      // a text block's border, with "&No Border"
    Generated,        // a theme's colour control (the program's button, 32-pixel swatch)
};
VQRibbonElement VQRibbonColorPickerElement(VQRibbonColorPickerKind kind, int32_t commandId,
                                           const std::string& label);

// The font box and size box of the font group; the box's fonts come from the font
// worker's box (null builds it empty).
VQRibbonElement VQRibbonFontGroup(const VQFontBox* fonts);
// Toolbar 125: the font styles, with the font colour picker in place of 32789.
VQRibbonElement VQRibbonFontToolbar();
// Adds the font group and toolbar 125 to the panel.
void VQRibbonAddFontControls(VQRibbonPanel& panel, const VQFontBox* fonts);
// Adds toolbar 150 (with the line-spacing menu and the block colour pickers) or 375.
void VQRibbonAddTextBlockControls(VQRibbonPanel& panel, bool withBackgroundAndBorder);
// Adds the "Initial Transform" panel: the opacity label and slider and "Clear Opacity".
void VQRibbonAddInitialTransformPanel(VQRibbonCategory& category);
