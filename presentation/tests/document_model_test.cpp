// The presentation's values, acts, actors and preview sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/change/VQChangeListener.h"
#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/state/VQPresentationState.h"
#include "presentation/tests/document_fixture.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

using namespace pres_test;

namespace {

struct CodeRecorder : VQChangeListener {
    std::vector<int> codes;
    void OnChange(VQChangeObject*, int code, void*) override { codes.push_back(code); }
};

std::vector<std::u16string> ActNames(VQPresentation& p) {
    std::vector<std::u16string> names;
    for (VQUndoObject* element : *p.GetSections())
        names.emplace_back(static_cast<VQPresentationSection*>(element)->GetName().c_str());
    return names;
}

}  // namespace

TEST(PresentationModel, PreviewSizesOfTheDefaultAspect) {
    PresentationHolder p;
    EXPECT_EQ(p->GetPreviewBaseSize(), VQPoint(256, 192));
    p->UpdatePreviewSize();
    EXPECT_EQ(p->GetPreviewSize(), VQPoint(76, 57));
    CodeRecorder recorder;
    p->AddListener(&recorder);
    p->UpdateActStripSize();
    EXPECT_EQ(p->GetActStripSize(), VQPoint(392, 100));
    EXPECT_EQ(recorder.codes, std::vector<int>{VQPresentation::kChangeActStripSize});
    p->UpdateActStripSize();
    EXPECT_EQ(recorder.codes.size(), 1u);
    p->RemoveListener(&recorder);
}

TEST(PresentationModel, PreviewBaseOfAPortraitAndOfDegenerateAspects) {
    struct Case {
        int32_t width, height, baseWidth, baseHeight;
    } cases[] = {
        {12000, 16000, 192, 256},
        {16000, 0, 256, 256},  // no proportions: a square base, no division by zero
        {0, 12000, 256, 256},
        {0, 0, 256, 256},
        {2000000, 20, 256, 1},  // a sliver still has one row
    };
    for (const Case& c : cases) {
        PresentationHolder p;
        VQPresentationAspect aspect;
        aspect.SetSizeTwips(c.width, c.height);
        p->SetAspect(aspect);
        EXPECT_EQ(p->GetPreviewBaseSize(), VQPoint(c.baseWidth, c.baseHeight)) << c.width << "x" << c.height;
        p->UpdateActStripSize();
    }
}

TEST(PresentationModel, AspectFitSizeKeepsProportionsAndSurvivesZeroSides) {
    VQPresentationAspect aspect;
    int32_t w = 800, h = 450;
    aspect.FitSize(w, h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 450);
    w = 640, h = 600;
    aspect.FitSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    w = 640, h = 0;
    aspect.FitSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 0);
    aspect.SetSizeTwips(0, 12000);
    w = 640, h = 480;
    aspect.FitSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST(PresentationModel, SetSizePixelsOfTheSameSizeSendsNothing) {
    VQPresentationAspect aspect;
    CodeRecorder recorder;
    aspect.AddListener(&recorder);
    aspect.SetSizePixels(800, 600);
    EXPECT_TRUE(recorder.codes.empty());
    aspect.SetSizePixels(640, 480);
    EXPECT_EQ(recorder.codes, std::vector<int>{VQPresentationAspect::kChangeSize});
    aspect.RemoveListener(&recorder);
}

TEST(PresentationModel, PreviewScaleIgnoresChangesBelowATenThousandth) {
    PresentationHolder p;
    p->UpdatePreviewSize();
    p->SetPreviewScale(0.30005);
    EXPECT_DOUBLE_EQ(p->GetPreviewScale(), 0.3);
    p->SetPreviewScale(0.5);
    EXPECT_EQ(p->GetPreviewSize(), VQPoint(128, 96));
}

