#pragma once
// Presentations built in code for the model tests, and byte helpers for both stored
// forms.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/layout/VQPresentationLayoutContext.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"

namespace pres_test {

using Bytes = std::vector<uint8_t>;

inline Bytes StoreWith(const std::function<void(VQArchive&)>& write) {
    VQMemoryFile file(4096);
    {
        VQArchive archive(&file, VQArchive::store);
        write(archive);
        archive.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

inline void LoadWith(const Bytes& bytes, const std::function<void(VQArchive&)>& read) {
    Bytes copy(bytes);
    VQMemoryFile file(copy.empty() ? nullptr : copy.data(), uint32_t(copy.size()), false, 0);
    VQArchive archive(&file, VQArchive::load);
    read(archive);
}

inline Bytes SaveDocument(VQPresentation& p) {
    return StoreWith([&](VQArchive& ar) { p.Serialize(ar); });
}
inline Bytes SavePlayback(VQPresentation& p, bool head = true) {
    return StoreWith([&](VQArchive& ar) { p.SerializePlayback(ar, head, nullptr); });
}
inline void LoadDocument(VQPresentation& p, const Bytes& bytes) {
    LoadWith(bytes, [&](VQArchive& ar) { p.Serialize(ar); });
}
inline void LoadPlayback(VQPresentation& p, const Bytes& bytes) {
    LoadWith(bytes, [&](VQArchive& ar) { p.SerializePlayback(ar, true, nullptr); });
}

// A reference-counted presentation that tests own through this holder.
struct PresentationHolder {
    VQPresentation* p;
    PresentationHolder() : p(new VQPresentation) {
        p->SetRefCounted();
        p->AddRef();
    }
    ~PresentationHolder() { p->Release(); }
    PresentationHolder(const PresentationHolder&) = delete;
    PresentationHolder& operator=(const PresentationHolder&) = delete;
    VQPresentation* operator->() const { return p; }
    VQPresentation& operator*() const { return *p; }
};

// A new action of the actor at the head of the scene (the newest). The actor is entered
// in the presentation's maps when it is new.
// With an action id of -1 the presentation hands out the next id.
inline VQPresentationPointAction* AddAction(VQPresentation& p, VQPresentationPoint* scene, int32_t actor,
                                           const char16_t* name, int32_t start = 0, int32_t duration = 500,
                                           int32_t actionId = -1) {
    p.AddActor(actor);
    if (actionId == -1) actionId = int32_t(p.TakeNextID());
    auto* action = new VQPresentationPointAction(actor, actionId, VQString(name), nullptr, nullptr);
    action->SetRefCounted();
    action->AddRef();
    VQString path;
    bool sound = VQString(name).Find(u"Sound") >= 0;
    path.Format(sound ? u"VQSA%d" : u"VQA%d", actor);
    action->SetTargetPath(path);
    VQString symbol;
    symbol.Format(u"Symbol%d", actor);
    action->SetSymbolName(symbol);
    action->SetDepth(p.GetActorDepth(actor));
    action->SetStartTime(start);
    action->SetDuration(duration);
    scene->AddAction(action);
    action->Release();
    return action;
}

// Gives the action one data object of each kind.
inline void AddEveryData(VQPresentationPointAction* action) {
    VQActionData* kinds[] = {new VQActionGeneralData, new VQActionSoundData, new VQActionTextFieldData,
                             new VQActionTransformData};
    const char16_t* names[] = {u"mGeneral", u"mSound", u"mText", u"mTransform"};
    for (int i = 0; i < 4; ++i) {
        kinds[i]->SetName(names[i]);
        kinds[i]->SetContentName(names[i]);
        action->AddActionData(kinds[i]);
    }
}

// One act of a number of scenes placed by the root layout, its chain built.
struct FlatAct {
    PresentationHolder holder;
    VQPresentation& p = *holder;
    VQPresentationSection* act;
    VQPresentationLayout* layout;
    explicit FlatAct(int scenes) {
        act = p.AddNewSection();
        for (int i = 0; i < scenes; ++i) act->AddNewPoint();
        layout = p.CreateLayout(act, true);
        p.SetRootLayout(layout);
        p.RebuildPlaybackChain();
    }
    VQPresentationPoint* Scene(int i) { return act->GetPointAt(i); }
};

// The show the tests share:
//   act "Opening" (3 scenes) placed by the root layout R;
//   act "Middle" (2 scenes) as R's child C;
//   act "Branch" (2 scenes) nested at R's scene 1 as B, with act "Deep" (1 scene)
//   nested at B's point 0 as D.
// Actors: 1 enters at Opening 1, moves at Opening 2, leaves at Middle 1; sound 2 starts
// at Opening 1 and stops at Opening 3; actor 3 enters at Branch 1 and leaves at Deep 1.
struct Show {
    PresentationHolder holder;
    VQPresentation& p = *holder;
    VQPresentationSection* opening = nullptr;
    VQPresentationSection* middle = nullptr;
    VQPresentationSection* branch = nullptr;
    VQPresentationSection* deep = nullptr;
    VQPresentationLayout* root = nullptr;
    VQPresentationLayout* child = nullptr;
    VQPresentationLayout* branchLayout = nullptr;
    VQPresentationLayout* deepLayout = nullptr;

    explicit Show(bool withData = true) {
        p.SetName(u"Show");
        p.SetActNameFormat(VQString(u"Act %d"));
        p.UpdatePreviewSize();
        opening = p.AddNewSection();
        opening->SetName(u"Opening");
        for (int i = 0; i < 3; ++i) opening->AddNewPoint()->SetName(i == 0 ? u"O1" : i == 1 ? u"O2" : u"O3");
        middle = p.AddNewSection();
        middle->SetName(u"Middle");
        middle->AddNewPoint()->SetName(u"M1");
        middle->AddNewPoint()->SetName(u"M2");
        branch = p.AddNewSection();
        branch->SetName(u"Branch");
        branch->AddNewPoint()->SetName(u"B1");
        branch->AddNewPoint()->SetName(u"B2");
        deep = p.AddNewSection();
        deep->SetName(u"Deep");
        deep->AddNewPoint()->SetName(u"D1");

        root = p.CreateLayout(opening, true);
        p.SetRootLayout(root);
        child = root->AppendChildForSection(middle);
        branchLayout = root->AddNewLayoutToContext(opening->GetPointAt(0), branch);
        deepLayout = branchLayout->AddNewLayoutToContext(branchLayout, deep);

        VQPresentationPointAction* add1 = AddAction(p, opening->GetPointAt(0), 1, u"VQAddActor", 0, 500);
        AddAction(p, opening->GetPointAt(0), 2, u"VQAddSound", 0, 0);
        VQPresentationPointAction* move1 = AddAction(p, opening->GetPointAt(1), 1, u"VQTransformActor", 100, 900);
        AddAction(p, opening->GetPointAt(2), 2, u"VQRemoveSound", 0, 0);
        AddAction(p, middle->GetPointAt(0), 1, u"VQRemoveActor", 0, 300);
        AddAction(p, branch->GetPointAt(0), 3, u"VQAddActor", 250, 1000);
        AddAction(p, deep->GetPointAt(0), 3, u"VQRemoveActor", 0, 200);
        // A predecessor link within a scene.
        VQPresentationPointAction* follow = AddAction(p, opening->GetPointAt(0), 4, u"VQAddActor", 0, 100);
        follow->SetPredecessor(add1);
        if (withData) {
            AddEveryData(add1);
            AddEveryData(move1);
        }
        p.RebuildPlaybackChain();
    }
};

}  // namespace pres_test
