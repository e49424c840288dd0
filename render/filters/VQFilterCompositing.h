#pragma once
// How a filter's effect image joins the object it was made from. Both images are
// premultiplied and of one size; the result replaces the object. The object's alpha is
// the mask: an outer effect shows where the object is not, an inner one where it is, in
// proportion to its alpha (half-transparent objects let half the effect through).

#include "render/surface/VQRenderPixel.h"

enum class VQFilterJoin {
    kBehind,      // effect beneath the object (outer shadow, glow and bevel)
    kAtop,        // effect over the object, kept within it (inner)
    kOver,        // effect over the object and beyond it (full bevel)
    kOutside,     // the effect alone, where the object is not (knockout)
    kInside,      // the effect alone, within the object (inner knockout)
    kEffectOnly,  // the effect alone, everywhere (full bevel with knockout)
};

void VQJoinFilterEffect(VQPixel* object, const VQPixel* effect, int count, VQFilterJoin join);