// Without the mend a new act took the raw format text as its name and was dropped when
// that name existed already; then each new act of a format without a number got one more
// " - Copy" than the last.
TEST(PresentationModel, NewActsGetUniqueNumberedNamesAndAreAlwaysInserted) {
    PresentationHolder p;
    VQPresentationSection* a = p->AddNewSection();
    VQPresentationSection* b = p->AddNewSection();
    VQPresentationSection* c = p->AddNewSection();
    EXPECT_EQ(p->GetSections()->GetCount(), 3);
    EXPECT_EQ(a->GetName(), VQString(u"Default Act"));
    EXPECT_EQ(b->GetName(), VQString(u"Default Act 2"));
    EXPECT_EQ(c->GetName(), VQString(u"Default Act 3"));
    for (VQPresentationSection* act : {a, b, c}) EXPECT_TRUE(p->GetSections()->Find(act));

    p->SetActNameFormat(VQString(u"Act %d of %s 100%%"));
    VQPresentationSection* d = p->AddNewSection();
    EXPECT_EQ(d->GetName(), VQString(u"Act 4 of %s 100%"));
    EXPECT_EQ(d->GetPresentation(), p.p);
}

// A taken number (in any case) moves a new act on to the next free one.
TEST(PresentationModel, ANewActSkipsNumbersThatOtherActsHave) {
    struct Case {
        const char16_t* format;
        std::vector<const char16_t*> existing;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"Act %d", {u"Act 1", u"act 3"}, u"Act 4"},
        {u"Act %d", {u"X", u"Y"}, u"Act 3"},
        {u"Chapter", {u"chapter", u"Chapter 3"}, u"Chapter 4"},
        {u"", {u"Default Act 2"}, u"Default Act 3"},
        {u"", {u"DEFAULT ACT 2", u"default act 3"}, u"Default Act 4"},
    };
    for (const Case& c : cases) {
        PresentationHolder p;
        for (const char16_t* name : c.existing) p->AddNewSection()->SetName(name);
        p->SetActNameFormat(VQString(c.format));
        EXPECT_EQ(p->AddNewSection()->GetName(), VQString(c.expected)) << VQString(c.format).ToUtf8();
    }
}

// Without the mend the 400th act of a format without a number was named after 399
// " - Copy"s, each name found by scanning every act again (minutes for a long show).
TEST(PresentationModel, ManyNewActsKeepShortDistinctNames) {
    PresentationHolder p;
    p->SetActNameFormat(VQString(u"Scene group"));
    constexpr int kActs = 400;
    for (int i = 0; i < kActs; ++i) p->AddNewSection();
    ASSERT_EQ(p->GetSections()->GetCount(), kActs);
    for (VQUndoObject* element : *p->GetSections())
        EXPECT_LE(static_cast<VQPresentationSection*>(element)->GetName().GetLength(), 16);
    EXPECT_TRUE(p->GetSections()->FindByName(u"Scene group 400"));
}

TEST(PresentationModel, AddSectionAppendsCopyWhileTheNameIsTaken) {
    PresentationHolder p;
    p->AddNewSection()->SetName(u"Intro");
    auto* pasted = new VQPresentationSection(nullptr, u"intro");
    pasted->SetRefCounted();
    pasted->AddRef();
    p->AddSection(pasted);
    EXPECT_EQ(pasted->GetName(), VQString(u"intro - Copy"));
    EXPECT_EQ(p->GetSections()->GetCount(), 2);
    pasted->Release();
    // Pasted again: one " - Copy" more than the names taken.
    auto* again = new VQPresentationSection(nullptr, u"Intro");
    again->SetRefCounted();
    again->AddRef();
    p->AddSection(again);
    EXPECT_EQ(again->GetName(), VQString(u"Intro - Copy - Copy"));
    again->Release();
}

// Without the mend an act renamed onto another act's name left the list and was freed.
TEST(PresentationModel, RenamingAnActKeepsItInTheSortedList) {
    PresentationHolder p;
    VQPresentationSection* a = p->AddNewSection();
    a->SetName(u"Alpha");
    VQPresentationSection* m = p->AddNewSection();
    m->SetName(u"Middle");
    VQPresentationSection* z = p->AddNewSection();
    z->SetName(u"Zulu");
    EXPECT_EQ(ActNames(*p), (std::vector<std::u16string>{u"Alpha", u"Middle", u"Zulu"}));
    a->SetName(u"Omega");
    EXPECT_EQ(ActNames(*p), (std::vector<std::u16string>{u"Middle", u"Omega", u"Zulu"}));
    m->SetName(u"Zulu");
    EXPECT_EQ(p->GetSections()->GetCount(), 3);
    EXPECT_TRUE(p->GetSections()->Find(m));
    EXPECT_EQ(m->GetName(), VQString(u"Zulu"));
}

