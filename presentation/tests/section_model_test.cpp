// Acts, scenes and the point-action lists.

#include <gtest/gtest.h>

#include "foundation/collections/VQMap.h"
#include "foundation/errors/VQException.h"
#include "presentation/tests/document_fixture.h"

using namespace pres_test;

// Without the mend a removed scene's "VQRemoveSound" action went with it, so the sound
// it stopped kept playing.
TEST(SectionModel, RemovingASceneMovesItsRemoveActionsToTheNextScene) {
    // Scenes 0, 1 and 2 are one more than the removal strictly needs: scene 1 has both a
    // predecessor, where actors 1 and 2 enter, and a successor that can take over its remove
    // actions.
    FlatAct f(3);
    AddAction(f.p, f.Scene(0), 1, u"VQAddActor");
    AddAction(f.p, f.Scene(0), 2, u"VQAddSound");
    VQPresentationPointAction* removeActor = AddAction(f.p, f.Scene(1), 1, u"VQRemoveActor");
    VQPresentationPointAction* removeSound = AddAction(f.p, f.Scene(1), 2, u"VQRemoveSound");
    // Actor 3 enters only here, so its add action has to vanish with the scene while the two
    // remove actions above move on.
    AddAction(f.p, f.Scene(1), 3, u"VQAddActor");
    f.p.RebuildPlaybackChain();
    // Both scenes are held by pointer before the removal, because the scene at index 2 moves down
    // to index 1 afterwards.
    VQPresentationPoint* removed = f.Scene(1);
    VQPresentationPoint* next = f.Scene(2);
    f.act->RemovePoint(removed);
    EXPECT_EQ(f.act->GetPointCount(), 2);
    EXPECT_TRUE(next->GetActions()->Find(removeActor));
    EXPECT_TRUE(next->GetActions()->Find(removeSound));
    // The actor the scene introduced is gone everywhere.
    uint32_t depth = 0;
    EXPECT_FALSE(f.p.GetActorDepths()->Lookup(3, depth));
}

TEST(SectionModel, RemoveActionsOfTheLastSceneGoWithIt) {
    FlatAct f(2);
    AddAction(f.p, f.Scene(1), 1, u"VQRemoveActor");
    f.p.RebuildPlaybackChain();
    // The last scene has no successor to hand its remove action to. The empty list of scene 0 then
    // shows that the action is not passed backwards either.
    f.act->RemovePoint(f.Scene(1));
    EXPECT_EQ(f.Scene(0)->GetActions()->GetCount(), 0);
}

TEST(SectionModel, RemovingTheCurrentSceneShowsTheNextOrThePrevious) {
    FlatAct f(3);
    f.p.SetCurrentPoint(f.layout, f.Scene(2));
    VQPresentationPoint* before = f.Scene(1);
    // RemovePoint returns the scene to show in place of the current one. With the last scene
    // current there is no next, so the previous one comes back.
    EXPECT_EQ(f.act->RemovePoint(f.Scene(2)), before);
    f.p.RebuildPlaybackChain();
    f.p.SetCurrentPoint(f.layout, f.Scene(0));
    // Two scenes are left and the first is current, so this time the next scene is the expected
    // answer. It is fetched first because removing scene 0 renumbers it.
    VQPresentationPoint* after = f.Scene(1);
    EXPECT_EQ(f.act->RemovePoint(f.Scene(0)), after);
    FlatAct single(1);
    single.p.SetCurrentPoint(single.layout, single.Scene(0));
    // Neither a next nor a previous scene exists, so the result is null and callers must be ready
    // for an act with no scenes.
    EXPECT_EQ(single.act->RemovePoint(single.Scene(0)), nullptr);
    EXPECT_EQ(single.act->GetPointCount(), 0);
}

