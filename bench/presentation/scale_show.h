#pragma once
// The show the scale benchmarks measure, built through the presentation model: N scenes
// on the main line in acts of 20 ("Act 1", "Act 2" ... from a numbered act-name format),
// and at every act's fifth scene a branch into an act of two scenes. Every scene has ten
// actions on panels of the sample theme: four actors enter, the four that entered two
// scenes earlier leave, and two of those on the stage move; the stage holds about a dozen
// actors wherever the show is, as a real show does.

#include <cstdint>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"
#include "swf/timeline/VQRenderPlaceObject.h"

namespace scale_bench {

using Bytes = std::vector<uint8_t>;

inline void AddShowAction(VQPresentation& p, VQPresentationPoint* scene, int32_t actor, const char16_t* name,
                          int32_t start, int32_t duration) {
    p.AddActor(actor);
    VQRenderPlaceObject placement;
    placement.SetMatrix(VQRenderMatrix(65536, 0, 0, 65536, (40 + 60 * (actor % 12)) * 20, (40 + 45 * (actor % 11)) * 20));
    placement.SetPlaceFlags(placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasMatrix);
    placement.SetDepth(p.GetActorDepth(actor));
    auto* action = new VQPresentationPointAction(actor, int32_t(p.TakeNextID()), VQString(name), nullptr, &placement);
    action->SetRefCounted();
    action->AddRef();
    if (VQString(name) != VQString(u"VQAddActor")) action->SetTargetPath(VQString::Formatted(u"VQA%d", actor));
    action->SetSymbolName(VQString(u"PlainPanel"));
    action->SetStartTime(start);
    action->SetDuration(duration);
    action->GetVariables().SetMember(u"VQTransformDuration", VQRenderActionObject(double(duration) / 1000.0));
    scene->AddAction(action);
    action->Release();
}

// A reference-counted presentation holding the show.
struct ScaleShow {
    VQPresentation* p;

    explicit ScaleShow(int scenes) : p(new VQPresentation) {
        p->SetRefCounted();
        p->AddRef();
        VQUndoRecordingSuspender quiet;
        p->SetActNameFormat(VQString(u"Act %d"));
        VQPresentationSection* branchAct = p->AddNewSection();
        branchAct->AddNewPoint();
        branchAct->AddNewPoint();
        VQPresentationLayout* last = nullptr;
        int32_t actor = 1;
        for (int made = 0; made < scenes;) {
            VQPresentationSection* act = p->AddNewSection();
            for (int i = 0; i < 20 && made < scenes; ++i, ++made) {
                VQPresentationPoint* scene = act->AddNewPoint();
                for (int k = 0; k < 4; ++k) AddShowAction(*p, scene, actor + k, u"VQAddActor", 100 * k, 400);
                for (int k = 0; k < 4; ++k)
                    if (actor - 8 + k > 0) AddShowAction(*p, scene, actor - 8 + k, u"VQRemoveActor", 50 * k, 300);
                    else AddShowAction(*p, scene, actor + k, u"VQTransformActor", 50 * k, 300);
                for (int k = 0; k < 2; ++k)
                    AddShowAction(*p, scene, actor - 4 + k > 0 ? actor - 4 + k : actor + k, u"VQTransformActor", 500,
                                  250);
                actor += 4;
            }
            VQPresentationLayout* layout = nullptr;
            if (!last) {
                layout = p->CreateLayout(act, true);
                p->SetRootLayout(layout);
            } else {
                layout = last->AppendChildForSection(act);
            }
            if (act->GetPointCount() >= 5) layout->AddNewLayoutToContext(act->GetPointAt(4), branchAct);
            last = layout;
        }
        p->RebuildPlaybackChain();
    }
    ~ScaleShow() { p->Release(); }
    ScaleShow(const ScaleShow&) = delete;
    ScaleShow& operator=(const ScaleShow&) = delete;
};

inline VQPresentation* NewPresentation() {
    auto* p = new VQPresentation;
    p->SetRefCounted();
    p->AddRef();
    return p;
}

// The document form and the players' form of a presentation.
inline Bytes StoreDocument(VQPresentation& p) {
    VQMemoryFile file(4096);
    VQArchive archive(&file, VQArchive::store | VQArchive::noFlushOnDelete);
    p.Serialize(archive);
    archive.Close();
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

inline Bytes StorePlayback(VQPresentation& p) {
    VQMemoryFile file(4096);
    VQArchive archive(&file, VQArchive::store | VQArchive::noFlushOnDelete);
    p.SerializePlayback(archive, true, nullptr);
    archive.Close();
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

inline void ReadInto(VQPresentation& p, const Bytes& bytes, bool document) {
    VQMemoryFile file(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false);
    VQArchive archive(&file, VQArchive::load);
    if (document) p.Serialize(archive);
    else p.SerializePlayback(archive, true, nullptr);
}

}  // namespace scale_bench
