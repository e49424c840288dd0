#pragma once
// Prints a presentation's scenes (VQCollectScenePages) through the toolkit's printing
// to a PostScript file, one scene a page, or shows the same pages in the toolkit's print
// preview.

#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitPrint.h"

class VQPresentation;

// The number of pages printed, or -1 with error.
int VQPrintScenesToFile(const VQPresentation& presentation, const std::string& path, VQToolkitPaper paper,
                        bool landscape, std::string& error);

// The scenes as the toolkit prints them.
std::vector<VQToolkitPrintPage> VQScenePrintPages(const VQPresentation& presentation);

// The print preview window of the scenes over parent; null (nothing shown) when the
// toolkit could not prepare it.
std::unique_ptr<VQToolkitPrintPreview> VQStartPrintPreview(VQToolkitFrame* parent, const VQPresentation& presentation,
                                                           VQToolkitPaper paper, bool landscape);
