#pragma once
// The timeline's flag icons, 16 x 16 pictures of the program's own drawn into a
// VQDibCanvas: the eye (the hidden column), the lock (the locked column, a locked actor),
// the mortarboard (the master layout column, a master layout actor), the small dot (a
// flag that is off) and the red cross (a hidden actor). Their transparent pixels leave
// the picture under them.

#include <cstdint>

class VQDibCanvas;

namespace VQTimelineIcons {

enum Icon : int { kEye = 0, kLock = 1, kMortarboard = 2, kDot = 3, kCross = 4, kCount = 5 };
constexpr int32_t kSize = 16;

// Draws the icon with its top-left at (x, y), clipped as the canvas clips.
void Draw(VQDibCanvas& canvas, Icon icon, int32_t x, int32_t y);
// The icon's pixel as a COLORREF, or false where it is transparent (for tests).
bool PixelOf(Icon icon, int32_t x, int32_t y, uint32_t& colorRef);

}  // namespace VQTimelineIcons