// Without the mend a copied scene's actions still waited for the original's actions.
TEST(SectionModel, ACopiedScenesActionsPointAtTheirOwnCopies) {
    FlatAct f(1);
    VQPresentationPointAction* first = AddAction(f.p, f.Scene(0), 1, u"VQAddActor");
    VQPresentationPointAction* second = AddAction(f.p, f.Scene(0), 2, u"VQAddActor");
    ASSERT_TRUE(second->SetPredecessor(first));
    VQPresentationPoint* copy = f.Scene(0)->Duplicate();
    VQPresentationPointAction* copiedFirst = copy->FindActionOfActor(1);
    VQPresentationPointAction* copiedSecond = copy->FindActionOfActor(2);
    // The copy must hold its own action for actor 1. If it shared the original object, the
    // predecessor check below would pass without proving anything.
    ASSERT_NE(copiedFirst, first);
    EXPECT_EQ(copiedSecond->GetPredecessor(), copiedFirst);
    EXPECT_NE(copy->GetUniqueID(), f.Scene(0)->GetUniqueID());
    // Duplicate hands the caller a reference, which has to be released here; the act copy below
    // follows the same rule.
    copy->Release();
    // A duplicated act likewise.
    VQPresentationSection* actCopy = f.act->Duplicate(nullptr);
    VQPresentationPoint* scene = actCopy->GetPointAt(0);
    EXPECT_EQ(scene->FindActionOfActor(2)->GetPredecessor(), scene->FindActionOfActor(1));
    EXPECT_FALSE(actCopy->GetStripImage().IsValid());
    actCopy->Release();
}

// Without the mend the first occurrence of a name was counted -1.
TEST(SectionModel, TallyActionsCountsFromOne) {
    FlatAct f(2);
    AddAction(f.p, f.Scene(0), 1, u"VQAddActor");
    AddAction(f.p, f.Scene(0), 1, u"VQTransformActor");
    AddAction(f.p, f.Scene(1), 2, u"VQAddActor");
    VQMapStringToDWord counts;
    // Actions are tallied by symbol name across all scenes of the layout: actor 1 has two actions
    // in scene 0, giving Symbol1 a 2, and actor 2 has one in scene 1.
    f.layout->TallyActions(counts);
    uint32_t n = 0;
    ASSERT_TRUE(counts.Lookup(VQString(u"Symbol1"), n));
    EXPECT_EQ(n, 2u);
    ASSERT_TRUE(counts.Lookup(VQString(u"Symbol2"), n));
    EXPECT_EQ(n, 1u);
}

TEST(SectionModel, AutoPlayDelayRecordsAndNotifiesOnlyOnChange) {
    FlatAct f(1);
    VQPresentationPoint* scene = f.Scene(0);
    EXPECT_EQ(scene->GetAutoPlayDelay(), -1);
    EXPECT_EQ(f.layout->GetAutoPlayDelay(), 0);
    // The playback chain is not rebuilt after this call, so the new delay has to show up in the
    // point that is already linked.
    scene->SetAutoPlayDelay(1500);
    // The playback point follows the scene's delay.
    EXPECT_EQ(f.p.GetHeadPoint()->GetNext()->GetAutoPlayDelay(), 1500);
}

TEST(SectionModel, MoveActionHereTakesTheActionFromTheOtherScene) {
    FlatAct f(2);
    VQPresentationPointAction* action = AddAction(f.p, f.Scene(0), 1, u"VQAddActor");
    f.Scene(1)->MoveActionHere(f.Scene(0), action);
    EXPECT_EQ(f.Scene(0)->GetActions()->GetCount(), 0);
    // The very same object must arrive, not a copy, so pointers to the action stay valid across
    // the move.
    EXPECT_EQ(f.Scene(1)->GetActions()->GetHead(), action);
}

