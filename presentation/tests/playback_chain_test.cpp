// The playback chain: its shape, its states, both stored forms and the one-actor form.

#include <gtest/gtest.h>

#include <string>

#include "foundation/errors/VQException.h"
#include "presentation/state/VQPresentationState.h"
#include "presentation/tests/document_fixture.h"

using namespace pres_test;

namespace {

std::string NameOf(VQPresentationPlaybackPoint* p) {
    if (!p || !p->GetPoint()) return "-";
    VQString name = p->GetPoint()->GetName();
    return name.IsEmpty() ? std::string("L") : name.ToUtf8();
}

std::string Shape(VQPresentationPlaybackPoint* head) {
    std::string text;
    for (VQPresentationPlaybackPoint* p = head; p; p = p->GetNext()) {
        text += NameOf(p);
        for (VQPresentationPlaybackPoint* b : p->GetBranches()) text.append("[").append(Shape(b)).append("]");
        if (p->GetNext()) text += " ";
    }
    return text;
}

// The actors of a state front to back, each with its action count.
std::string Actors(VQPresentationPlaybackPoint* p) {
    std::string text;
    VQPresentationState& state = p->GetState();
    for (VQPosition pos = state.mElements.GetHeadPosition(); pos;) {
        VQPresentationElementState* e = state.mElements.GetNext(pos);
        text += std::to_string(e->mActorID) + ":" + std::to_string(e->mActions.GetCount()) + " ";
    }
    return text;
}

VQPresentationPlaybackPoint* Find(VQPresentation& p, const char* name) {
    VQPresentationPlaybackPoint* found = nullptr;
    p.GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint* pp) {
        if (!found && NameOf(pp) == name) found = pp;
    });
    return found;
}

}  // namespace

TEST(PlaybackChain, ShapeOfAShowWithBranches) {
    Show show;
    // Layout points have no name ("L"): R's point 0, B's, D's and C's.
    EXPECT_EQ(Shape(show.p.GetHeadPoint()), "L O1[L[L D1] B1 B2] O2 O3 L M1 M2");
    VQPresentationPlaybackPoint* o1 = Find(show.p, "O1");
    VQPresentationPlaybackPoint* b2 = Find(show.p, "B2");
    EXPECT_EQ(b2->GetNext(), nullptr);  // a branch ends with its layouts
    EXPECT_EQ(o1->GetFirstBranch()->GetPrevious(), o1);
    EXPECT_EQ(o1->GetFirstBranch()->GetLayout(), show.branchLayout);
    EXPECT_EQ(b2->FindLayoutStart()->GetLayout(), show.branchLayout);
    EXPECT_EQ(b2->GetPointIndex(), 2);
    // The id of a playback point is its placement's context id.
    EXPECT_EQ(o1->GetId(), show.root->FindContext(show.opening->GetPointAt(0))->GetContextId());
    EXPECT_EQ(show.p.GetHeadPoint()->FindById(b2->GetId()), b2);
    EXPECT_EQ(show.p.GetHeadPoint()->FindByPointAndLayout(show.branch->GetPointAt(1), show.branchLayout), b2);
    VQString text;
    b2->GetId().Format(&text);
    EXPECT_EQ(b2->GetPreviewName(), VQString(u"__VQPP-") + text);
}

TEST(PlaybackChain, StatesFollowThePathIntoTheBranches) {
    Show show;
    VQPresentation& p = show.p;
    // Actor 1 and sound 2 enter at O1 (with actor 4, which waits for actor 1).
    EXPECT_EQ(Actors(Find(p, "O1")), "4:1 2:1 1:1 ");
    EXPECT_TRUE(Find(p, "O1")->GetState().mStateFlags & VQPresentationState::kFlagStartsEmpty);
    // Carried to O2 without actions; actor 1 transformed there.
    EXPECT_EQ(Actors(Find(p, "O2")), "4:0 2:0 1:1 ");
    // The sound leaves at O3 and is gone after it.
    EXPECT_EQ(Actors(Find(p, "O3")), "4:0 2:1 1:0 ");
    EXPECT_EQ(Actors(Find(p, "M1")), "4:0 1:1 ");
    EXPECT_EQ(Actors(Find(p, "M2")), "4:0 ");
    // The branch starts from O1's state: actor 3 enters at B1 in front.
    EXPECT_EQ(Actors(Find(p, "B1")), "4:0 3:1 2:0 1:0 ");
    EXPECT_EQ(Find(p, "B1")->GetState().mEndTime, 1250);
    // The deep branch hangs before B1: actor 3 was never added on its path, and its
    // remove action makes an element of its own there.
    EXPECT_EQ(Actors(Find(p, "D1")), "4:0 3:1 2:0 1:0 ");
}

