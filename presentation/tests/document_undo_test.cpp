// Long random edit sequences undone and redone: the stored document comes back, and
// after every undo and redo the model's own playback chain is the one a fresh load of the
// same document builds (the test never rebuilds it after a replay).

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/tests/document_fixture.h"

using namespace pres_test;

namespace {

// Every scene of every act.
std::vector<VQPresentationPoint*> AllScenes(VQPresentation& p) {
    std::vector<VQPresentationPoint*> scenes;
    for (VQUndoObject* element : *p.GetSections()) {
        auto* act = static_cast<VQPresentationSection*>(element);
        for (int i = 0; i < act->GetPointCount(); ++i) scenes.push_back(act->GetPointAt(i));
    }
    return scenes;
}

std::vector<VQPresentationPlaybackPoint*> AllPlaybackPoints(VQPresentation& p) {
    std::vector<VQPresentationPlaybackPoint*> points;
    if (p.GetHeadPoint()) p.GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint* pp) { points.push_back(pp); });
    return points;
}

std::vector<VQPresentationSection*> AllActs(VQPresentation& p) {
    std::vector<VQPresentationSection*> acts;
    for (VQUndoObject* element : *p.GetSections()) acts.push_back(static_cast<VQPresentationSection*>(element));
    return acts;
}

// The layouts hung in a context somewhere (those that can be removed and moved).
std::vector<VQPresentationLayout*> NestedLayouts(VQPresentation& p) {
    std::vector<VQPresentationLayout*> nested;
    for (VQPresentationPlaybackPoint* pp : AllPlaybackPoints(p)) {
        VQPresentationLayout* layout = pp->GetLayout();
        if (!layout || pp->GetPoint() != layout) continue;
        VQPresentationLayout* parent = layout->GetParentLayout();
        if (parent && parent->GetChildLayout() != layout) nested.push_back(layout);
    }
    return nested;
}

std::vector<VQPresentationPointAction*> AllActions(VQPresentation& p) {
    std::vector<VQPresentationPointAction*> actions;
    for (VQPresentationPoint* scene : AllScenes(p))
        for (VQUndoObject* element : *scene->GetActions())
            actions.push_back(static_cast<VQPresentationPointAction*>(element));
    return actions;
}

// The document with what an undo gives back in another form put in one form: the actor
// maps in key order (an entry an undo puts back joins its map at another place of the
// stored order), the actions' depths taken from the map, and the counters, which hand out
// fresh depths and ids after an undo too.
Bytes CanonicalDocument(VQPresentation& p) {
    PresentationHolder copy;
    LoadDocument(*copy, SaveDocument(p));
    VQUndoRecordingSuspender quiet;
    for (VQUndoMapDWORDToDWORD* map : {copy->GetActorDepths(), copy->GetActorFlags()}) {
        std::vector<std::pair<uint32_t, uint32_t>> entries;
        uint32_t key = 0, value = 0;
        for (VQPosition pos = map->GetStartPosition(); pos;) {
            map->GetNextAssoc(pos, key, value);
            entries.emplace_back(key, value);
        }
        std::sort(entries.begin(), entries.end());
        map->RemoveAll();
        for (const auto& [k, v] : entries) map->SetAt(k, v);
    }
    // An action's depth follows its actor's depth in the map; an undo takes it from the
    // map again, also for actions whose act no layout placed when the map changed.
    for (VQPresentationSection* act : AllActs(*copy))
        for (int i = 0; i < act->GetPointCount(); ++i) act->GetPointAt(i)->ApplyActorDepths(*copy->GetActorDepths());
    for (VQUndoObject* layout : *copy->GetLayouts())
        static_cast<VQPresentationLayout*>(layout)->ApplyActorDepths(*copy->GetActorDepths());
    copy->SetNextDepth(0);
    copy->SetNextID(0);
    return SaveDocument(*copy);
}

// The chain the presentation holds, in the players' form, against the chain a fresh load
// of its document builds.
void ExpectTheChainOfAFreshLoad(VQPresentation& p, const char* when, int step) {
    PresentationHolder fresh;
    LoadDocument(*fresh, SaveDocument(p));
    EXPECT_EQ(SavePlayback(p), SavePlayback(*fresh)) << when << " step " << step;
    const VQPresentationPlaybackPoint* mine = p.GetCurrentPlaybackPoint();
    const VQPresentationPlaybackPoint* theirs = fresh->GetCurrentPlaybackPoint();
    ASSERT_EQ(mine == nullptr, theirs == nullptr) << when << " step " << step;
    if (mine) {
        EXPECT_EQ(mine->GetId(), theirs->GetId()) << when << " step " << step;
    }
}

