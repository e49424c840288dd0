/*
 * Guards two actor calls from the asset model: each tests its inputs, then forwards to the
 * renderer with only the asset's symbol name, so a failed precondition gives null before the
 * renderer is touched.
 */
#include "assets/design/VQActorsForAssets.h"

#include "assets/core/VQCAsset.h"
#include "presentation/renderer/VQPresentationRenderer.h"

VQPlayerMovieClip* VQCreateActorInstanceForAsset(VQPresentationRenderer* renderer, const VQCAsset* asset,
                                                 int32_t actorId, const VQPoint* point, VQRenderActionObject* init,
                                                 bool add, bool preview) {
    // The pointer tests come first because the name is read through the asset.
    if (!renderer || !asset || asset->GetSymbolName().IsEmpty()) return nullptr;
    return renderer->CreateActorInstance(asset->GetSymbolName(), actorId, point, init, add, preview);
}

VQPlayerMovieClip* VQCreateActorPreviewForAsset(VQPresentationRenderer* renderer, const VQCAsset* asset,
                                                const VQPoint* point) {
    if (!renderer || !asset || asset->GetSymbolName().IsEmpty()) return nullptr;
    return renderer->CreateActorPreview(asset->GetSymbolName(), point, nullptr, true);
}
