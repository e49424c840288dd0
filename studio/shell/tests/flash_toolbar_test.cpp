/*
 * Drives a flash toolbar without a real window: a recording host takes the window's place, a
 * manual clock is passed for timing, and an engine session is built from the built-in movies.
 * Before each test the fixture registers resources, starts the session and creates the renderer.
 * The tests then send mouse events at computed button centres, or run idle updates with a lambda
 * that sets command states. They read the outcome from the host's lists, script members of a
 * button's clip, the toolbar's counters and its pixels.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/headless/VQEngineSession.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "script/value/VQRenderActionObject.h"
#include "studio/shell/toolbars/VQFlashToolBar.h"

namespace {

// Stores what the toolbar asks of its window instead of acting on it. ResizeClient writes the size
// that GetClientSize reports afterwards, so the toolbar and the tests see the same resize.
class RecordingToolBarHost : public VQFlashToolBarHost {
public:
    void Repaint(const VQRect& pixels) override { repaints.push_back(pixels); }
    void PostCommand(uint32_t command) override { commands.push_back(command); }
    void SetCursorShape(VQCursorShape shape) override { cursor = shape; }
    void GetClientSize(int32_t& width, int32_t& height) const override {
        width = clientWidth;
        height = clientHeight;
    }
    void ResizeClient(int32_t width, int32_t height) override {
        clientWidth = width;
        clientHeight = height;
    }
    void PopTooltipDown() override { ++tooltipPops; }
    std::vector<VQRect> repaints;
    std::vector<uint32_t> commands;
    VQCursorShape cursor = VQCursorShape::arrow;
    // Starts far from the 400 by 50 that the first test expects, so that size can only have come
    // through ResizeClient.
    int32_t clientWidth = 10, clientHeight = 10;
    int tooltipPops = 0;
};

class FlashToolBarTest : public ::testing::Test {
protected:
    // The registrations come before the session, which is built from built-in movie ids, and the
    // session exists before the toolbar creates its renderer.
    void SetUp() override {
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType);
        toolbar = std::make_unique<VQFlashToolBar>(host, clock, "WIN 0.1.001");
        ASSERT_TRUE(toolbar->CreateRenderer());
    }
    // Destroys the toolbar while the engine, host and clock still exist. A test may have reset it
    // already; resetting an empty pointer does nothing.
    void TearDown() override { toolbar.reset(); }

    // The centre of the face button of a row (36 pixels square, 42 apart from x 11, y 7).
    static VQPoint Centre(size_t row) { return VQPoint(int32_t(29 + row * 42), 25); }
    // A click is three events at one point, in this order: 3 with the last flag clear, 4 with it
    // set, 5 with it clear.
    void Click(size_t row) {
        const VQPoint p = Centre(row);
        toolbar->OnMouse(p.x, p.y, 3, false);
        toolbar->OnMouse(p.x, p.y, 4, true);
        toolbar->OnMouse(p.x, p.y, 5, false);
    }
    // Reads a script variable of the row's clip as a boolean. A missing member records a failure
    // tagged with the row, but the test runs on.
    bool Member(size_t row, const char16_t* name) {
        VQRenderActionObject value;
        EXPECT_TRUE(toolbar->GetClip(row)->GetMember(name, value)) << int(row);
        return value.Dereference()->ToBoolean();
    }

    std::unique_ptr<VQEngineSession> engine;
    RecordingToolBarHost host;
    VQManualTimerClock clock;
    std::unique_ptr<VQFlashToolBar> toolbar;
};

}  // namespace

TEST_F(FlashToolBarTest, TheFaceSizesThePaneAndBindsAllNineButtons) {
    EXPECT_EQ(host.clientWidth, 400);
    EXPECT_EQ(host.clientHeight, 50);
    for (size_t row = 0; row < VQFlashToolBarButtons().size(); ++row) EXPECT_NE(toolbar->GetClip(row), nullptr);
    const auto tools = toolbar->GetToolRectangles();
    ASSERT_EQ(tools.size(), 9u);
    EXPECT_EQ(tools[0].first, 33642u);
    // The bounds take in the frame line and its edge.
    EXPECT_NEAR(tools[0].second.left, 11, 3);
    // The ninth button starts at 11 + 8 * 42 = 347, and a face from y 7 that is 36 high ends at
    // 43.
    EXPECT_NEAR(tools[8].second.left, 11 + 8 * 42, 3);
    EXPECT_NEAR(tools[8].second.bottom, 43, 2);
    // The face's own background.
    uint8_t rgb[3] = {};
    ASSERT_TRUE(toolbar->CopyPixels(VQRect(2, 2, 3, 3), rgb, 3));
    EXPECT_EQ(rgb[0], 0xA2);
    EXPECT_EQ(rgb[1], 0xAA);
    EXPECT_EQ(rgb[2], 0xBD);
}

TEST_F(FlashToolBarTest, EachButtonPostsItsCommandOncePerClick) {
    std::vector<uint32_t> expected;
    for (size_t row = 0; row < VQFlashToolBarButtons().size(); ++row) {
        Click(row);
        expected.push_back(VQFlashToolBarButtons()[row].command);
    }
    // Comparing whole lists checks the order as well as the count, so a command posted twice would
    // fail here.
    EXPECT_EQ(host.commands, expected);
    // Between the buttons nothing is posted.
    toolbar->OnMouse(8, 25, 4, true);
    toolbar->OnMouse(8, 25, 5, false);
    EXPECT_EQ(host.commands.size(), expected.size());
}

TEST_F(FlashToolBarTest, AnIdleUpdateCallsScriptsOnlyForRealChanges) {
    const auto allEnabled = [](VQFlashToolBarCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(0);
    };
    // The buttons start out enabled and unchecked, so asking for that same state must cost no
    // script call and no render.
    toolbar->OnIdleUpdate(true, allEnabled);
    EXPECT_EQ(toolbar->GetScriptCallCount(), 0u);
    EXPECT_EQ(toolbar->GetUpdateRenderCount(), 0u);

    // Disabling calls Enable(false) once; the next identical update calls nothing.
    const auto nextDisabled = [](VQFlashToolBarCmdUI& ui) {
        ui.Enable(ui.GetCommand() != 33284);
        ui.SetCheck(0);
    };
    // Drops earlier repaints, so the non-empty list checked below must come from the disabling
    // update.
    host.repaints.clear();
    toolbar->OnIdleUpdate(true, nextDisabled);
    EXPECT_EQ(toolbar->GetScriptCallCount(), 1u);
    EXPECT_EQ(toolbar->GetUpdateRenderCount(), 1u);
    EXPECT_TRUE(Member(4, u"mDisabled"));
    EXPECT_FALSE(host.repaints.empty());
    toolbar->OnIdleUpdate(true, nextDisabled);
    EXPECT_EQ(toolbar->GetScriptCallCount(), 1u);
    EXPECT_EQ(toolbar->GetUpdateRenderCount(), 1u);

    // A disabled button posts nothing.
    Click(4);
    EXPECT_TRUE(host.commands.empty());

    // A check state of 2 counts as checked; toggle buttons keep theirs in mToggled.
    toolbar->OnIdleUpdate(true, [](VQFlashToolBarCmdUI& ui) {
        // Command 33284 stays disabled, so the two newly checked buttons alone add calls: 1 + 2 =
        // 3.
        ui.Enable(ui.GetCommand() != 33284);
        ui.SetCheck(ui.GetCommand() == 33316 || ui.GetCommand() == 33283 ? 2 : 0);
    });
    EXPECT_EQ(toolbar->GetScriptCallCount(), 3u);
    EXPECT_TRUE(Member(7, u"mToggled"));
    EXPECT_TRUE(Member(3, u"mPressed"));

    // Hidden: nothing is asked.
    int asked = 0;
    toolbar->OnIdleUpdate(false, [&](VQFlashToolBarCmdUI&) { ++asked; });
    EXPECT_EQ(asked, 0);
}

TEST_F(FlashToolBarTest, TooltipsComeFromTheTableAndPopDownBetweenButtons) {
    std::string tip, description;
    ASSERT_TRUE(toolbar->GetTooltip(Centre(3).x, Centre(3).y, tip, description));
    EXPECT_EQ(tip, "Play Presentation From Current Scene");
    EXPECT_EQ(description, "Play the presentation from the current scene");
    // A failed lookup also clears the text left by the successful one above.
    EXPECT_FALSE(toolbar->GetTooltip(8, 25, tip, description));
    EXPECT_TRUE(tip.empty());

    EXPECT_TRUE(toolbar->OnMouse(Centre(0).x, Centre(0).y, 3, false));  // the first move asks for the leave
    // The baseline is taken after the first move. Moving within a button must leave it unchanged,
    // and crossing to the next adds exactly one.
    const int pops = host.tooltipPops;
    EXPECT_FALSE(toolbar->OnMouse(Centre(0).x + 1, Centre(0).y, 3, false));
    EXPECT_EQ(host.tooltipPops, pops);
    toolbar->OnMouse(Centre(1).x, Centre(1).y, 3, false);
    EXPECT_EQ(host.tooltipPops, pops + 1);
    // After a leave the request has to be made again, so the next move returns true once more.
    toolbar->OnMouseLeave();
    EXPECT_TRUE(toolbar->OnMouse(Centre(1).x, Centre(1).y, 3, false));
}

TEST_F(FlashToolBarTest, TheFaceReachesItsToolBarOnlyThroughALiveHandle) {
    VQPlayerDisplayObject* root = toolbar->GetPlayer()->GetLevelInstance(0);
    ASSERT_NE(root, nullptr);
    VQRenderActionObject handle;
    ASSERT_TRUE(root->GetMember(u"mToolBar", handle));
    // The member holds a number, not the toolbar's address.
    EXPECT_EQ(handle.Dereference()->ToNumber(), double(toolbar->GetHandle()));
    EXPECT_EQ(VQFlashToolBar::FromHandle(toolbar->GetHandle()), toolbar.get());
    const uint32_t old = toolbar->GetHandle();
    RecordingToolBarHost otherHost;
    auto other = std::make_unique<VQFlashToolBar>(otherHost, clock, "WIN 0.1.001");
    // This second toolbar never creates a renderer, so a handle is already given out at
    // construction. Its destruction must not disturb the first handle.
    EXPECT_NE(other->GetHandle(), old);
    other.reset();
    EXPECT_EQ(VQFlashToolBar::FromHandle(old), toolbar.get());
    toolbar.reset();
    // A handle kept past its toolbar's life gives null, not a dangling pointer.
    EXPECT_EQ(VQFlashToolBar::FromHandle(old), nullptr);
}
