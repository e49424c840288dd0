// The Studio's ribbon as a user meets it: the real program in a virtual X server, its
// caption movie and ribbon pressed with xdotool, its screen compared with the same
// ribbon drawn here without a display and its caption movie with the headless player's.
#include "player/display/VQPlayerDisplayObject.h"
#include "script/exec/VQActionCalls.h"
#include "studio/shell/guitests/gui_ribbon_support.h"
#include "studio/shell/guitests/headless_movie_picture.h"

using namespace gui_ribbon;

namespace {

// A movie clip member of a script object, or null.
VQPlayerDisplayObject* ClipMember(VQRenderActionObject* object, const VQString& name) {
    VQRenderActionObject value;
    if (!object || !object->Dereference()->GetMember(VQRenderActionObject(name), value)) return nullptr;
    VQRenderActionObject* target = value.Dereference();
    if (!target || target == &value || target->GetType() != kActionMovieClip) return nullptr;
    return dynamic_cast<VQPlayerDisplayObject*>(target);
}

// A caption button clip in the headless player, so the same command states reach it as
// the program sends.
class HeadlessCaptionClip : public VQRibbonCaptionClip {
public:
    explicit HeadlessCaptionClip(VQRenderActionObject* clip) : m_clip(clip) {}
    bool GetBoolean(const char* member, bool& value) const override {
        VQRenderActionObject found;
        if (!m_clip.Dereference()->GetMember(VQRenderActionObject(VQString::FromUtf8(member)), found) ||
            found.GetType() != kActionBoolean)
            return false;
        value = found.GetBoolean();
        return true;
    }
    void SetBoolean(const char* member, bool value) override {
        m_clip.Dereference()->SetMember(VQRenderActionObject(VQString::FromUtf8(member)), VQRenderActionObject(value));
    }
    void Call(const char* method, bool argument) override {
        const VQRenderActionObject arguments[1] = {VQRenderActionObject(argument)};
        CallMethodWithArguments(VQString::FromUtf8(method), m_clip.Dereference(), arguments, 1, nullptr);
    }

private:
    mutable VQRenderActionObject m_clip;
};

// How many of the movie's pixels the screen cannot show: a pixel of opacity a and
// colour c laid over anything shows between c*a and c*a + (255 - a) in each channel.
size_t PixelsNotShownOver(const gui_headless::RgbaPicture& movie, const gui_test::Picture& screen, int tolerance) {
    size_t wrong = 0;
    for (int32_t y = 0; y < movie.height; ++y)
        for (int32_t x = 0; x < movie.width; ++x) {
            const uint8_t* in = movie.At(x, y);
            if (in[3] == 0) continue;
            const uint8_t* shown = screen.At(x, y);
            for (int c = 0; c < 3; ++c) {
                const int low = (in[c] * in[3] + 127) / 255;
                const int high = low + 255 - in[3];
                if (shown[c] < low - tolerance || shown[c] > high + tolerance) {
                    ++wrong;
                    break;
                }
            }
        }
    return wrong;
}

}  // namespace

