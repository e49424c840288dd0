// The chain seen by a theme while a show runs: the points' script objects, the show links
// a theme may rewire (never the owned ones, never into a cycle) and detaching.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQThemeProtocol.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "script/builtins/VQRenderActionArray.h"

namespace {

// S1, S2 (branch S2.1.1, S2.1.2), S3.
std::vector<VQHarnessScene> AttachShow() {
    VQHarnessScene scene;
    VQHarnessScene branching;
    branching.branches = {{scene, scene}};
    return {scene, branching, scene};
}

VQRenderActionObject AttachValueOf(VQPresentationPlaybackPoint* point) {
    VQRenderActionObject value;
    if (point && point->GetScriptObject()) value.SetReference(point->GetScriptObject());
    return value;
}

VQPresentationPlaybackPoint* AttachRead(VQPresentationPlaybackPoint* point, const char16_t* member) {
    VQRenderActionObject value;
    point->GetScriptObject()->GetMember(member, value);
    return VQPresentationPlaybackPoint::FromScriptValue(value);
}

void AttachWrite(VQPresentationPlaybackPoint* point, const char16_t* member, const VQRenderActionObject& value) {
    point->GetScriptObject()->SetMember(member, value);
}

class PlaybackAttachTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("plain")));
        head.reset(VQPresentationHarness::BuildChain(AttachShow()));
        s1 = head.get();
        s2 = s1->GetNext();
        s3 = s2->GetNext();
        b1 = s2->GetFirstBranch();
        b2 = b1->GetNext();
        VQRenderActionObject pointClass;
        ASSERT_TRUE(h.Renderer().GetGlobalObject()->GetMember(VQThemeNames::kPointClass, pointClass));
        pointClass.Dereference()->GetMember(u"prototype", themePrototype);
        s1->AttachToRenderer(&h.Renderer(), themePrototype.Dereference());
    }
    void TearDown() override {
        if (head) head->DetachFromRenderer();
    }
    VQPresentationHarness h;
    std::unique_ptr<VQPresentationPlaybackPoint> head;
    VQRenderActionObject themePrototype;  // the theme's "__VQPresentationPoint" prototype
    VQPresentationPlaybackPoint *s1 = nullptr, *s2 = nullptr, *s3 = nullptr, *b1 = nullptr, *b2 = nullptr;
};

}  // namespace

TEST_F(PlaybackAttachTest, EveryPointHasItsMembers) {
    EXPECT_EQ(VQPresentationPlaybackPoint::GetAttachedCount(), 5u);
    EXPECT_EQ(AttachRead(s1, u"mNext"), s2);
    EXPECT_EQ(AttachRead(s2, u"mPrev"), s1);
    EXPECT_EQ(AttachRead(b1, u"mPrev"), s2);
    EXPECT_EQ(AttachRead(b2, u"mNext"), nullptr);
    VQRenderActionObject value;
    ASSERT_TRUE(s1->GetScriptObject()->GetMember(u"mPrev", value));
    EXPECT_TRUE(value.IsUndefined());
    ASSERT_TRUE(s2->GetScriptObject()->GetMember(u"mPointID", value));
    VQString id;
    s2->GetId().Format(&id);
    EXPECT_EQ(value.ToText(), id);
    // A branching point lists its next point and its branch heads, and its widest line.
    ASSERT_TRUE(s2->GetScriptObject()->GetMember(u"mLayoutList", value));
    auto* list = dynamic_cast<VQRenderActionArray*>(value.Dereference());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(VQPresentationPlaybackPoint::FromScriptValue(list->GetValueAt(0)), s3);
    EXPECT_EQ(VQPresentationPlaybackPoint::FromScriptValue(list->GetValueAt(1)), b1);
    ASSERT_TRUE(s2->GetScriptObject()->GetMember(u"mMaxLayoutChildren", value));
    EXPECT_EQ(value.ToNumber(), 2);
    ASSERT_TRUE(s1->GetScriptObject()->GetMember(u"mLayoutList", value));
    EXPECT_EQ(dynamic_cast<VQRenderActionArray*>(value.Dereference())->GetCount(), 0);
    ASSERT_TRUE(s1->GetScriptObject()->GetMember(u"mMaxLayoutChildren", value));
    EXPECT_EQ(value.ToNumber(), 0);
    // The theme's class is on the points' prototype chain, under the prototype that
    // holds the show's members.
    ASSERT_TRUE(s1->GetScriptObject()->GetMember(u"__proto__", value));
    VQRenderActionObject showPrototype = value;
    ASSERT_TRUE(showPrototype.Dereference()->IsCounted());
    VQRenderActionObject other;
    ASSERT_TRUE(s2->GetScriptObject()->GetMember(u"__proto__", other));
    EXPECT_EQ(other.Dereference(), showPrototype.Dereference());
    ASSERT_TRUE(showPrototype.Dereference()->GetMember(u"__proto__", value));
    EXPECT_EQ(value.Dereference(), themePrototype.Dereference());
}

