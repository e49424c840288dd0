#pragma once
// The badges drawn on an actor's preview: what the actor offers at a glance (content it
// exchanges, content it adds, content slots). One strip of six 20 x 20 badges side by
// side, made once per process.

#include <cstdint>

class VQMemoryDIB;

namespace VQBadgeStrip {
// The strip (120 x 20, 32 bits a pixel).
const VQMemoryDIB& Get();
// Badge index drawn with its top-left corner at (left, top) of the target; the parts
// outside the target are left out.
void Draw(VQMemoryDIB& target, int32_t index, int32_t left, int32_t top);
}  // namespace VQBadgeStrip