TEST_F(GuiRibbonTest, ThePublishCaptionButtonSendsItsCommandAndOnlyChangedStatesReachTheClips) {
    Start();
    // The first updates check Presentations, disable Authoring and, once, enable and
    // uncheck the caption bar (About), whose clip keeps no state of its own; idle
    // updates after that call no script.
    ASSERT_TRUE(WaitFor([&] { return CaptionCalls(State()) >= 4; })) << studio->Log();
    // A command that changes no state wakes the movie; once it sleeps again, the idle
    // updates in between have run.
    RoundTrip("p");
    ASSERT_TRUE(WaitFor([&] { return State()["caption-ticking"] == "0"; }));
    const size_t settled = CaptionCalls(State());
    EXPECT_EQ(settled, 4u);
    RoundTrip("p");
    ASSERT_TRUE(WaitFor([&] { return State()["caption-ticking"] == "0"; }));
    EXPECT_EQ(CaptionCalls(State()), settled);
    // Another workspace changes three clips: Presentations unchecked, Resources checked,
    // and Customer Site checked (the resources frame's page, which answers for the
    // web-site buttons while it is active).
    ASSERT_TRUE(display->Key(window, "alt+v r"));
    ASSERT_TRUE(WaitFor([&] { return State()["workspace"] == "3"; }));
    // The resources workspace asks the terms of use first: refused.
    const unsigned long terms = display->WaitForWindow("^Terms of Use$", 3 * kWait);
    ASSERT_NE(terms, 0u) << studio->Log();
    ASSERT_TRUE(display->Key(terms, "Escape"));
    ASSERT_TRUE(WaitFor([&] { return CaptionCalls(State()) == settled + 3; })) << CaptionCalls(State());
    RoundTrip("r");
    ASSERT_TRUE(WaitFor([&] { return State()["caption-ticking"] == "0"; }));
    EXPECT_EQ(CaptionCalls(State()), settled + 3);

    // The movie's Publish button, where the caption movie places it.
    Click(190, 88);
    EXPECT_TRUE(WaitFor([&] { return State()["command"] == "33432"; })) << State()["command"];
    // Its Presentations button switches the workspace back.
    Click(38, 45);
    EXPECT_TRUE(WaitFor([&] { return State()["workspace"] == "0"; })) << State()["command"];
    Exit();
}

// The idle frame sleeps: the caption movie's tick stops once it has nothing left to play
// (it used to wake the program 20 times a second for good), and a command wakes it to
// show the states the command changed.
TEST_F(GuiRibbonTest, TheCaptionSleepsWhileIdleAndACommandWakesItToShowTheNewStates) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return State()["caption-ticking"] == "0"; })) << State()["caption-ticking"];
    const size_t calls = CaptionCalls(State());
    // The Publish workspace: Presentations is no longer checked.
    ASSERT_TRUE(display->Key(window, "alt+v u"));
    EXPECT_TRUE(WaitFor([&] { return CaptionCalls(State()) > calls; })) << CaptionCalls(State());
    EXPECT_TRUE(WaitFor([&] { return State()["caption-ticking"] == "0"; })) << State()["caption-ticking"];
    Exit();
}