TEST_F(PlaybackAttachTest, AThemeRewiresShowLinksOnlyToLivePointsAndNeverTheOwnedOnes) {
    // Entering the branch from S2 instead of going on to S3.
    AttachWrite(s2, u"mNext", AttachValueOf(b1));
    EXPECT_EQ(s2->GetShowNext(), b1);
    EXPECT_EQ(s2->GetNext(), s3);
    EXPECT_EQ(AttachRead(s2, u"mNext"), b1);
    // Anything that is not a live point's object clears the link: a number, a plain object
    // dressed as a point, a copy of a point's id.
    AttachWrite(s2, u"mNext", VQRenderActionObject(42.0));
    EXPECT_EQ(s2->GetShowNext(), nullptr);
    VQRenderActionObject fake;
    fake.SetReference(VQRenderActionObject::NewObject(&h.Renderer()));
    VQRenderActionObject id;
    s3->GetScriptObject()->GetMember(u"mPointID", id);
    fake.Dereference()->SetMember(u"mPointID", id);
    AttachWrite(s2, u"mNext", fake);
    EXPECT_EQ(s2->GetShowNext(), nullptr);
    EXPECT_EQ(VQPresentationPlaybackPoint::FromScriptValue(fake), nullptr);
    // Read-only members stay.
    AttachWrite(s2, u"mPointID", VQRenderActionObject(u"forged"));
    s2->GetScriptObject()->GetMember(u"mPointID", id);
    EXPECT_NE(id.ToText(), VQString(u"forged"));
}

TEST_F(PlaybackAttachTest, ARewriteThatWouldCloseACycleIsRefused) {
    AttachWrite(s3, u"mNext", AttachValueOf(s1));  // the last back to the first
    EXPECT_EQ(s3->GetShowNext(), nullptr);
    AttachWrite(s1, u"mNext", AttachValueOf(s1));  // a point to itself
    EXPECT_EQ(s1->GetShowNext(), s2);
    AttachWrite(s1, u"mPrev", AttachValueOf(s3));  // the first's previous the last
    EXPECT_EQ(s1->GetShowPrevious(), nullptr);
    AttachWrite(s2, u"mNext", AttachValueOf(s1));  // a point to the one before it
    EXPECT_EQ(s2->GetShowNext(), s3);
    // A link forward that closes nothing is taken.
    AttachWrite(s1, u"mNext", AttachValueOf(s3));
    EXPECT_EQ(s1->GetShowNext(), s3);
    // Every walk along the show's links ends.
    size_t steps = 0;
    for (VQPresentationPlaybackPoint* p = s1; p && steps < 100; p = p->GetShowNext()) ++steps;
    EXPECT_LT(steps, 100u);
}

TEST_F(PlaybackAttachTest, DetachingRestoresEveryLinkAndForgetsTheObjects) {
    VQRenderActionObject old = AttachValueOf(s2);
    AttachWrite(s2, u"mNext", AttachValueOf(b2));
    AttachWrite(s3, u"mPrev", AttachValueOf(b1));
    head->DetachFromRenderer();
    EXPECT_EQ(VQPresentationPlaybackPoint::GetAttachedCount(), 0u);
    EXPECT_EQ(s2->GetShowNext(), s3);
    EXPECT_EQ(s3->GetShowPrevious(), s2);
    EXPECT_EQ(s2->GetScriptObject(), nullptr);
    EXPECT_EQ(VQPresentationPlaybackPoint::FromScriptValue(old), nullptr);
    // The theme keeps the old object: it reads nothing and writes nothing any more.
    VQRenderActionObject value;
    old.Dereference()->GetMember(u"mNext", value);
    EXPECT_TRUE(value.IsUndefined());
    old.Dereference()->SetMember(u"mNext", AttachValueOf(s3));
    EXPECT_EQ(s2->GetShowNext(), s3);
}

TEST_F(PlaybackAttachTest, AChainDeletedWhileAttachedLeavesNothingInTheTable) {
    VQRenderActionObject old = AttachValueOf(s3);
    head.reset();
    EXPECT_EQ(VQPresentationPlaybackPoint::GetAttachedCount(), 0u);
    EXPECT_EQ(VQPresentationPlaybackPoint::FromScriptValue(old), nullptr);
}

TEST(PlaybackAttachShow, ACyclingThemeNeitherLoopsTheShowNorChangesTheChain) {
    // The theme's picker rewires the links into cycles when the show starts and whenever
    // it opens; every such rewrite is refused, and the show still ends at its last scene.
    VQPresentationHarness h;
    ASSERT_TRUE(h.OpenTheme(VQPresentationHarness::ThemePath("cycle_next")));
    VQHarnessScene passing;
    passing.delay = 0;
    VQHarnessAction quick;
    quick.symbol = u"QuickActor";
    passing.actions = {quick};
    ASSERT_TRUE(h.Load({passing, passing, passing, passing}));
    h.Play();
    h.Run(1000);
    EXPECT_EQ(h.CurrentName(), "S4");
    VQPresentation* p = h.Presentation();
    VQPresentationPlaybackPoint* head = p->GetHeadPoint();
    for (VQPresentationPlaybackPoint* q = head; q; q = q->GetNext()) {
        EXPECT_EQ(q->GetShowNext(), q->GetNext());
        EXPECT_EQ(q->GetShowPrevious(), q->GetPrevious());
    }
    // The picker offers "mNext" of the scene shown (none at the last): Enter keeps it.
    EXPECT_TRUE(p->OnKey(&h.Renderer(), 45, 0, 6, nullptr));
    EXPECT_TRUE(p->OnKey(&h.Renderer(), 13, 13, 6, nullptr));
    EXPECT_EQ(h.CurrentName(), "S4");
    EXPECT_TRUE(p->GoToFirstPoint());
    EXPECT_TRUE(p->GoToLastPoint());
    h.Stop();
    EXPECT_EQ(VQPresentationPlaybackPoint::GetAttachedCount(), 0u);
}
