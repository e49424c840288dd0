#pragma once
// The engine's fonts: the fonts a movie names without embedding them ("_sans", "_serif",
// "_typewriter" and the names of installed fonts). They come from the engine's
// default-font dictionary (the built-in default-font movie, installed at start-up) and,
// for what it lacks, from the installed fonts through the foundation's font lookup, each
// built once into a font definition and kept for the process.

#include "foundation/text/VQString.h"

class VQRenderDictionary;
class VQRenderFontDef;

// The engine's default-font dictionary (referenced; null removes it).
void RenderEngineSetFontDictionary(VQRenderDictionary* dictionary);

// The font for a name and style: first from the default-font dictionary (the font
// exported under the name; else the fonts whose name contains it, a matching style
// preferred; else the fonts exported under a name containing it), then an installed
// font of that name or its substitute ("_sans", "_serif" and "_typewriter" name Debian's
// DejaVu faces). Null when there is none.
VQRenderFontDef* RenderEngineFindFont(const VQString& name, bool bold, bool italic);