TEST(PresentationModel, RemoveSectionRefusesAnActALayoutPlaces) {
    Show show;
    EXPECT_EQ(show.p.RemoveSection(show.middle), show.middle);
    VQPresentationSection* spare = show.p.AddNewSection();
    EXPECT_EQ(show.p.RemoveSection(spare), nullptr);
    EXPECT_EQ(show.p.GetSections()->Find(spare), nullptr);
}

TEST(PresentationModel, DepthMoveFromFiveToAboveTwo) {
    Show show;
    PresentationHolder& h = show.holder;
    (void)h;
    VQPresentation& p = show.p;
    // Actors 1 to 4 hold depths 1 to 4 from the fixture; 5 is the fifth.
    p.AddActor(5);
    ASSERT_EQ(p.GetActorDepth(5), 5);
    CodeRecorder recorder;
    p.AddListener(&recorder);
    p.MoveActorDepth(5, 5);  // onto its own depth
    EXPECT_TRUE(recorder.codes.empty());
    p.MoveActorDepth(5, 2);
    EXPECT_EQ(p.GetActorDepth(5), 3);
    EXPECT_EQ(p.GetActorDepth(1), 1);
    EXPECT_EQ(p.GetActorDepth(2), 2);
    EXPECT_EQ(p.GetActorDepth(3), 4);
    EXPECT_EQ(p.GetActorDepth(4), 5);
    EXPECT_EQ(recorder.codes, std::vector<int>{VQPresentation::kChangeActorDepth});
    // Moving up takes the other actor's depth.
    p.MoveActorDepth(1, 4);
    EXPECT_EQ(p.GetActorDepth(1), 5);
    EXPECT_EQ(p.GetActorDepth(4), 4);
    p.RemoveListener(&recorder);
    // The actions took their actors' depths.
    VQPresentationPointAction* add1 = show.opening->GetPointAt(0)->FindActorActionByName(1, u"VQAddActor");
    EXPECT_EQ(add1->GetDepth(), 5);
}

TEST(PresentationModel, ToggleActorFlagsClearsAllMaskBitsWhenAnyIsSet) {
    PresentationHolder p;
    p->AddActor(9);
    p->ToggleActorFlags(9, 1);
    CodeRecorder recorder;
    p->AddListener(&recorder);
    p->ToggleActorFlags(9, 3);
    uint32_t flags = 99;
    p->GetActorFlags()->Lookup(9, flags);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(recorder.codes, (std::vector<int>{5018, 5015, 5016}));
    recorder.codes.clear();
    p->ToggleActorFlags(77, 1);  // no entry
    EXPECT_TRUE(recorder.codes.empty());
    EXPECT_FALSE(p->TestActorFlags(77, 1));
    p->RemoveListener(&recorder);
}

TEST(PresentationModel, SettingTheCurrentPointAgainRecordsAndSendsNothing) {
    Show show;
    VQUndoHistory history;
    history.Activate();
    CodeRecorder recorder;
    show.p.AddListener(&recorder);
    VQBeginUndoTransaction(u"same");
    show.p.SetCurrentPlaybackPoint(show.p.GetCurrentPlaybackPoint());
    VQEndUndoTransaction();
    EXPECT_TRUE(recorder.codes.empty());
    EXPECT_FALSE(VQUndoLastTransaction());
    // Within a layout 5000, across layouts 5009.
    VQPresentationPlaybackPoint* head = show.p.GetHeadPoint();
    show.p.SetCurrentPlaybackPoint(head->GetNext());
    show.p.SetCurrentPoint(show.child, show.child);
    EXPECT_EQ(recorder.codes, (std::vector<int>{VQPresentation::kChangeCurrentPoint, VQPresentation::kChangeCurrentLayout}));
    show.p.RemoveListener(&recorder);
    history.Deactivate();
}

