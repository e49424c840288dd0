#pragma once
// What the dictionary and the SWF reader need to know of the definitions that the
// renderer builds (bitmaps, shapes). The renderer installs one implementation at
// start-up; without one, image symbols cannot be made and no shape is a single image.

#include <cstdint>

#include "foundation/text/VQString.h"

class VQMemoryDIB;
class VQRenderDefinition;
class VQRenderDictionary;

class VQRenderCharacterHooks {
public:
    virtual ~VQRenderCharacterHooks() = default;

    // A reference-counted bitmap definition made from a DIB under the id, or null.
    virtual VQRenderDefinition* CreateBitmap(const VQMemoryDIB& dib, int32_t id, VQRenderDictionary& dictionary) = 0;
    // A self-contained JPEG bitmap (tag 21) made from a DefineBits (tag 6) and the JPEG
    // tables of its movie (null when there are none); null when it cannot be made.
    virtual VQRenderDefinition* MakeSelfContainedBitmap(VQRenderDefinition& bits, VQRenderDefinition* tables) = 0;
    // True for a shape that is a single bitmap-filled rectangle.
    virtual bool IsSingleBitmapRectangle(VQRenderDefinition& shape) = 0;

    static VQRenderCharacterHooks* Get();
    static void Install(VQRenderCharacterHooks* hooks);
};