void RunEdits(uint32_t seed, int steps) {
    VQUndoHistory history(100000);
    history.Activate();
    Show show(false);
    VQPresentation& p = show.p;
    for (int actor = 1; actor <= 6; ++actor) p.AddActor(actor);
    int32_t nextActionId = 10000;
    std::mt19937 random(seed);
    auto pick = [&](const auto& items) { return items[random() % items.size()]; };
    Bytes start = CanonicalDocument(p);

    for (int step = 0; step < steps; ++step) {
        VQBeginUndoTransaction(u"edit");
        std::vector<VQPresentationPoint*> scenes = AllScenes(p);
        std::vector<VQPresentationPlaybackPoint*> points = AllPlaybackPoints(p);
        unsigned kind = random() % 20;
        switch (kind) {
            case 0:
                p.SetBackgroundColor(random());
                break;
            case 1: {
                VQPresentationAspect aspect;
                aspect.SetSizeTwips(int32_t(1000 + random() % 30000), int32_t(1000 + random() % 30000));
                p.SetAspect(aspect);
                break;
            }
            case 2:
                pick(scenes)->SetAutoPlayDelay(int32_t(random() % 5000) - 1);
                break;
            case 3: {
                VQString name;
                name.Format(u"N%u", unsigned(random() % 1000));
                if (random() % 2) pick(scenes)->SetName(name.c_str());
                else pick(AllActs(p))->SetName(name.c_str());
                break;
            }
            case 4:
                if (random() % 2) pick(AllActs(p))->AddNewPoint();
                else p.AddNewSection()->AddNewPoint();  // an act no layout places
                break;
            case 5: {
                static const char16_t* names[] = {u"VQAddActor", u"VQTransformActor", u"VQRemoveActor",
                                                  u"VQAddSound"};
                VQPresentationPoint* scene = pick(scenes);
                VQPresentationPointAction* added =
                    AddAction(p, scene, int32_t(1 + random() % 6), names[random() % 4], int32_t(random() % 2000),
                              int32_t(random() % 2000), nextActionId++);
                // Now and then it waits for an older action of its scene.
                if (scene->GetActions()->GetCount() > 1 && random() % 2)
                    added->SetPredecessor(scene->GetActions()->GetActionAt(scene->GetActions()->GetTailPosition()));
                break;
            }
            case 6: {
                std::vector<VQPresentationPointAction*> actions = AllActions(p);
                if (actions.empty()) break;
                VQPresentationPointAction* action = pick(actions);
                for (VQPresentationPoint* scene : scenes)
                    if (scene->GetActions()->Find(action)) scene->RemoveAction(action);
                break;
            }
            case 7:
                p.ToggleActorFlags(int32_t(1 + random() % 6), 1u << (random() % 3));
                break;
            case 8:
                p.SetCurrentPlaybackPoint(pick(points));
                break;
            case 9: {
                std::vector<VQPresentationPointAction*> actions = AllActions(p);
                if (actions.empty()) break;
                VQPresentationPointAction* action = pick(actions);
                action->SetDuration(int32_t(random() % 3000));
                action->SetStartTime(int32_t(random() % 3000));
                break;
            }
            case 10:
                if (p.GetCurrentPlaybackPoint()) p.MoveActorDepth(int32_t(1 + random() % 6), int32_t(1 + random() % 6));
                break;
            case 11: {
                // A new branch at a placed point.
                VQPresentationPlaybackPoint* at = pick(points);
                if (at->GetLayout() && points.size() < 30) at->GetLayout()->AddNewLayoutToContext(at->GetPoint(), pick(AllActs(p)));
                break;
            }
            case 12: {
                VQPresentationPlaybackPoint* at = pick(points);
                if (at->GetLayout())
                    if (VQPresentationLayoutContext* context = at->GetLayout()->FindContext(at->GetPoint()))
                        context->ToggleFlag();
                break;
            }
            case 13: {
                // A scene of the current act removed (the model rebuilds the chain).
                p.SetCurrentPlaybackPoint(pick(points));
                VQPresentationLayout* layout = p.GetCurrentLayout();
                VQPresentationSection* act = layout ? layout->GetSection() : nullptr;
                if (act && act->GetPointCount() > 1) p.RemovePoint(act->GetPointAt(int(random() % act->GetPointCount())));
                break;
            }
            case 14: {
                // A scene moved to another place of its act (as a new placement: the
                // authoring program first shows a point that stays).
                p.SetCurrentPlaybackPoint(p.GetHeadPoint());
                VQPresentationSection* act = pick(AllActs(p));
                if (act->GetPointCount() < 2) break;
                VQPresentationPoint* scene = act->GetPointAt(int(random() % act->GetPointCount()));
                scene->AddRef();
                act->GetPoints()->RemoveAt(act->GetPoints()->Find(scene));
                act->InsertPointAfter(act->GetPointAt(int(random() % act->GetPointCount())), scene);
                scene->Release();
                break;
            }
            case 15: {
                // An act no layout places removed (one that is placed is refused).
                std::vector<VQPresentationSection*> acts = AllActs(p);
                p.RemoveSection(pick(acts));
                break;
            }
            case 16: {
                std::vector<VQPresentationLayout*> nested = NestedLayouts(p);
                p.SetCurrentPlaybackPoint(p.GetHeadPoint());
                if (!nested.empty()) p.RemoveLayout(pick(nested));
                break;
            }
            case 17: {
                // A branch moved before another branch, or into the main line.
                std::vector<VQPresentationLayout*> nested = NestedLayouts(p);
                if (nested.size() < 2) break;
                VQPresentationLayout* moving = pick(nested);
                VQPresentationLayout* target = pick(nested);
                if (random() % 2) target->InsertLayoutBefore(moving);
                else if (moving != target && !target->HasAncestor(moving)) target->SetChildLayout(moving);
                break;
            }
            case 18: {
                // An action moved to another scene.
                std::vector<VQPresentationPointAction*> actions = AllActions(p);
                if (actions.empty()) break;
                VQPresentationPointAction* action = pick(actions);
                VQPresentationPoint* from = nullptr;
                for (VQPresentationPoint* scene : scenes)
                    if (scene->GetActions()->Find(action)) from = scene;
                pick(scenes)->MoveActionHere(from, action);
                break;
            }
            case 19: {
                // The easing of a transform.
                std::vector<VQPresentationPointAction*> actions = AllActions(p);
                if (actions.empty()) break;
                VQPresentationPointAction* action = pick(actions);
                auto* transform = VQDynamicCast<VQActionTransformData>(action->FindActionData(u"mMove"));
                if (!transform) {
                    transform = new VQActionTransformData;
                    transform->SetContentName(u"mMove");
                    action->AddActionData(transform);
                    break;
                }
                static const char16_t* eases[] = {u"In", u"Out", u"InOut"};
                static const char16_t* equations[] = {u"Linear", u"Quad", u"Elastic", u"Back"};
                transform->SetEase(eases[random() % 3]);
                transform->SetEquation(equations[random() % 4]);
                transform->SetParameterA(double(random() % 100) / 10);
                transform->SetParameterB(double(random() % 100) / 10);
                break;
            }
        }
        VQEndUndoTransaction();
        // The authoring program rebuilds the chain after its edits; undo and redo leave
        // that to the model.
        p.RebuildPlaybackChain();
    }
    Bytes end = CanonicalDocument(p);

    int step = 0;
    while (VQUndoLastTransaction()) ExpectTheChainOfAFreshLoad(p, "undo", ++step);
    EXPECT_EQ(CanonicalDocument(p), start) << "seed " << seed;
    step = 0;
    while (VQRedoLastTransaction()) ExpectTheChainOfAFreshLoad(p, "redo", ++step);
    EXPECT_EQ(CanonicalDocument(p), end) << "seed " << seed;
    history.Deactivate();
}

}  // namespace

// Without the mends a restored scene or act was no longer listened to, an undone
// structural edit left the chain stale (or pointing at scenes that had gone), and an
// undone action removal left the actions that waited for it pointing at freed memory.
TEST(PresentationUndo, RandomEditSequencesUndoToTheStartAndRedoToTheEnd) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) RunEdits(seed, 200);
}