// Without the mend the search walked the main line, so a point inside a branch found
// the main line's actions and not those on its own path.
TEST(PresentationModel, FindActorFirstActionFollowsThePathThroughTheBranches) {
    Show show;
    VQPresentation& p = show.p;
    // Actor 7 is added on the main line at O3 and, differently, inside the branch at B1.
    VQPresentationPointAction* mainAdd = AddAction(p, show.opening->GetPointAt(2), 7, u"VQAddActor");
    VQPresentationPointAction* branchAdd = AddAction(p, show.branch->GetPointAt(1), 7, u"VQAddActor");
    p.RebuildPlaybackChain();
    p.SetCurrentPoint(show.deepLayout, show.deep->GetPointAt(0));
    ASSERT_EQ(p.GetCurrentPointName(), VQString(u"D1"));
    EXPECT_EQ(p.FindActorFirstAction(7, false), nullptr);  // B2 lies after D's branch point
    p.SetCurrentPoint(show.branchLayout, show.branch->GetPointAt(1));
    EXPECT_EQ(p.FindActorFirstAction(7, false), branchAdd);
    p.SetCurrentPoint(show.child, show.middle->GetPointAt(1));
    EXPECT_EQ(p.FindActorFirstAction(7, false), mainAdd);
    EXPECT_EQ(p.FindActorFirstAction(7, true), nullptr);
    // The earliest point of the path comes first.
    EXPECT_EQ(p.FindActorAction(1, u"VQAddActor", false)->GetActionName(), VQString(u"VQAddActor"));
}

TEST(PresentationModel, FindActorTransformWalksBackToTheNearestTransformOrAdd) {
    Show show;
    VQPresentation& p = show.p;
    VQPresentationPlaybackPoint* where = nullptr;
    p.SetCurrentPoint(show.root, show.opening->GetPointAt(2));
    VQPresentationPointAction* found = p.FindActorTransform(1, &where);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetActionName(), VQString(u"VQTransformActor"));
    EXPECT_EQ(where->GetPoint(), show.opening->GetPointAt(1));
    p.SetCurrentPoint(show.root, show.opening->GetPointAt(0));
    EXPECT_EQ(p.FindActorTransform(1, &where)->GetActionName(), VQString(u"VQAddActor"));
}

TEST(PresentationModel, RemoveActorTakesItsActionsEverywhere) {
    Show show;
    EXPECT_TRUE(show.p.RemoveActor(1));
    EXPECT_EQ(show.opening->GetPointAt(0)->FindActionOfActor(1), nullptr);
    EXPECT_EQ(show.opening->GetPointAt(1)->FindActionOfActor(1), nullptr);
    EXPECT_EQ(show.middle->GetPointAt(0)->FindActionOfActor(1), nullptr);
    uint32_t depth = 0;
    EXPECT_FALSE(show.p.GetActorDepths()->Lookup(1, depth));
    PresentationHolder empty;
    EXPECT_FALSE(empty->RemoveActor(1));
}

TEST(PresentationModel, RemovePointShowsTheNextSceneAndRebuildsTheChain) {
    Show show;
    VQPresentation& p = show.p;
    p.SetCurrentPoint(show.root, show.opening->GetPointAt(1));
    VQPresentationPoint* o3 = show.opening->GetPointAt(2);
    EXPECT_EQ(p.RemovePoint(show.opening->GetPointAt(1)), o3);
    EXPECT_EQ(p.GetCurrentPoint(), o3);
    int count = 0;
    p.GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint*) { ++count; });
    EXPECT_EQ(count, 11);
    // The layout itself is not removed.
    p.SetCurrentPoint(show.root, show.root);
    EXPECT_EQ(p.RemovePoint(show.root), nullptr);
}

// Without the mend the chain was rebuilt behind the listeners' backs: the windows holding
// playback points never heard that the chain went and came again.
TEST(PresentationModel, RemovePointAnnouncesTheChainRebuild) {
    Show show;
    VQPresentation& p = show.p;
    p.SetCurrentPoint(show.root, show.opening->GetPointAt(1));
    CodeRecorder recorder;
    p.AddListener(&recorder);
    p.RemovePoint(show.opening->GetPointAt(1));
    p.RemoveListener(&recorder);
    auto at = [&](int code) { return std::find(recorder.codes.begin(), recorder.codes.end(), code); };
    ASSERT_NE(at(VQPresentation::kChangeChainRebuilding), recorder.codes.end());
    ASSERT_NE(at(VQPresentation::kChangeChainRebuilt), recorder.codes.end());
    EXPECT_LT(at(VQPresentation::kChangeChainRebuilding), at(VQPresentation::kChangeChainRebuilt));
}

