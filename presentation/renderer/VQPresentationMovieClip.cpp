/*
 * Builds the presentation clip from a sprite placement and picks that kind of clip out of script
 * values.
 */
#include "presentation/renderer/VQPresentationMovieClip.h"

#include "player/core/VQRenderer.h"
#include "script/value/VQActionHeap.h"

VQPresentationMovieClip::VQPresentationMovieClip(VQRenderer* player) : VQRenderActionMovieClipEx(player) {}

VQPresentationMovieClip::~VQPresentationMovieClip() = default;

VQPresentationMovieClip* VQPresentationMovieClip::Create(VQRenderer* player, VQRenderActionButton* parent,
                                                         const VQRenderPlaceObject& placement,
                                                         VQRenderDictionary* dictionary) {
    auto* clip = VQGetActionHeap().Adopt(new VQPresentationMovieClip(player), player);
    clip->InitFromPlacement(parent, placement, dictionary);
    // Added with OR after the placement is applied, so display flags already set by then survive.
    clip->m_displayFlags |= kLoadPending;
    return clip;
}

VQPresentationMovieClip* VQPresentationMovieClip::From(VQRenderActionObject* value) {
    // The base lookup accepts every extended clip; the cast then turns one of another kind into
    // null, and a null from the lookup stays null.
    return dynamic_cast<VQPresentationMovieClip*>(VQRenderActionMovieClipEx::From(value));
}
