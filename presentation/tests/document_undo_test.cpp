// Long random edit sequences undone and redone: the stored bytes come back exactly.

#include <gtest/gtest.h>

#include <random>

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

void RunEdits(uint32_t seed, int steps) {
    VQUndoHistory history(100000);
    history.Activate();
    Show show(false);
    VQPresentation& p = show.p;
    for (int actor = 1; actor <= 6; ++actor) p.AddActor(actor);
    int32_t nextActionId = 10000;
    std::mt19937 random(seed);
    auto pick = [&](const auto& items) { return items[random() % items.size()]; };
    Bytes start = SaveDocument(p);

    int done = 0;
    for (int step = 0; step < steps; ++step) {
        VQBeginUndoTransaction(u"edit");
        std::vector<VQPresentationPoint*> scenes = AllScenes(p);
        unsigned kind = random() % 13;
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
                pick(AllActs(p))->AddNewPoint();
                break;
            case 5: {
                static const char16_t* names[] = {u"VQAddActor", u"VQTransformActor", u"VQRemoveActor",
                                                  u"VQAddSound"};
                AddAction(p, pick(scenes), int32_t(1 + random() % 6), names[random() % 4], int32_t(random() % 2000),
                          int32_t(random() % 2000), nextActionId++);
                break;
            }
            case 6: {
                VQPresentationPoint* scene = pick(scenes);
                if (scene->GetActions()->GetCount() > 0)
                    scene->RemoveAction(scene->GetActions()->GetActionAt(scene->GetActions()->GetHeadPosition()));
                break;
            }
            case 7:
                p.ToggleActorFlags(int32_t(1 + random() % 6), 1u << (random() % 3));
                break;
            case 8: {
                std::vector<VQPresentationPlaybackPoint*> points = AllPlaybackPoints(p);
                p.SetCurrentPlaybackPoint(pick(points));
                break;
            }
            case 9: {
                VQPresentationPoint* scene = pick(scenes);
                if (VQPresentationPointAction* action = scene->GetActions()->IsEmpty()
                                                            ? nullptr
                                                            : scene->GetActions()->GetActionAt(
                                                                  scene->GetActions()->GetTailPosition())) {
                    action->SetDuration(int32_t(random() % 3000));
                    action->SetStartTime(int32_t(random() % 3000));
                }
                break;
            }
            case 10:
                if (p.GetCurrentPlaybackPoint()) p.MoveActorDepth(int32_t(1 + random() % 6), int32_t(1 + random() % 6));
                break;
            case 11: {
                // A new branch at a placed point.
                std::vector<VQPresentationPlaybackPoint*> points = AllPlaybackPoints(p);
                VQPresentationPlaybackPoint* at = pick(points);
                if (at->GetLayout() && points.size() < 30) at->GetLayout()->AddNewLayoutToContext(at->GetPoint(), pick(AllActs(p)));
                break;
            }
            case 12: {
                std::vector<VQPresentationPlaybackPoint*> points = AllPlaybackPoints(p);
                VQPresentationPlaybackPoint* at = pick(points);
                if (at->GetLayout())
                    if (VQPresentationLayoutContext* context = at->GetLayout()->FindContext(at->GetPoint()))
                        context->ToggleFlag();
                break;
            }
        }
        VQEndUndoTransaction();
        p.RebuildPlaybackChain();
        ++done;
    }
    Bytes end = SaveDocument(p);

    while (VQUndoLastTransaction()) p.RebuildPlaybackChain();
    EXPECT_EQ(SaveDocument(p), start) << "seed " << seed;
    while (VQRedoLastTransaction()) p.RebuildPlaybackChain();
    EXPECT_EQ(SaveDocument(p), end) << "seed " << seed;
    history.Deactivate();
}

}  // namespace

TEST(PresentationUndo, RandomEditSequencesUndoToTheStartAndRedoToTheEnd) {
    for (uint32_t seed : {1u, 2u}) RunEdits(seed, 120);
}
