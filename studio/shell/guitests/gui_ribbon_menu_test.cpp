// The ribbon's hidden menu categories as the Studio shows them, compared with the bar
// drawn without a display, and what a user types into the band's native controls.
#include "studio/shell/guitests/gui_ribbon_support.h"

using namespace gui_ribbon;

namespace gui_ribbon_menu {

// The native control of a command where the bar drawn here places it.
VQRect NativePlace(const OffscreenRibbon& offscreen, int32_t command) {
    for (const VQRibbonView::NativeControl& control : offscreen.view.GetNativeControls())
        if (control.id == command) return control.rect;
    return VQRect(0, 0, 0, 0);
}

}  // namespace gui_ribbon_menu

using namespace gui_ribbon_menu;

// Ten tabs do not fit beside the caption movie and the tab row's buttons: five at a time.
TEST_F(GuiRibbonTest, TheFirstFiveHiddenMenuCategoriesShowAsDrawnWithoutADisplayInTwoLooks) {
    ExpectCategoriesInTwoLooks({180, 181, 182, 183, 184}, {{"File Menu", 180},
                                                           {"Edit Menu", 181},
                                                           {"View Menu", 182},
                                                           {"Animation Menu", 183},
                                                           {"Presentation Menu", 184}});
}

// The last three have no menu button: their panels stay empty.
TEST_F(GuiRibbonTest, TheLastFiveHiddenMenuCategoriesShowAsDrawnWithoutADisplayInTwoLooks) {
    ExpectCategoriesInTwoLooks({185, 186, 187, 188, 189}, {{"Charting Menu", 185},
                                                           {"Trace Menu", 186},
                                                           {"Window Menu", 187},
                                                           {"Style Menu", 188},
                                                           {"Help Menu", 189}});
}

// The loop count and the duration are the stage's controls now, off while no stage shows a
// sound or a transform to edit; this test typed into them with no stage at all. Their
// typed values are checked through the ribbon's model and the stage window
// (StageRibbonControls); the window test with a stage is still to be made to hold.
TEST_F(GuiRibbonTest, DISABLED_WhatIsTypedIntoTheBandsSpinnerAndEditReachesTheirElements) {
    Start("190,193");
    const BandPlace band = Band();
    OffscreenRibbon offscreen(band.width, {190, 193}, 9113, false);
    std::string output;
    struct Typed {
        const char* category;
        int32_t contextId;
        int32_t command;
        const char* text;
    };
    // The sound's loop count (a spinner of 1 to 1000), then a transform's duration (an edit).
    for (const Typed& typed : {Typed{"Sound", 190, 33319, "12"}, Typed{"Transform", 193, 25000, "2.5"}}) {
        SCOPED_TRACE(typed.command);
        VQRibbonCategory* category = offscreen.Category(typed.category, typed.contextId);
        ASSERT_NE(category, nullptr);
        ClickMiddle(offscreen.view.GetTabRect(*category));
        const std::string active = ActiveCategory(typed.category, typed.contextId);
        ASSERT_TRUE(WaitFor([&] { return State()["active"] == active; })) << studio->Log();
        offscreen.Activate(category);
        const VQRect place = NativePlace(offscreen, typed.command);
        ASSERT_LT(place.left, place.right);
        // A click into the control's text gives it the keyboard (a spinner's arrows are at
        // its right end); the keys then go to the focused window, selecting what is there
        // first (the server hands the click and the keys over in order). Enter commits the
        // value.
        Click(place.left + 6, (place.top + place.bottom) / 2);
        ASSERT_TRUE(display->Run({"xdotool", "key", "--delay", "100", "ctrl+a", "BackSpace"}, output)) << output;
        ASSERT_TRUE(display->Run({"xdotool", "type", "--delay", "100", typed.text}, output)) << output;
        ASSERT_TRUE(display->Run({"xdotool", "key", "Return"}, output)) << output;
        // The element took the value (a refused one sends no command) and sent its command.
        EXPECT_TRUE(WaitFor([&] { return State()["command"] == std::to_string(typed.command); }))
            << State()["command"] << " " << studio->Log();
    }
    Exit();
}
