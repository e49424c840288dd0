#pragma once
// The decorative title strip across the top of the installed-themes view: the look's
// two background colours as a vertical gradient over the parent's whole height, of which
// the strip shows its own rows, so that it runs on into the parent's own background.

#include <cstdint>

#include "studio/shell/looks/VQLookSurface.h"

class VQVisualManager;

// Draws the strip onto a surface of its size; parentHeight: the parent's client height.
void VQDrawTitleStrip(VQLookSurface& strip, const VQVisualManager& look, int32_t parentHeight);