// Without the mend a scene or an act that an undo brought back was no longer listened to:
// the act missed the scene's changes, the presentation the act's.
TEST(PresentationModel, ASceneOrActAnUndoBringsBackIsListenedToAgain) {
    VQUndoHistory history(100);
    history.Activate();
    {
        Show show;
        VQPresentation& p = show.p;
        VQPresentationSection* spare = p.AddNewSection();
        VQPresentationPoint* scene = show.opening->GetPointAt(1);
        p.SetCurrentPoint(show.root, show.opening->GetPointAt(0));
        VQBeginUndoTransaction(u"remove");
        p.RemovePoint(scene);
        ASSERT_EQ(p.RemoveSection(spare), nullptr);
        VQEndUndoTransaction();
        EXPECT_FALSE(scene->HasListener(show.opening));
        EXPECT_FALSE(spare->HasListener(&p));

        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_TRUE(scene->HasListener(show.opening));
        EXPECT_EQ(scene->GetSection(), show.opening);
        EXPECT_TRUE(spare->HasListener(&p));
        // The chain holds the scene again, without anyone rebuilding it.
        EXPECT_NE(p.GetHeadPoint()->FindByPointAndLayout(scene, show.root), nullptr);
        CodeRecorder actCodes;
        show.opening->AddListener(&actCodes);
        AddAction(p, scene, 5, u"VQAddActor");
        show.opening->RemoveListener(&actCodes);
        EXPECT_NE(std::find(actCodes.codes.begin(), actCodes.codes.end(), VQPresentationSection::kChangePointChanged),
                  actCodes.codes.end());
    }
    history.Deactivate();
}

// Without the mend the presentation had no way to find the data of an actor's action in
// the act shown.
TEST(PresentationModel, FindActionDataInCurrentLayoutLooksInTheCurrentAct) {
    Show show;
    VQPresentation& p = show.p;
    VQPresentationPointAction* action = nullptr;
    VQPresentationLayout* holder = nullptr;
    p.SetCurrentPoint(show.root, show.opening->GetPointAt(2));
    VQActionData* data = p.FindActionDataInCurrentLayout(1, u"mTransform", &action, u"VQTransformActor", &holder);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(action, show.opening->GetPointAt(1)->FindActorActionByName(1, u"VQTransformActor"));
    EXPECT_EQ(holder, show.root);
    EXPECT_EQ(data, action->FindActionData(u"mTransform"));
    // The first action of the actor with such data when no action name is given: the
    // oldest scene first.
    VQActionData* first = p.FindActionDataInCurrentLayout(1, u"mTransform", &action);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetActionName(), VQString(u"VQAddActor"));
    EXPECT_EQ(first, action->FindActionData(u"mTransform"));
    // Another act shown: not found there.
    p.SetCurrentPoint(show.branchLayout, show.branch->GetPointAt(0));
    EXPECT_EQ(p.FindActionDataInCurrentLayout(1, u"mTransform", &action, nullptr, &holder), nullptr);
    EXPECT_EQ(action, nullptr);
    EXPECT_EQ(holder, nullptr);
    // No current point: nothing.
    PresentationHolder empty;
    EXPECT_EQ(empty->FindActionDataInCurrentLayout(1, u"mTransform"), nullptr);
}

TEST(PresentationModel, MarkingTheUsedDefinitionsTakesPlacedNestedAndUnplacedActs) {
    Show show;
    // An act no layout places still keeps what it uses.
    VQPresentationSection* spare = show.p.AddNewSection();
    AddAction(show.p, spare->AddNewPoint(), 9, u"VQAddActor");
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    struct Symbol {
        int32_t id;
        const char16_t* name;
        bool used;
    } symbols[] = {{1, u"Symbol1", true}, {3, u"Symbol3", true}, {9, u"Symbol9", true}, {5, u"Symbol5", false}};
    for (const Symbol& symbol : symbols) {
        auto* font = new VQRenderFontDef(symbol.id, dictionary);
        font->SetRefCounted();
        dictionary->SetDefinition(symbol.id, font);
        dictionary->SetExportName(symbol.name, symbol.id);
    }
    show.p.MarkAllReferencedDefinitions(dictionary);
    for (const Symbol& symbol : symbols)
        EXPECT_EQ(dictionary->GetDefinition(symbol.id)->IsMarked(), symbol.used) << VQString(symbol.name).ToUtf8();
    dictionary->Release();
}