// The caption movie on the screen against the same movie played by the headless player
// at the size the bar shows it, with the states the program sends: the movie's own
// pixels only (the bar shows through its transparent ones), so a movie drawn at another
// place, scale or opacity shows.
TEST_F(GuiRibbonTest, TheCaptionMovieShowsAsTheHeadlessPlayerDrawsIt) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return State()["caption-ticking"] == "0"; })) << State()["caption-ticking"];
    MoveAway();
    const BandPlace band = Band();
    // The movie's place in the bar as the program lays it out.
    const OffscreenRibbon offscreen(band.width, {}, 9113, false);
    const VQRect view = offscreen.movie.GetMovieViewRect();
    ASSERT_FALSE(view.IsEmpty());
    const StartupCommandContext startup;
    const VQCommandDispatcher commands(startup);
    std::vector<std::unique_ptr<HeadlessCaptionClip>> clips;
    VQRibbonCaptionButtons buttons;
    const gui_headless::RgbaPicture movie = gui_headless::HeadlessMovieRgba(
        VQStudioResources::kCaptionMovie, VQStudioResources::kMovieType, folder.Path(),
        [&](double, double) { return std::pair{view.right - view.left, view.bottom - view.top}; },
        [&](VQHeadlessPlayer& player) {
            // The program shows the stage transparent and hides the caption's hit extents.
            player.GetPlayer().SetBackgroundColor(0x00000000, true);
            VQPlayerDisplayObject* root = player.GetPlayer().GetLevelInstance(0);
            if (VQPlayerDisplayObject* extents = ClipMember(ClipMember(root, VQString(u"mCaptionBar")), VQString(u"mExtents")))
                extents->SetVisible(false);
            const auto& rows = VQRibbonCaptionButtons::Rows();
            for (size_t row = 0; row < rows.size(); ++row)
                if (VQPlayerDisplayObject* clip = ClipMember(root, VQString::FromUtf8(rows[row].clipName))) {
                    clips.push_back(std::make_unique<HeadlessCaptionClip>(clip));
                    buttons.SetClip(row, clips.back().get());
                }
            buttons.UpdateCommands([&](int32_t command) -> std::optional<std::pair<bool, bool>> {
                const std::optional<VQCommandState> given =
                    commands.GetState(uint32_t(command), VQCommandSurface::ribbon);
                if (!given) return std::nullopt;
                return std::pair{given->enabled, given->checked};
            });
        },
        24);
    ASSERT_EQ(movie.width, view.right - view.left);
    ASSERT_EQ(movie.height, view.bottom - view.top);
    size_t opaque = 0;
    for (size_t i = 3; i < movie.rgba.size(); i += 4) opaque += movie.rgba[i] == 255;
    ASSERT_GT(opaque, size_t(movie.width) * 4) << "the movie draws next to nothing";

    gui_test::Picture shown;
    size_t wrong = SIZE_MAX;
    WaitFor([&] {
        gui_test::Picture screen;
        std::string error;
        if (!display->Screenshot(screen, error)) return false;
        shown = screen.Crop(band.x + view.left, band.y + view.top, movie.width, movie.height);
        wrong = PixelsNotShownOver(movie, shown, 24);
        return wrong * 200 <= opaque;
    });
    EXPECT_LE(wrong * 200, opaque) << wrong << " of the movie's pixels differ (" << opaque << " opaque)";
    if (wrong * 200 > opaque && getenv("VQ_GUI_TEST_PICTURES")) {
        gui_test::Picture expected;
        expected.width = movie.width;
        expected.height = movie.height;
        for (size_t i = 0; i < movie.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c) expected.rgb.push_back(uint8_t((movie.rgba[i + size_t(c)] * movie.rgba[i + 3] + 127) / 255));
        const std::string base = std::string(getenv("VQ_GUI_TEST_PICTURES")) + "/caption";
        gui_test::WritePpm(base + "-expected.ppm", expected);
        gui_test::WritePpm(base + "-screen.ppm", shown);
    }
    Exit();
}

TEST_F(GuiRibbonTest, TheQuickAccessToolbarAddsAndRemovesACommand) {
    Start("5");
    const BandPlace band = Band();
    OffscreenRibbon offscreen(band.width, {5}, 9113, false);
    VQRibbonCategory* navigate = offscreen.Category("Navigate", 0);
    ASSERT_NE(navigate, nullptr);
    ClickMiddle(offscreen.view.GetTabRect(*navigate));
    ASSERT_TRUE(WaitFor([&] { return State()["active"] == "Navigate"; })) << studio->Log();
    offscreen.Activate(navigate);

    // Navigate Back's right-click menu adds it to the toolbar.
    OpenMenuAt(offscreen.view.GetElementRect(VQWebCommands::kNavigateBack), 3);
    ChooseFirstMenuItem();
    ASSERT_TRUE(WaitFor([&] { return State()["quick-access"] == "57603 57604 57602 33622"; }))
        << State()["quick-access"];
    // Its new toolbar button sends the command, and its menu removes it again.
    offscreen.ribbon.GetModel().AddToQuickAccess(VQWebCommands::kNavigateBack);
    offscreen.view.Update();
    const VQRect button = offscreen.view.GetQuickAccessRect(VQWebCommands::kNavigateBack);
    ClickMiddle(button);
    EXPECT_TRUE(WaitFor([&] { return State()["command"] == "33622"; })) << State()["command"];
    OpenMenuAt(button, 3);
    ChooseFirstMenuItem();
    EXPECT_TRUE(WaitFor([&] { return State()["quick-access"] == "57603 57604 57602"; })) << State()["quick-access"];
    Exit();
}

TEST_F(GuiRibbonTest, EachMainCategoryShowsAsDrawnWithoutADisplayInTwoLooks) {
    ExpectCategoriesInTwoLooks({0, 1, 2, 3, 4, 5}, {{"Home", 0},
                                                    {"Presentation", 0},
                                                    {"Settings", 0},
                                                    {"Publish", 0},
                                                    {"Settings", 0},
                                                    {"Navigate", 0}});
}