TEST(PlaybackChain, ChangingAScenesActionsRecomputesTheStatesAfterIt) {
    Show show;
    VQPresentation& p = show.p;
    AddAction(p, show.opening->GetPointAt(1), 9, u"VQAddActor");
    EXPECT_EQ(Actors(Find(p, "O3")), "9:0 4:0 2:1 1:0 ");
    EXPECT_EQ(Actors(Find(p, "M2")), "9:0 4:0 ");
}

// A viewer file of a long show nests one record per point; it is written and read in a
// loop, so the length of the show never deepens the stack.
TEST(PlaybackChain, ALongChainSavesAndLoadsInThePlayersForm) {
    PresentationHolder p;
    VQPresentationSection* act = p->AddNewSection();
    for (int i = 0; i < 3000; ++i) act->AddNewPoint();
    VQPresentationLayout* root = p->CreateLayout(act, true);
    p->SetRootLayout(root);
    p->RebuildPlaybackChain();
    Bytes first = SavePlayback(*p);
    PresentationHolder loaded;
    LoadPlayback(*loaded, first);
    int count = 0;
    for (VQPresentationPlaybackPoint* pp = loaded->GetHeadPoint(); pp; pp = pp->GetNext()) ++count;
    EXPECT_EQ(count, 3001);
    EXPECT_EQ(SavePlayback(*loaded), first);
}

TEST(PlaybackChain, PlayersFormKeepsActionsDelaysAndPredecessors) {
    Show show;
    show.opening->GetPointAt(1)->SetAutoPlayDelay(2500);
    PresentationHolder loaded;
    LoadPlayback(*loaded, SavePlayback(show.p));
    VQPresentationPlaybackPoint* o1 = loaded->GetHeadPoint()->GetNext();
    VQPresentationPlaybackPoint* o2 = o1->GetNext();
    EXPECT_EQ(o2->GetAutoPlayDelay(), 2500);
    EXPECT_EQ(o1->GetActions()->GetCount(), 3);
    VQPresentationPointAction* follow = o1->FindAction(o1->GetActions()->GetActionAt(o1->GetActions()->GetHeadPosition())->GetActionId(), 4);
    ASSERT_NE(follow, nullptr);
    ASSERT_NE(follow->GetPredecessor(), nullptr);
    EXPECT_EQ(follow->GetPredecessor()->GetActorId(), 1);
    EXPECT_EQ(o1->GetPoint(), nullptr);
    EXPECT_EQ(Actors(o1->GetBranches()[0]->GetNext()), "4:0 3:1 2:0 1:0 ");
}

TEST(PlaybackChain, ActorStateChainHoldsOnlyThePointsThatConcernTheActor) {
    Show show;
    VQPresentation& p = show.p;
    p.SetCurrentPoint(show.root, show.opening->GetPointAt(0));
    Bytes bytes = StoreWith([&](VQArchive& ar) { p.WriteActorState(ar, 1); });
    VQPresentationPlaybackPoint* chain = nullptr;
    LoadWith(bytes, [&](VQArchive& ar) { chain = VQPresentationPlaybackPoint::ReadChain(ar); });
    ASSERT_NE(chain, nullptr);
    // O1 (add), O2 (transform), O3, C0, M1 (remove): the line up to the last point with
    // an action of actor 1; the branches hold none of its actions.
    int count = 0;
    for (VQPresentationPlaybackPoint* pp = chain; pp; pp = pp->GetNext()) {
        EXPECT_EQ(pp->GetBranchCount(), 0);
        ++count;
    }
    EXPECT_EQ(count, 5);
    EXPECT_EQ(chain->GetActions()->GetCount(), 2);  // actor 1's add and actor 4's, which waits for it
    delete chain;
}

