#pragma once
// Printing through the toolkit's printing to a PostScript file: each page one picture,
// fitted into the printable area with its aspect kept and centred, under a caption.
// The printout is the toolkit's own; what reads it back (a test) is another program.

#include <cstdint>
#include <string>
#include <vector>

struct VQToolkitPrintPage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows from the top, 3 bytes a pixel
    std::string caption;
};

enum class VQToolkitPaper { a4, letter };

// Needs the toolkit running (VQToolkitRun). False with error when the file could not be
// written or a page has no picture of its stated size.
bool VQToolkitPrintToFile(const std::string& path, VQToolkitPaper paper, bool landscape,
                          const std::vector<VQToolkitPrintPage>& pages, std::string& error);
