#pragma once
// What the media assets share: the duration text of sounds and videos, the names and
// ids of the wrapper symbols that let a design element show a medium, and the drawing
// of a preview in the library's thumbnail renderer.

#include <cstdint>

#include "foundation/text/VQString.h"

class VQAssetRenderer;
class VQCAsset;
class VQRenderDefinition;
class VQRenderDictionary;
class VQRenderSpriteDef;

// "%H:%M:%S" for spans below 24 hours, else "%D:%H:%M:%S".
VQString VQFormatMediaDuration(int64_t seconds);

// "__<linkage>__<owner>__".
VQString VQMakeWrapperName(const VQString& linkageName, const VQString& ownerName);

// The id of the sprite already bound to the name, else the first free id of the
// generated range; -1 when the range is full.
int32_t VQWrapperSpriteId(VQRenderDictionary* dictionary, const VQString& wrapperName);

// Binds the name to a wrapper the definition built (nothing for null).
void VQBindWrapper(VQRenderDictionary* dictionary, VQRenderSpriteDef* wrapper, const VQString& wrapperName);

// The thumbnail renderer of the asset's theme, null without one.
VQAssetRenderer* VQThumbnailRendererOf(const VQCAsset* asset);
