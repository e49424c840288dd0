#pragma once
// VQCachePicture: the picture an instance draws through (filters, cacheAsBitmap, a blend
// mode that mixes its whole picture) and what it was made for: device pixels from (left,
// top) made under the device matrix, for the player's drawn device rectangle (view) and
// the ancestors' colours. Held apart from the instance and made with its first picture,
// since most instances never draw through one.

#include <cstdint>

#include "foundation/geometry/VQRect.h"
#include "render/surface/VQRenderBitmap.h"
#include "swf/transform/VQRenderColorTransform.h"
#include "swf/transform/VQRenderMatrix.h"

struct VQCachePicture {
    VQRenderBitmap picture;
    int32_t left = 0, top = 0;
    VQRenderMatrix matrix;
    VQRect view;
    VQRenderColorTransform color;
};
