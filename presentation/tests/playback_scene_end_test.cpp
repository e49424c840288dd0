// When a scene of a running show is done: once every action is finished, whether the
// theme reported it or the engine finished it itself (an actor that is missing or kept
// out of the show never holds its scene).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/document/VQPresentation.h"
#include "presentation/testing/VQPresentationHarness.h"

namespace {

// An action of an actor the stage never gets: the engine finishes it when it runs.
VQHarnessAction EndMissingActorAction(int32_t start) {
    VQHarnessAction action;
    action.name = u"VQTransformActor";
    action.actorId = 9;
    action.startTime = start;
    action.depth = 9;
    return action;
}

VQHarnessAction EndAddAction(int32_t actor, int32_t start) {
    VQHarnessAction action;
    action.actorId = actor;
    action.startTime = start;
    action.depth = actor;
    action.seconds = 0.1;
    return action;
}

VQHarnessScene EndScene(int32_t delay, std::vector<VQHarnessAction> actions = {}) {
    VQHarnessScene scene;
    scene.delay = delay;
    scene.actions = std::move(actions);
    return scene;
}

class PlaybackSceneEndTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain"))); }
    bool InProgress() const {
        return (h.Presentation()->GetRunFlags() & VQPresentation::kRunPointInProgress) != 0;
    }
    VQPresentationHarness h;
};

}  // namespace

// Without the mend the scene counted the action finished in an earlier pass as pending
// for ever: the show never moved on by itself.
TEST_F(PlaybackSceneEndTest, ASceneOfAMissingActorsActionsAtDifferentTimesMovesOn) {
    ASSERT_TRUE(h.Load({EndScene(0, {EndMissingActorAction(0), EndMissingActorAction(600)}), EndScene(-1)}));
    h.Play();
    h.Run(300);
    EXPECT_EQ(h.CurrentName(), "S1");
    EXPECT_TRUE(InProgress());
    h.Run(600);
    EXPECT_EQ(h.CurrentName(), "S2");
}

// Without the mend Space was refused at such a scene: it stayed in progress.
TEST_F(PlaybackSceneEndTest, SpaceMovesOnFromASceneOfAMissingActorOnceItsActionsRan) {
    ASSERT_TRUE(h.Load({EndScene(-1, {EndMissingActorAction(0), EndMissingActorAction(400)}), EndScene(-1)}));
    h.Play();
    h.Run(600);
    EXPECT_FALSE(InProgress());
    EXPECT_TRUE(h.Key(32, 32));
    h.Run(100);
    EXPECT_EQ(h.CurrentName(), "S2");
}

// Without the mend the actions of an actor kept out of the show were only marked started:
// nothing ever reported them, and the scene never ended.
TEST_F(PlaybackSceneEndTest, ASceneWhoseActionsAllBelongToAnExcludedActorMovesOn) {
    ASSERT_TRUE(h.Load({EndScene(0, {EndAddAction(5, 0), EndMissingActorAction(300)}), EndScene(-1)}));
    VQPresentation* p = h.Presentation();
    for (int32_t actor : {5, 9}) {
        p->AddActor(actor);
        p->ToggleActorFlags(actor, VQPresentation::kActorExcluded);
    }
    h.Play();
    h.Run(600);
    EXPECT_EQ(h.CurrentName(), "S2");
    // Nothing of the excluded actor reached the theme.
    for (const std::string& line : h.Trace()) EXPECT_EQ(line.find("VQA5"), std::string::npos) << line;
}

// A scene whose actor the theme reports still waits for the report, as before.
TEST_F(PlaybackSceneEndTest, ASceneWaitsForItsReportedActionsAndTheEngineFinishedOnes) {
    VQHarnessAction slow = EndAddAction(1, 0);
    slow.seconds = 1.0;
    ASSERT_TRUE(h.Load({EndScene(0, {slow, EndMissingActorAction(100)}), EndScene(-1)}));
    h.Play();
    h.Run(500);
    EXPECT_EQ(h.CurrentName(), "S1");
    h.Run(1000);
    EXPECT_EQ(h.CurrentName(), "S2");
}
