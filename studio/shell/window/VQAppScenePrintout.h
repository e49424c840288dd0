#pragma once
// Prints a presentation's scenes (VQCollectScenePages) through the toolkit's printing
// to a PostScript file, one scene a page.

#include <string>

#include "platform/toolkit/VQToolkitPrint.h"

class VQPresentation;

// The number of pages printed, or -1 with error.
int VQPrintScenesToFile(const VQPresentation& presentation, const std::string& path, VQToolkitPaper paper,
                        bool landscape, std::string& error);
