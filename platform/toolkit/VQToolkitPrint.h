#pragma once
// Printing through the toolkit's printing to a PostScript file: each page one picture,
// fitted into the printable area with its aspect kept and centred, under a caption.
// The printout is the toolkit's own; what reads it back (a test) is another program.

#include <cstdint>
#include <string>
#include <vector>

// A text drawn over a page's picture, in the picture's pixels: its top at y, starting at
// x or centred on it, cut to the band given, in a font of that pixel height.
struct VQToolkitPrintText {
    std::string text;
    int32_t x = 0, y = 0;
    int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    bool centred = false;
    int32_t height = 0;
    std::string face;  // empty: the printer's own
    bool bold = false, italic = false, underline = false;
    uint32_t rgb = 0;
};

struct VQToolkitPrintPage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows from the top, 3 bytes a pixel
    std::string caption;
    std::vector<VQToolkitPrintText> texts;
};

enum class VQToolkitPaper { a4, letter };

// Needs the toolkit running (VQToolkitRun). False with error when the file could not be
// written or a page has no picture of its stated size.
bool VQToolkitPrintToFile(const std::string& path, VQToolkitPaper paper, bool landscape,
                          const std::vector<VQToolkitPrintPage>& pages, std::string& error);
