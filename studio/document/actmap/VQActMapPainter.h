#pragma once
// VQActMapPainter: the act map's frame into a 32-bit picture of the client area: each act's
// strip of scene previews at its box, chevrons between acts, the dotted connectors down to
// the acts hung below a scene, the tint of each act's own first entry, the hovered or drop
// scene, the current scene, the zones of a drop or hover and the selection frame.

#include <cstdint>

class VQActMap;
class VQMemoryDIB;

struct VQActMapColours {
    uint32_t background = 0xF0F0F0;
    uint32_t darkShadow = 0x696969;
    uint32_t highlight = 0x80C080;
    uint32_t chevron = 0x808080;
    uint32_t selection = 0xD77800;
};

namespace VQActMapPainter {

// Paints the whole client area (the picture's size).
void Paint(const VQActMap& map, VQMemoryDIB& target, const VQActMapColours& colours = VQActMapColours());

}  // namespace VQActMapPainter
