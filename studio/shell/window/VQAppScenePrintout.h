#pragma once
// Prints a presentation's scenes (VQCollectScenePages) through the toolkit's printing
// to a PostScript file, one scene a page.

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
