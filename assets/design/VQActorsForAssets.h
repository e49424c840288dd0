#pragma once
// Actors on a presentation renderer for an asset: the asset model sits above the
// presentation, so these take the renderer and hand it the asset's symbol name.

#include <cstdint>

class VQCAsset;
class VQPlayerMovieClip;
class VQPresentationRenderer;
class VQRenderActionObject;
struct VQPoint;

// CreateActorInstance of the asset's symbol; null for a null asset or renderer, or an
// asset without a symbol name.
VQPlayerMovieClip* VQCreateActorInstanceForAsset(VQPresentationRenderer* renderer, const VQCAsset* asset,
                                                 int32_t actorId, const VQPoint* point, VQRenderActionObject* init,
                                                 bool add, bool preview);
// CreateActorPreview of the asset's symbol with no init object and the preview flag set;
// null as above.
VQPlayerMovieClip* VQCreateActorPreviewForAsset(VQPresentationRenderer* renderer, const VQCAsset* asset,
                                                const VQPoint* point);
