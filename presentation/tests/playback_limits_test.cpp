// The bounds of a chain read in the players' form: its points, its actions and the actors
// its scenes' stages hold in all. A chain past one is refused with the bound named, and
// the presentation stays as it was; a chain built by the presentation itself is not
// bounded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPlaybackLimits.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "presentation/tests/document_fixture.h"

using namespace pres_test;

namespace {

// Lowers the readers' bounds for one test.
class LimitsOverride {
public:
    explicit LimitsOverride(const VQPlaybackLimits& limits) : m_saved(VQPlaybackLimits::Current()) {
        VQPlaybackLimits::Current() = limits;
    }
    ~LimitsOverride() { VQPlaybackLimits::Current() = m_saved; }
    LimitsOverride(const LimitsOverride&) = delete;
    LimitsOverride& operator=(const LimitsOverride&) = delete;

private:
    VQPlaybackLimits m_saved;
};

VQHarnessScene LimitsScene(int32_t firstActor, int32_t actors) {
    VQHarnessScene scene;
    for (int32_t k = 0; k < actors; ++k) {
        VQHarnessAction add;
        add.actorId = firstActor + k;
        add.depth = firstActor + k;
        scene.actions.push_back(add);
    }
    return scene;
}

// The players' form of a chain of scenes.
Bytes LimitsStored(const std::vector<VQHarnessScene>& scenes) {
    std::unique_ptr<VQPresentationPlaybackPoint> head(VQPresentationHarness::BuildChain(scenes));
    PresentationHolder source;
    return StoreWith([&](VQArchive& ar) { source->SerializePlayback(ar, false, head.get()); });
}

// The detail of the bound a read went past, or "" when the chain was read.
std::string LimitsRead(VQPresentation& p, const Bytes& stored) {
    try {
        LoadPlayback(p, stored);
    } catch (const VQPlaybackLimitException& error) {
        return error.m_detail.ToUtf8();
    }
    return std::string();
}

}  // namespace

TEST(PlaybackLimits, AChainPastABoundIsRefusedWithTheBoundNamed) {
    VQHarnessScene branching = LimitsScene(20, 1);
    branching.branches = {{VQHarnessScene(), VQHarnessScene()}};
    const struct {
        const char* what;
        std::vector<VQHarnessScene> scenes;
        VQPlaybackLimits limits;
        const char* refused;  // "" when the chain is read
    } cases[] = {
        {"as many scenes as allowed", std::vector<VQHarnessScene>(5), {5, 100, 100}, ""},
        {"one scene more", std::vector<VQHarnessScene>(6), {5, 100, 100}, "more than 5 scenes"},
        {"branch scenes count", {VQHarnessScene(), branching, VQHarnessScene(), VQHarnessScene()}, {5, 100, 100},
         "more than 5 scenes"},
        {"as many actions as allowed", {LimitsScene(1, 3), LimitsScene(4, 3)}, {100, 6, 100}, ""},
        {"one action more", {LimitsScene(1, 3), LimitsScene(4, 3), LimitsScene(7, 1)}, {100, 6, 100},
         "more than 6 actions"},
        // Four actors enter and stay for four scenes: 16 places on the stages.
        {"as many actors on the stages as allowed", {LimitsScene(1, 4), {}, {}, {}}, {100, 100, 16}, ""},
        {"empty scenes after a full stage", {LimitsScene(1, 4), {}, {}, {}, {}}, {100, 100, 16},
         "more than 16 actors on the scenes' stages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes stored = LimitsStored(c.scenes);
        LimitsOverride lowered(c.limits);
        PresentationHolder p;
        // A presentation that already plays something keeps it when the read is refused.
        LoadPlayback(*p, LimitsStored({VQHarnessScene()}));
        VQPresentationPlaybackPoint* before = p->GetHeadPoint();
        EXPECT_EQ(LimitsRead(*p, stored), c.refused);
        if (*c.refused) EXPECT_EQ(p->GetHeadPoint(), before);
        else EXPECT_NE(p->GetHeadPoint(), before);
    }
}

TEST(PlaybackLimits, OnlyTheFirstComputationOfAReadChainIsBounded) {
    const Bytes stored = LimitsStored({LimitsScene(1, 4), {}, {}});
    PresentationHolder p;
    LoadPlayback(*p, stored);
    // Read within the bounds; computed again under lower ones (an edit, a rebuild), the
    // chain is the presentation's own.
    LimitsOverride lowered({100, 100, 1});
    EXPECT_NO_THROW(p->RefreshPlaybackStates(false));
    // A chain the presentation builds from its acts is never bounded.
    Show show;
    EXPECT_NO_THROW(show.p.RebuildPlaybackChain());
}
