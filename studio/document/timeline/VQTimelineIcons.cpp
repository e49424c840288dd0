/*
 * Turns small character grids into coloured pixels on a canvas. Each icon is a block of strings
 * indexed by row and then column, and one lookup translates a character into a COLORREF or reports
 * it as transparent. Drawing and the single-pixel query share that grid and lookup, so they agree
 * on every pixel. Nothing is cached or changed between calls, so they can come in any order.
 */
#include "studio/document/timeline/VQTimelineIcons.h"

#include "studio/document/canvas/VQDibCanvas.h"

namespace VQTimelineIcons {

namespace {

// One character a pixel: '.' transparent, the others the colours below.
constexpr const char* kPictures[kCount][kSize] = {
    // Eye.
    {"................", "................", "................", "................", "......kkkk......",
     "....kkwwwwkk....", "...kwwwbbwwwk...", "..kwwwbbbbwwwk..", ".kwwwwbbkbwwwwk.", "..kwwwbbbbwwwk..",
     "...kwwwbbwwwk...", "....kkwwwwkk....", "......kkkk......", "................", "................",
     "................"},
    // Lock.
    {"................", "................", ".....kkkkkk.....", "....kk....kk....", "....k......k....",
     "....k......k....", "....k......k....", "...kkkkkkkkkk...", "...kyyyyyyyyk...", "...kyyyykyyyk...",
     "...kyyykkkyyk...", "...kyyyykyyyk...", "...kyyyykyyyk...", "...kyyyyyyyyk...", "...kkkkkkkkkk...",
     "................"},
    // Mortarboard.
    {"................", "................", "................", ".......kk.......", ".....kkbbkk.....",
     "...kkbbbbbbkk...", ".kkbbbbbbbbbbkk.", "...kkbbbbbbkky..", ".....kkbbkk..y..", "....kbkkkkbk.y..",
     "....kbbbbbbk.yy.", "....kbbbbbbk.yy.", ".....kkkkkk.....", "................", "................",
     "................"},
    // Small dot.
    {"................", "................", "................", "................", "................",
     "................", "......gggg......", ".....gggggg.....", ".....gggggg.....", "......gggg......",
     "................", "................", "................", "................", "................",
     "................"},
    // Red cross.
    {"................", "................", "................", "...rr......rr...", "...rrr....rrr...",
     "....rrr..rrr....", ".....rrrrrr.....", "......rrrr......", "......rrrr......", ".....rrrrrr.....",
     "....rrr..rrr....", "...rrr....rrr...", "...rr......rr...", "................", "................",
     "................"},
};

// COLORREF values (red in the lowest byte).
bool ColourOf(char code, uint32_t& colorRef) {
    switch (code) {
    case 'k': colorRef = 0x202020; return true;  // outline
    case 'w': colorRef = 0xFFFFFF; return true;  // white of the eye
    case 'b': colorRef = 0x8C4A1E; return true;  // blue
    case 'y': colorRef = 0x2FB5E9; return true;  // brass
    case 'g': colorRef = 0x808080; return true;  // grey dot
    case 'r': colorRef = 0x2020D0; return true;  // red
    // Covers '.' and any character without a colour; colorRef keeps the value the caller gave it.
    default: return false;
    }
}

}  // namespace

// Looks up one pixel by icon-relative coordinates. For the lock, (4, 8) holds 'y' and gives
// 0x2FB5E9, while (0, 0) holds '.' and gives false.
bool PixelOf(Icon icon, int32_t x, int32_t y, uint32_t& colorRef) {
    // The range tests must come before the table access; kCount itself is refused because it has
    // no picture.
    if (icon < 0 || icon >= kCount || x < 0 || y < 0 || x >= kSize || y >= kSize) return false;
    return ColourOf(kPictures[icon][y][x], colorRef);
}

// An icon outside the table draws nothing. The position may be negative or past the canvas's edge,
// since the loops always walk the full 16 x 16 grid and leave clipping to the canvas.
void Draw(VQDibCanvas& canvas, Icon icon, int32_t x, int32_t y) {
    if (icon < 0 || icon >= kCount) return;
    for (int32_t row = 0; row < kSize; ++row)
        for (int32_t column = 0; column < kSize; ++column) {
            // The zero is only a starting value: transparent pixels skip the fill, so it never
            // reaches the canvas.
            uint32_t colorRef = 0;
            // Runs of one colour are few; a pixel at a time keeps the canvas's clipping.
            if (ColourOf(kPictures[icon][row][column], colorRef))
                canvas.FillRect(VQRect(x + column, y + row, x + column + 1, y + row + 1), colorRef);
        }
}

}  // namespace VQTimelineIcons