TEST_F(GuiRibbonTest, TheSoundAndTransformCategoriesShowAsDrawnWithoutADisplayInTwoLooks) {
    ExpectCategoriesInTwoLooks({190, 191, 192, 193, 199}, {{"Sound", 190},
                                                           {"Actions", 190},
                                                           {"Change Sound Volume", 191},
                                                           {"Sound Balance", 192},
                                                           {"Transform", 193},
                                                           {"Initial Transform", 199}});
}

TEST_F(GuiRibbonTest, ThePublishingAndTextCategoriesShowAsDrawnWithoutADisplayInTwoLooks) {
    ExpectCategoriesInTwoLooks({198, 201, 197, 359}, {{"eWayfold\u2122 Options", 198},
                                                      {"Social Media Sharing", 201},
                                                      {"Print Options", 197},
                                                      {"Format", 359}});
}

TEST_F(GuiRibbonTest, ANarrowFrameCollapsesTheEditPanelWhoseButtonOpensIt) {
    Start("1");
    // The widest band at which the Presentation category's Edit panel is collapsed and
    // its File panel is not, found on the bar drawn here.
    int32_t narrow = 0;
    for (int32_t width = 1000; width >= 300 && !narrow; width -= 10) {
        OffscreenRibbon offscreen(width, {1}, 9113, false);
        offscreen.Activate(offscreen.Category("Presentation", 0));
        if (!offscreen.view.GetCollapsedPanelRect("Edit").IsEmpty() &&
            offscreen.view.GetCollapsedPanelRect("File").IsEmpty())
            narrow = width - 5;
    }
    ASSERT_GT(narrow, 0);
    std::string output;
    ASSERT_TRUE(display->Run({"xdotool", "windowsize", std::to_string(window), std::to_string(narrow), "600"}, output))
        << output;
    // Once the ribbon is laid out to the band's new width.
    ASSERT_TRUE(WaitFor([&] {
        const int32_t width = Band().width;
        return width > 0 && width <= narrow && State()["ribbon-width"] == std::to_string(width);
    })) << State()["band"];
    const BandPlace band = Band();
    OffscreenRibbon offscreen(band.width, {1}, 9113, false);
    VQRibbonCategory* presentation = offscreen.Category("Presentation", 0);
    ASSERT_NE(presentation, nullptr);
    offscreen.Activate(presentation);
    const VQRect edit = offscreen.view.GetCollapsedPanelRect("Edit");
    ASSERT_FALSE(edit.IsEmpty()) << band.width;
    // The collapsed bar on the screen is the bar drawn here.
    ExpectEachCategoryAsDrawn({1}, 9113, {{"Presentation", 0}});
    // The Edit panel's button opens the panel in full over the bar, as drawn here; a
    // press on its tab closes it and sends nothing, so the next command is the next one
    // counted.
    const int before = std::stoi(State()["commands"]);
    ClickMiddle(edit);
    bool changed = false;
    const int32_t middleX = (edit.left + edit.right) / 2, middleY = (edit.top + edit.bottom) / 2;
    offscreen.view.OnMouse(middleX, middleY, 4, true, changed);
    offscreen.view.OnMouse(middleX, middleY, 5, false, changed);
    ASSERT_FALSE(offscreen.view.GetOpenPanelRect().IsEmpty());
    MoveAway();
    offscreen.view.OnMouseLeave(changed);
    const gui_test::Difference difference = WaitForBandAsDrawn(offscreen, offscreen.Picture());
    EXPECT_LE(difference.differingPixels, 8u) << "mean difference " << difference.meanDifference;
    ClickMiddle(offscreen.view.GetTabRect(*presentation));
    ASSERT_TRUE(display->Key(window, "alt+v u"));
    EXPECT_TRUE(WaitFor([&] { return State()["command"] == "33562"; })) << State()["command"];
    EXPECT_EQ(std::stoi(State()["commands"]), before + 1);
    Exit();
}
