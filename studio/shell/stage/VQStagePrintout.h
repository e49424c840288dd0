#pragma once
// The stage's printout of a presentation's scene previews: the scenes in the order the
// show plays them, several to a page in the presentation's print layout, with its title,
// scene captions and page numbers as its print options ask, ready for the toolkit's
// printing (VQToolkitPrintToFile).

#include <vector>

#include "platform/toolkit/VQToolkitPrint.h"

class VQCPresentation;

// The pages at 150 pixels an inch on the paper (its long side down unless landscape).
std::vector<VQToolkitPrintPage> VQStagePrintPages(const VQCPresentation& presentation, VQToolkitPaper paper,
                                                  bool landscape);
