#pragma once
// VQPresentationMovieClip: the presentation clip, the instance "mPresentationMovieClip"
// of the root movie in which the show's actors live. An extended clip like every other
// sprite instance of a presentation; its own kind lets the renderer and the natives tell
// it from a theme's other clips of that name.

#include "presentation/natives/VQRenderActionMovieClipEx.h"

class VQPresentationMovieClip : public VQRenderActionMovieClipEx {
public:
    // The presentation clip for a sprite placement (the renderer's clip factory).
    static VQPresentationMovieClip* Create(VQRenderer* player, VQRenderActionButton* parent,
                                           const VQRenderPlaceObject& placement, VQRenderDictionary* dictionary);
    ~VQPresentationMovieClip() override;

    // The presentation clip a value refers to, or null.
    static VQPresentationMovieClip* From(VQRenderActionObject* value);

private:
    explicit VQPresentationMovieClip(VQRenderer* player);
};
