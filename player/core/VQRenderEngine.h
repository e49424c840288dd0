#pragma once
// The engine-wide state, one set per process: the default fonts every player shares (the
// built-in movie of fonts), the support movie's content-bounds marker shape, the screen
// resolution, the placeholder object, and the rasterizer's tables and worker pool. It is
// started before any player exists and only read afterwards, so players share it without
// locks; it is shut down after the last player.

#include <cstddef>
#include <cstdint>

#include "foundation/text/VQString.h"

class VQRenderActionObject;
class VQRenderDefinition;
class VQRenderDictionary;
class VQRenderFontDef;

// Reads the default-font movie (its bytes are read, not kept) and starts the rasterizer
// workers. false when the bytes are not a movie (the engine then has no default fonts).
bool RenderEngineInit(int dpi, const uint8_t* swfData, size_t swfSize);
// Reads the support movie; its first shape becomes the marker shape. false without one.
bool RenderEngineLoadSupportShapes(const uint8_t* swfData, size_t swfSize);
void RenderEngineShutdown();
// A default font by name and style (see the .cpp for the order), or null.
VQRenderFontDef* RenderEngineFindFont(const VQString& name, bool bold, bool italic);
// Replaces the default-font dictionary (referenced; null removes it).
void RenderEngineSetFontDictionary(VQRenderDictionary* dictionary);

// What the start-up keeps.
int RenderEngineGetDpi();
// The dpi's ratio to 72 in 16.16.
int32_t RenderEngineGetDpiRatio();
VQRenderDictionary* RenderEngineGetDefaultFonts();
VQRenderDefinition* RenderEngineGetMarkerShape();
// The script object presentation code answers in place of a missing one ("__" is 0).
VQRenderActionObject* RenderEngineGetPlaceholder();
