// Moving the current point through a chain built from acts and layouts: the main line
// O1 O2 O3 (act "Opening") M1 M2 (act "Middle", the child layout), and the branch B1 B2
// entered from O1.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/change/VQChangeListener.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/tests/document_fixture.h"

using namespace pres_test;

namespace {

struct NavigationCodes : VQChangeListener {
    std::vector<int> codes;
    void OnChange(VQChangeObject*, int code, void*) override { codes.push_back(code); }
};

std::string NavigationName(const VQPresentation& p) { return p.GetCurrentPointName().ToUtf8(); }

}  // namespace

TEST(PlaybackNavigation, MovesAlongTheChainWithoutWrapping) {
    // Each act's point 0 is its layout: the main line is [Opening] O1 O2 O3 [Middle] M1 M2,
    // the branch from O1 is [Branch] B1 B2.
    Show show(false);
    VQPresentation& p = show.p;
    VQPresentationPlaybackPoint* head = p.GetHeadPoint();
    ASSERT_EQ(p.GetCurrentPlaybackPoint(), head);
    EXPECT_TRUE(p.IsAtFirstPoint());
    EXPECT_FALSE(p.GoToFirstPoint());
    EXPECT_FALSE(p.GoToPreviousPoint());
    EXPECT_TRUE(p.GoToLastPoint());
    EXPECT_EQ(NavigationName(p), "M2");
    EXPECT_TRUE(p.IsAtLastPoint());
    EXPECT_FALSE(p.GoToNextPoint());
    EXPECT_FALSE(p.GoToLastPoint());
    EXPECT_TRUE(p.GoToPreviousPoint());
    EXPECT_EQ(NavigationName(p), "M1");
    EXPECT_TRUE(p.GoToFirstPoint());
    EXPECT_TRUE(p.GoToNextPoint());
    EXPECT_EQ(NavigationName(p), "O1");
    EXPECT_TRUE(p.GoToFirstBranch());
    EXPECT_EQ(p.GetCurrentLayout(), show.branchLayout);
    EXPECT_TRUE(p.GoToNextPoint());
    EXPECT_TRUE(p.GoToNextPoint());
    EXPECT_EQ(NavigationName(p), "B2");
    EXPECT_FALSE(p.GoToNextPoint());  // a branch ends where its act ends
    EXPECT_FALSE(p.GoToFirstBranch());
    EXPECT_FALSE(p.TrySetCurrentPlaybackPoint(p.GetCurrentPlaybackPoint()));
}

TEST(PlaybackNavigation, SectionsAreRunsOfOneLayout) {
    Show show(false);
    VQPresentation& p = show.p;
    EXPECT_TRUE(p.GoToNextSection());
    EXPECT_EQ(p.GetCurrentLayout(), show.child);
    EXPECT_FALSE(p.GoToNextSection());
    EXPECT_TRUE(p.GoToNextPoint());
    EXPECT_EQ(NavigationName(p), "M1");
    // Back past the Middle act to the first point of the Opening act's run.
    EXPECT_TRUE(p.GoToPreviousSection());
    EXPECT_EQ(p.GetCurrentPlaybackPoint(), p.GetHeadPoint());
    EXPECT_FALSE(p.GoToPreviousSection());
}

TEST(PlaybackNavigation, RebuildingKeepsTheCurrentPlacementAndTellsListeners) {
    Show show(false);
    VQPresentation& p = show.p;
    EXPECT_TRUE(p.GoToLastPoint());
    NavigationCodes codes;
    p.AddListener(&codes);
    const VQUniqueID before = p.GetCurrentPlaybackPoint()->GetId();
    VQPresentationPlaybackPoint* oldHead = p.GetHeadPoint();
    p.RebuildPlaybackChain(nullptr, nullptr, false);
    EXPECT_NE(p.GetHeadPoint(), oldHead);
    EXPECT_EQ(p.GetCurrentPlaybackPoint()->GetId(), before);
    EXPECT_EQ(codes.codes, (std::vector<int>{VQPresentation::kChangeChainRebuilding, VQPresentation::kChangeChainRebuilt}));
    // Suppressed rebuilds send nothing and keep the chain.
    codes.codes.clear();
    VQPresentationPlaybackPoint* head = p.GetHeadPoint();
    p.SetRunFlags(p.GetRunFlags() | VQPresentation::kRunNoChainRebuild);
    p.RebuildPlaybackChain(nullptr, nullptr, false);
    EXPECT_EQ(p.GetHeadPoint(), head);
    EXPECT_TRUE(codes.codes.empty());
    p.SetRunFlags(p.GetRunFlags() & ~VQPresentation::kRunNoChainRebuild);
    // By id.
    p.SetCurrentById(head->GetId());
    EXPECT_EQ(p.GetCurrentPlaybackPoint(), head);
    p.RemoveListener(&codes);
}
