// The scene strip's model on a Studio presentation: the current act's scenes, the
// highlight moving without a rebuild, the act changing with one, the pause edit's
// range, and one rebuild for an undo that replays many scene edits.

#include <gtest/gtest.h>

#include "assets/tests/asset_test_support.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/layout/VQPresentationLayoutContext.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/panes/VQSceneBars.h"
#include "studio/shell/panes/VQSceneStrip.h"

namespace panes_scene_strip_test {

struct StripHost : VQSceneStripHost {
    int scenesChanged = 0;
    int currentChanged = 0;
    int rebuildPosts = 0;
    void ScenesChanged() override { ++scenesChanged; }
    void CurrentChanged() override { ++currentChanged; }
    void PostRebuild() override { ++rebuildPosts; }
};

struct SceneStripFixture : testing::Test {
    asset_test::ActiveHistory history;
    asset_test::Held<VQCPresentation> p;
    VQPresentationLayout* first = nullptr;
    VQPresentationLayout* second = nullptr;
    StripHost host;
    void SetUp() override {
        p->SetActNameFormat(VQString(u"Act %d"));
        first = p->GetRootLayout();
        ASSERT_NE(p->AppendPoint(), nullptr);
        ASSERT_NE(p->AppendPoint(), nullptr);
        VQPresentationSection* act = p->AddNewSection();
        second = first->AppendChildForSection(act);
        p->RebuildPlaybackChain();
        p->SetCurrentPoint(first, first);
    }
};

TEST_F(SceneStripFixture, ShowsTheCurrentActsScenesAndFollowsTheCurrentScene) {
    VQSceneStrip strip(&host);
    strip.SetPresentation(p.get());
    EXPECT_EQ(strip.GetLayout(), first);
    // The act's own point, the scene a new presentation starts with and the two added.
    EXPECT_EQ(strip.GetSceneCount(), 4);
    EXPECT_EQ(strip.GetCurrentIndex(), 0);
    const int rebuilds = host.scenesChanged;
    p->SetCurrentPoint(first, strip.GetScene(2));
    EXPECT_EQ(strip.GetCurrentIndex(), 2);
    EXPECT_EQ(host.currentChanged, 1);
    EXPECT_EQ(host.scenesChanged, rebuilds);  // the highlight moves, nothing is rebuilt
    p->SetCurrentPoint(second, second);
    EXPECT_EQ(strip.GetLayout(), second);
    EXPECT_EQ(strip.GetSceneCount(), 1);
    EXPECT_TRUE(strip.RunRequestedRebuild());
    EXPECT_EQ(host.scenesChanged, rebuilds + 1);
    strip.SetPresentation(nullptr);
    EXPECT_EQ(strip.GetSceneCount(), 0);
}

// Regression: the pause edit stored whatever was typed, -1 and 0 (other timings) or a
// time past the milliseconds' range among them.
TEST_F(SceneStripFixture, ThePauseEditTakesOnlyATimeInRange) {
    VQSceneStrip strip(&host);
    strip.SetPresentation(p.get());
    ASSERT_TRUE(strip.SetTiming(1, VQSceneStrip::Timing::kPause));
    EXPECT_EQ(strip.GetScene(1)->GetAutoPlayDelay(), 1000);
    EXPECT_EQ(strip.GetPauseText(1), std::optional<std::string>("1.00"));
    std::string message;
    for (const char* text : {"-1", "-0.001", "1e10", "0"}) {
        EXPECT_EQ(strip.CommitPause(1, text, message), VQSceneStrip::PauseResult::kRefused) << text;
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(strip.GetScene(1)->GetAutoPlayDelay(), 1000) << text;
    }
    EXPECT_EQ(strip.CommitPause(1, "2.5", message), VQSceneStrip::PauseResult::kStored);
    EXPECT_EQ(strip.GetScene(1)->GetAutoPlayDelay(), 2500);
    // The same time again records nothing.
    EXPECT_EQ(strip.CommitPause(1, "2.50", message), VQSceneStrip::PauseResult::kUnchanged);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(strip.GetScene(1)->GetAutoPlayDelay(), 1000);
}

// Regression: every scene list change of one operation laid the strip out and placed
// its bars again (an operation adding four scenes did it four times).
TEST_F(SceneStripFixture, ManySceneEditsInOneOperationRebuildOnce) {
    VQSceneStrip strip(&host);
    strip.SetPresentation(p.get());
    const int before = host.scenesChanged;
    {
        VQUndoTransaction transaction(u"Add Scenes");
        for (int i = 0; i < 4; ++i) ASSERT_NE(p->AppendPoint(), nullptr);
    }
    EXPECT_EQ(strip.GetSceneCount(), 8);  // the model counts at once
    EXPECT_EQ(host.rebuildPosts, 1);
    EXPECT_EQ(host.scenesChanged, before);
    EXPECT_TRUE(strip.RunRequestedRebuild());
    EXPECT_FALSE(strip.RunRequestedRebuild());
    EXPECT_EQ(host.scenesChanged, before + 1);
    // The next operation posts again; a build done directly meanwhile leaves the posted
    // one nothing to do.
    ASSERT_NE(p->AppendPoint(), nullptr);
    EXPECT_EQ(host.rebuildPosts, 2);
    strip.RefreshSection();
    EXPECT_FALSE(strip.RunRequestedRebuild());
}

TEST_F(SceneStripFixture, TimingCommandsFollowTheTable) {
    VQSceneStrip strip(&host);
    strip.SetPresentation(p.get());
    using T = VQSceneStrip::Timing;
    // The act's own point may only auto-play.
    EXPECT_TRUE(strip.GetTimingState(0, T::kAutoPlay).enabled);
    EXPECT_FALSE(strip.GetTimingState(0, T::kStop).enabled);
    EXPECT_FALSE(strip.GetTimingState(0, T::kPause).enabled);
    EXPECT_FALSE(strip.SetTiming(0, T::kStop));
    ASSERT_TRUE(strip.SetTiming(2, T::kAutoPlay));
    EXPECT_TRUE(strip.GetTimingState(2, T::kAutoPlay).checked);
    ASSERT_TRUE(strip.SetTiming(2, T::kStop));
    EXPECT_TRUE(strip.GetTimingState(2, T::kStop).checked);
    EXPECT_FALSE(strip.GetPauseText(2).has_value());
    p->SetRunFlags(0x10);
    EXPECT_FALSE(strip.GetTimingState(2, T::kAutoPlay).enabled);
    p->SetRunFlags(0);
    EXPECT_FALSE(strip.GetTimingState(9, T::kAutoPlay).enabled);
}

TEST_F(SceneStripFixture, AnUndoOfManySceneEditsRebuildsOnce) {
    VQSceneStrip strip(&host);
    strip.SetPresentation(p.get());
    {
        VQUndoTransaction transaction(u"Add Scenes");
        for (int i = 0; i < 4; ++i) ASSERT_NE(p->AppendPoint(), nullptr);
    }
    ASSERT_EQ(strip.GetSceneCount(), 8);
    const int before = host.scenesChanged;
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(strip.GetSceneCount(), 4);
    EXPECT_EQ(host.scenesChanged - before, 1);
}

TEST_F(SceneStripFixture, ToolbarCommandsFollowTheTable) {
    VQSceneStrip strip(&host);
    strip.SetPresentation(p.get());
    namespace C = VQSceneStripCommands;
    struct Case {
        int32_t index;
        uint32_t command;
        bool enabled;
    };
    // The act's own point can add a scene after it and print, never be deleted.
    const Case cases[] = {{0, C::kAddScene, true},    {0, C::kDeleteScene, false}, {1, C::kAddScene, true},
                          {1, C::kDeleteScene, true}, {2, C::kPrintScene, true},   {2, C::kPauseTiming, true},
                          {9, C::kAddScene, false},   {9, C::kPrintScene, false},  {1, 12345, false}};
    for (const Case& c : cases)
        EXPECT_EQ(strip.GetCommandState(c.index, c.command).enabled, c.enabled) << c.index << " " << c.command;
    p->SetRunFlags(0x8);
    for (uint32_t command : {C::kAddScene, C::kDeleteScene, C::kPrintScene, C::kAutoPlayTiming})
        EXPECT_FALSE(strip.GetCommandState(1, command).enabled) << command;
    p->SetRunFlags(0);
}

TEST_F(SceneStripFixture, PrintSceneTogglesTheScenesPrintBitInOneStep) {
    VQSceneStrip strip(&host);
    strip.SetPresentation(p.get());
    const VQPresentationLayoutContext* context = first->FindContext(strip.GetScene(2));
    ASSERT_NE(context, nullptr);
    const bool printed = context->IsPrinted();
    EXPECT_EQ(strip.GetCommandState(2, VQSceneStripCommands::kPrintScene).checked, printed);
    ASSERT_TRUE(strip.TogglePrint(2));
    EXPECT_EQ(context->IsPrinted(), !printed);
    EXPECT_EQ(strip.GetCommandState(2, VQSceneStripCommands::kPrintScene).checked, !printed);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(context->IsPrinted(), printed);
}

// Regression: a thumbnail whose toolbar could not be made was kept and driven later.
TEST(SceneBars, ABarThatCannotBeMadeIsNotKept) {
    struct Bar : VQSceneBar {};
    VQSceneBars bars;
    std::vector<int32_t> asked;
    bool failTwo = true;
    const VQSceneBars::Maker make = [&](int32_t index) -> std::unique_ptr<VQSceneBar> {
        asked.push_back(index);
        if (index == 2 && failTwo) return nullptr;
        return std::make_unique<Bar>();
    };
    bars.Provide(4, make);
    EXPECT_EQ(asked, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_NE(bars.Get(1), nullptr);
    EXPECT_EQ(bars.Get(2), nullptr);
    EXPECT_EQ(bars.Get(7), nullptr);
    // Bars made are reused; the one missing is tried again.
    VQSceneBar* one = bars.Get(1);
    failTwo = false;
    asked.clear();
    bars.Provide(3, make);
    EXPECT_EQ(asked, (std::vector<int32_t>{2}));
    EXPECT_EQ(bars.Get(1), one);
    EXPECT_NE(bars.Get(2), nullptr);
}

}  // namespace panes_scene_strip_test
