#pragma once
// The engine's fonts: the fonts a movie names without embedding them ("_sans", "_serif",
// "_typewriter" and the names of installed fonts). They come from the engine's
// default-font dictionary (the built-in default-font movie, installed at start-up) and,
// for what it lacks, from the installed fonts through the foundation's font lookup, each
// built once into a font definition and kept for the process.

#include "foundation/text/VQString.h"

class VQRenderFontDef;

// The font for a name and style: first from the engine's default fonts (the built-in
// default-font movie, RenderEngineFindFont), then an installed font of that name or its
// substitute ("_sans", "_serif" and "_typewriter" name Debian's DejaVu faces), built once
// into a font definition and kept for the process. Null when there is none.
VQRenderFontDef* VQFindEngineFont(const VQString& name, bool bold, bool italic);
