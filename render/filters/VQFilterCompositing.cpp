/*
 * Blends a filter's effect into the object's pixels in place, weighting by alpha as the join asks;
 * each pixel stands alone, so an image can be split into runs.
 */
#include "render/filters/VQFilterCompositing.h"

#include <algorithm>

namespace {

inline uint32_t Lane(uint16_t v) { return std::min<uint32_t>(v, 255); }

// Every lane of p scaled by f / 255.
inline VQPixel Scaled(const VQPixel& p, uint32_t f) {
    return VQPixel(uint16_t(VQMulDiv255(Lane(p.b), f)), uint16_t(VQMulDiv255(Lane(p.g), f)),
                   uint16_t(VQMulDiv255(Lane(p.r), f)), uint16_t(VQMulDiv255(Lane(p.a), f)));
}

// x + y lane by lane, limited to 255.
inline VQPixel Sum(const VQPixel& x, const VQPixel& y) {
    auto add = [](uint16_t a, uint16_t b) { return uint16_t(std::min<uint32_t>(Lane(a) + Lane(b), 255)); };
    return VQPixel(add(x.b, y.b), add(x.g, y.g), add(x.r, y.r), add(x.a, y.a));
}

}  // namespace

void VQJoinFilterEffect(VQPixel* object, const VQPixel* effect, int count, VQFilterJoin join) {
    for (int i = 0; i < count; ++i) {
        VQPixel& o = object[i];
        const VQPixel& e = effect[i];
        // Limited to 255 so that the unsigned 255 - oa and 255 - ea below cannot wrap.
        const uint32_t oa = Lane(o.a), ea = Lane(e.a);
        switch (join) {
            case VQFilterJoin::kBehind: o = Sum(o, Scaled(e, 255 - oa)); break;
            case VQFilterJoin::kAtop: {
                VQPixel result = Sum(Scaled(e, oa), Scaled(o, 255 - ea));
                // The two scaled alphas, ea * oa / 255 and oa * (255 - ea) / 255, add up to oa;
                // storing it directly keeps the object's outline exact whatever the rounding.
                result.a = uint16_t(oa);
                o = result;
                break;
            }
            case VQFilterJoin::kOver: o = Sum(e, Scaled(o, 255 - ea)); break;
            case VQFilterJoin::kOutside: o = Scaled(e, 255 - oa); break;
            case VQFilterJoin::kInside: o = Scaled(e, oa); break;
            // Copied as it is: lanes above 255 stay, where the other joins limit them.
            case VQFilterJoin::kEffectOnly: o = e; break;
        }
    }
}