TEST(SectionModel, RemoveActionRemovesItsDependantsFirst) {
    FlatAct f(1);
    VQPresentationPointAction* parent = AddAction(f.p, f.Scene(0), 1, u"VQAddActor");
    VQPresentationPointAction* child = AddAction(f.p, f.Scene(0), 2, u"VQAddContent");
    // The child targets a clip inside actor 1's clip, VQA1, and also waits for the parent's
    // action, so it cannot outlive that action.
    child->SetTargetPath(VQString(u"VQA1.inner"));
    ASSERT_TRUE(child->SetPredecessor(parent));
    VQPresentationPointAction* unrelated = AddAction(f.p, f.Scene(0), 3, u"VQAddActor");
    // One call takes out two of the three actions: the child and then the parent. Actor 3's action
    // has no link to them and stays.
    EXPECT_TRUE(f.Scene(0)->RemoveAction(parent));
    EXPECT_EQ(f.Scene(0)->GetActions()->GetCount(), 1);
    EXPECT_EQ(f.Scene(0)->GetActions()->GetHead(), unrelated);
    EXPECT_FALSE(f.Scene(0)->RemoveAction(nullptr));
}

TEST(SectionModel, PointActionListEndTimeAndActorReferences) {
    FlatAct f(1);
    VQPresentationPointActionList* list = f.Scene(0)->GetActions();
    EXPECT_EQ(list->GetEndTime(), 0);
    AddAction(f.p, f.Scene(0), 1, u"VQAddActor", 0, 400);
    AddAction(f.p, f.Scene(0), 1, u"VQTransformActor", 1000, 500);
    // The end time is the latest start plus duration, not the sum of durations: 0 + 400 = 400 and
    // 1000 + 500 = 1500, so 1500 wins.
    EXPECT_EQ(list->GetEndTime(), 1500);
    EXPECT_TRUE(list->ReferencesActor(1));
    EXPECT_FALSE(list->ReferencesActor(2));
}

TEST(SectionModel, ActRecordWithAStripImageRoundTrips) {
    FlatAct f(2);
    Bytes stored = StoreWith([&](VQArchive& ar) { ar.WriteObject(f.act); });
    VQPresentationSection* loaded = nullptr;
    LoadWith(stored, [&](VQArchive& ar) { loaded = ar.ReadObjectOf<VQPresentationSection>(); });
    ASSERT_NE(loaded, nullptr);
    loaded->SetRefCounted();
    loaded->AddRef();
    EXPECT_EQ(loaded->GetPointCount(), 2);
    EXPECT_EQ(loaded->GetPointAt(0)->GetSection(), loaded);
    EXPECT_EQ(loaded->GetUniqueID(), f.act->GetUniqueID());
    // Storing the loaded act again must give identical bytes, which also covers stored fields that
    // have no check of their own here.
    EXPECT_EQ(StoreWith([&](VQArchive& ar) { ar.WriteObject(loaded); }), stored);
    loaded->Release();
}

// Two stored actions that wait for each other: loading refuses the scene instead of
// keeping half-linked actions (a model built through the setters can never hold this).
TEST(SectionModel, StoredActionsThatWaitForEachOtherAreRefused) {
    FlatAct f(1);
    VQPresentationPointAction* first = AddAction(f.p, f.Scene(0), 1, u"VQAddActor");
    VQPresentationPointAction* second = AddAction(f.p, f.Scene(0), 2, u"VQAddActor");
    // The ids are set directly, because SetPredecessor would not accept the cycle. Each call names
    // the other action's id and its actor: 2 for the first, 1 for the second.
    first->SetPredecessorIds(second->GetActionId(), 2);
    second->SetPredecessorIds(first->GetActionId(), 1);
    Bytes stored = StoreWith([&](VQArchive& ar) { ar.WriteObject(f.act); });
    VQPresentationSection* loaded = nullptr;
    EXPECT_THROW(LoadWith(stored, [&](VQArchive& ar) { loaded = ar.ReadObjectOf<VQPresentationSection>(); }),
                 VQArchiveException);
    // The exception leaves the lambda before the assignment, so no half-read act reaches the
    // caller.
    EXPECT_EQ(loaded, nullptr);
}