TEST(PlaybackChain, DamagedPlaybackRecordsAreRefused) {
    Show show;
    Bytes bytes = SavePlayback(show.p);
    // The head record's class id (after the header) becomes an act's.
    size_t at = bytes.size();
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 0x53 && bytes[i + 1] == 0x04 && bytes[i + 2] == 0 && bytes[i + 3] == 0) {
            at = i;
            break;
        }
    ASSERT_LT(at, bytes.size());
    Bytes wrong = bytes;
    wrong[at] = 0x4D;
    PresentationHolder loaded;
    EXPECT_THROW(LoadPlayback(*loaded, wrong), VQArchiveException);
}

TEST(PlaybackChain, PrintCopyKeepsPrintedPointsWithPreviews) {
    Show show;
    VQMemoryDIB preview;
    ASSERT_TRUE(preview.Create(256, 192, 32));
    // Previews for O1, O3, B1 and M2; O3 is not printed.
    show.root->SetPointPreview(show.opening->GetPointAt(0), preview);
    show.root->SetPointPreview(show.opening->GetPointAt(2), preview);
    show.branchLayout->SetPointPreview(show.branch->GetPointAt(0), preview);
    show.child->SetPointPreview(show.middle->GetPointAt(1), preview);
    show.root->FindContext(show.opening->GetPointAt(2))->ToggleFlag();
    EXPECT_EQ(show.p.GetHeadPoint()->CountMissingPreviews(false), 12 - 4);
    EXPECT_EQ(show.p.GetHeadPoint()->CountMissingPreviews(true), 4 - 2);
    VQPresentationPlaybackPoint* copy = show.p.GetHeadPoint()->CopyForPrint(nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Shape(copy), "O1[B1] M2");
    EXPECT_EQ(copy->GetTextRuns(), show.root->GetPointTextRunsB(show.opening->GetPointAt(0)));
    EXPECT_EQ(copy->GetActions()->GetCount(), 0);
    delete copy;
    // The points whose state holds actor 3: B1, B2 and D1.
    EXPECT_EQ(show.p.GetHeadPoint()->ClearPreviewsForActor(3), 3);
    EXPECT_FALSE(show.branchLayout->HasPointPreview(show.branch->GetPointAt(0)));
    EXPECT_TRUE(show.root->HasPointPreview(show.opening->GetPointAt(0)));
}

TEST(PlaybackChain, PastingAnActorChainFillsTheLayoutAndMakesMissingScenes) {
    Show show;
    show.p.SetCurrentPoint(show.root, show.opening->GetPointAt(0));
    Bytes bytes = StoreWith([&](VQArchive& ar) { show.p.WriteActorState(ar, 1); });
    VQPresentationPlaybackPoint* chain = nullptr;
    LoadWith(bytes, [&](VQArchive& ar) { chain = VQPresentationPlaybackPoint::ReadChain(ar); });
    ASSERT_NE(chain, nullptr);

    PresentationHolder target;
    VQPresentationSection* act = target->AddNewSection();
    act->AddNewPoint();
    VQPresentationLayout* layout = target->CreateLayout(act, true);
    chain->PasteIntoLayout(layout, layout);
    // Five points: the layout's own, the act's scene and three new ones.
    EXPECT_EQ(act->GetPointCount(), 4);
    EXPECT_EQ(layout->GetActions()->GetCount(), 2);
    EXPECT_EQ(chain->GetActions()->GetCount(), 0);
    EXPECT_EQ(act->GetPointAt(0)->GetActions()->GetCount(), 1);  // the transform
    EXPECT_EQ(act->GetPointAt(3)->FindActorActionByName(1, u"VQRemoveActor") != nullptr, true);
    // The pasted follower still waits for the pasted add.
    VQPresentationPointAction* follower = layout->FindActionOfActor(4);
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->GetPredecessor(), layout->FindActionOfActor(1));
    delete chain;
}
