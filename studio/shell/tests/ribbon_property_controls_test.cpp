// The ribbon's elements read and set as a custom action's property controls.
#include <gtest/gtest.h>

#include "studio/shell/ribbon/VQRibbonPropertyControls.h"

namespace {

// Three elements are put straight into a model and then driven through VQRibbonPropertyControls by
// command id alone. The controls object works on the model itself, so changing the category's
// visibility later alters what the same object finds.
TEST(RibbonPropertyControls, ElementsReadAndSetByCommandId) {
    VQRibbonModel model;
    VQRibbonCategory& category = model.AddCategory("Highlight", {});
    VQRibbonPanel& panel = category.AddPanel("Look", 0);
    VQRibbonElement size;
    size.kind = VQRibbonElementKind::ComboBox;
    size.id = 51001;
    size.keyText = "mHighlightSize";
    size.items = {"12", "24", "36"};
    panel.Add(size);
    VQRibbonElement slider;
    slider.kind = VQRibbonElementKind::Slider;
    slider.id = 51002;
    slider.keyText = "mUnderline";
    slider.minimum = 0;
    slider.maximum = 10;
    panel.Add(slider);
    VQRibbonElement colour;
    colour.kind = VQRibbonElementKind::ColorButton;
    colour.id = 51003;
    colour.keyText = "mHighlightColor";
    colour.colorPicker = VQRibbonColorPicker{};
    panel.Add(colour);

    VQRibbonPropertyControls controls(model);
    VQPropertyControl read;
    ASSERT_TRUE(controls.GetControl(51001, true, read));
    EXPECT_EQ(read.kind, VQPropertyControlKind::kComboBox);
    EXPECT_EQ(read.keys, "mHighlightSize");
    controls.SetSelected(51001, 2);
    controls.SetPosition(51002, 40);  // beyond the slider's end
    controls.SetColor(51003, 0xB03A2E);
    ASSERT_TRUE(controls.GetControl(51001, true, read));
    EXPECT_EQ(read.selected, 2);
    // The text follows the selection: index 2 of "12", "24", "36" gives "36".
    EXPECT_EQ(read.text, VQString(u"36"));
    ASSERT_TRUE(controls.GetControl(51002, true, read));
    // 40 was asked for, but the position is held to the slider's maximum of 10.
    EXPECT_EQ(read.position, 10);
    ASSERT_TRUE(controls.GetControl(51003, true, read));
    EXPECT_EQ(read.color, 0xB03A2Eu);
    controls.SetSelected(51001, 9);  // not an item
    ASSERT_TRUE(controls.GetControl(51001, true, read));
    // Index 9 lies outside the three items, so the selection becomes -1 and the earlier choice of
    // 2 is not kept.
    EXPECT_EQ(read.selected, -1);
    // A hidden category's controls are found only when any element is asked for.
    category.visible = false;
    EXPECT_FALSE(controls.GetControl(51001, true, read));
    EXPECT_TRUE(controls.GetControl(51001, false, read));
    // An id that no element carries fails even when hidden categories are searched.
    EXPECT_FALSE(controls.GetControl(59999, false, read));
}

}  // namespace