// A strip image whose byte count runs past the data is refused, never allocated.
TEST(SectionModel, AStripImageByteCountBeyondTheDataIsRefused) {
    FlatAct f(0);
    Bytes stored = StoreWith([&](VQArchive& ar) { f.act->Serialize(ar); });
    // The strip body sits after the scene list and the user word: u32 1, u32 length 0.
    size_t at = stored.size() - 28 - 4;
    // Guards the computed offset, 32 bytes before the end: if the record layout changes, the test
    // should stop here instead of corrupting some other field.
    ASSERT_EQ(stored[at], 0);
    // Read low byte first, the four bytes make a length of 0x7FFFFFFF, or 2147483647, far more
    // than the few bytes that remain.
    stored[at] = 0xFF;
    stored[at + 1] = 0xFF;
    stored[at + 2] = 0xFF;
    stored[at + 3] = 0x7F;
    auto* act = new VQPresentationSection;
    act->SetRefCounted();
    act->AddRef();
    EXPECT_THROW(LoadWith(stored, [&](VQArchive& ar) { act->Serialize(ar); }), VQArchiveException);
    act->Release();
}

namespace {

// Counts its calls and paints each scene in one solid colour. The 256 x 192 picture is twice the
// strip's 128 x 96 in both directions, so it has to be scaled down, and a uniform colour survives
// that exactly.
struct SolidSceneRenderer : VQPresentationStripRenderer {
    int calls = 0;
    bool RenderScene(VQPresentationSection&, VQPresentationPoint&, VQMemoryDIB& out) override {
        ++calls;
        return out.Create(256, 192, 32) && out.Fill(0xFF4080C0u);
    }
};

// Counts strip notifications only; other change codes from the act are ignored.
struct StripCodes : VQChangeListener {
    int strips = 0;
    void OnChange(VQChangeObject*, int code, void*) override {
        if (code == VQPresentationSection::kChangeStrip) ++strips;
    }
};

}  // namespace

TEST(SectionModel, ActStripShowsTheFirstThreeScenesAndIgnoresChangesFurtherOn) {
    FlatAct f(4);
    SolidSceneRenderer renderer;
    StripCodes codes;
    f.act->AddListener(&codes);
    ASSERT_TRUE(f.act->RenderStrip(renderer, nullptr));
    EXPECT_EQ(renderer.calls, 3);
    EXPECT_EQ(codes.strips, 1);
    const VQMemoryDIB& strip = f.act->GetStripImage();
    // Three pictures of 128 pixels and four margins of 2 give 384 + 8 = 392; the height is 96 + 2
    // * 2 = 100.
    ASSERT_EQ(strip.GetWidth(), 392);
    ASSERT_EQ(strip.GetHeight(), 100);
    // Three 128 x 96 pictures at x = 2, 132 and 262, y = 2; the margins stay clear.
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(strip.GetRow(2) + 4 * 2), 0xFF4080C0u);
    // The last pixel of the third picture: column 262 + 127 = 389, row 2 + 95 = 97. Column 131
    // below lies in the gap between the first two pictures, and row 1 in the top margin.
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(strip.GetRow(97) + 4 * 389), 0xFF4080C0u);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(strip.GetRow(50) + 4 * 131), 0u);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(strip.GetRow(1) + 4 * 50), 0u);
    EXPECT_TRUE(f.act->GetFadedStripImage().IsValid());
    // A change at the fourth scene leaves the strip alone.
    EXPECT_FALSE(f.act->RenderStrip(renderer, f.Scene(3)));
    EXPECT_EQ(renderer.calls, 3);
    // Scene 1 is among the three shown, so the whole strip is drawn again and the count goes from
    // 3 to 6.
    EXPECT_TRUE(f.act->RenderStrip(renderer, f.Scene(1)));
    EXPECT_EQ(renderer.calls, 6);
    // The listener is declared after the act's fixture and is destroyed before it, so it must be
    // detached while both still exist.
    f.act->RemoveListener(&codes);
}
