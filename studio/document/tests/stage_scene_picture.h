#pragma once
// The document's own stage at a scene, for comparing what a published presentation shows
// with what its author saw: the stage rebuilt at the scene as the stage editor rebuilds it
// (the scene's actions and those before it done), drawn by the document's renderer at the
// size given. The editor's overlays are not in it: the stage window draws them over this
// picture.

#include <cstdint>
#include <vector>

#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQRenderDisplayList.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "swf/core/VQRenderDefinition.h"

namespace stage_picture {

struct ScenePicture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 24-bit rows, as the players' view gives its pixels
    // Where the stage shows its sound actors (view pixels, grown by two): the theme shows
    // their speakers while a show is edited, never while it plays.
    std::vector<VQRect> soundActors;
    bool LeftOut(int32_t x, int32_t y) const {
        for (const VQRect& r : soundActors)
            if (r.PtInRect(VQPoint(x, y))) return true;
        return false;
    }
};

// The stage of the document at the scene (a point of its presentation's chain), the
// stage fitted into width x height pixels; with its sound actors' speakers, or without
// them as a show leaves them out.
inline ScenePicture DrawStageScene(VQAppThemeDoc& doc, VQPresentationPlaybackPoint* scene, int32_t width,
                                   int32_t height, bool withSpeakers = true) {
    ScenePicture picture;
    VQCPresentation* presentation = doc.GetPresentation();
    VQPresentationRenderer* renderer = doc.GetRenderer();
    if (!presentation || !renderer || width <= 0 || height <= 0) return picture;
    renderer->SetViewRect(VQRect(0, 0, width, height), false);
    presentation->SetCurrentPlaybackPoint(scene);
    presentation->RefreshStage(renderer, true, false);
    renderer->RenderAll();
    std::vector<VQPlayerDisplayObject*> speakers;
    VQRenderActionMovieClipEx* clip = renderer->GetPresentationClip();
    for (auto* e = clip ? clip->GetChildren().GetHead() : nullptr; e; e = e->next) {
        VQRenderDefinition* symbol = e->instance->GetDefinition();
        if (!symbol || symbol->GetLinkageName() != VQString(VQPublishDictionary::kSoundActorName)) continue;
        e->instance->EnsureBounds();
        VQRect shown = renderer->StageRectToView(e->instance->GetGlobalRect());
        shown.Normalize();
        shown.Inflate(2, 2);
        picture.soundActors.push_back(shown);
        speakers.push_back(e->instance);
    }
    if (!withSpeakers) {
        for (VQPlayerDisplayObject* speaker : speakers) speaker->SetProperty(7, VQRenderActionObject(false));
        renderer->RenderAll();
    }
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(size_t(width) * size_t(height) * 3);
    VQCopyViewPixels(&renderer->GetMainRasterizer(), VQRect(0, 0, width, height), picture.rgb.data(),
                     size_t(width) * 3);
    if (!withSpeakers) {
        for (VQPlayerDisplayObject* speaker : speakers) speaker->SetProperty(7, VQRenderActionObject(true));
        renderer->RenderAll();
    }
    return picture;
}

}  // namespace stage_picture
