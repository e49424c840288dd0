#pragma once
// The stage's printout of a presentation's scene previews: the presentation's printing
// list (its printed scenes in the order the show plays them, each labelled by the label
// format "%s"), several to a page in the presentation's print layout, with its title,
// captions and page numbers as its print options ask, ready for the toolkit's printing
// (VQToolkitPrintToFile).

#include <vector>

#include "platform/toolkit/VQToolkitPrint.h"

class VQCPresentation;
class VQPresentationRenderer;

// The label format of the printed scenes (string 1451).
inline constexpr const char16_t* kStagePrintLabelFormat = u"%s";

// The pages at 150 pixels an inch on the paper (its long side down unless landscape).
// With a renderer the scenes' previews are rendered first; a scene without a preview of
// its own prints its act's picture of it, or a white one.
std::vector<VQToolkitPrintPage> VQStagePrintPages(VQCPresentation& presentation, VQPresentationRenderer* renderer,
                                                  VQToolkitPaper paper, bool landscape);
