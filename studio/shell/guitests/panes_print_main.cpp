// Prints a presentation of twelve scenes through the toolkit to the PostScript file
// named by the first argument and writes "pages N" (or "error TEXT") to the file named
// by the second; the window test reads the printout back with Ghostscript.

#include <fstream>
#include <string>

#include "foundation/undo/VQUndoHistory.h"
#include "platform/toolkit/VQToolkit.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/shell/guitests/twelve_scenes_presentation.h"
#include "studio/shell/window/VQAppScenePrintout.h"

namespace {

int PrintTwelveScenes(const std::string& output, bool landscape, std::string& error) {
    VQUndoHistory history;
    history.Activate();
    VQCPresentation* presentation = NewTwelveScenePresentation();
    const int pages = VQPrintScenesToFile(*presentation, output, VQToolkitPaper::a4, landscape, error);
    presentation->Release();
    history.Deactivate();
    return pages;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string output = argv[1], result = argv[2];
    const bool landscape = argc > 3 && std::string(argv[3]) == "landscape";
    return VQToolkitRun(1, argv, "studio-panes-print", [&] {
        std::string error;
        const int pages = PrintTwelveScenes(output, landscape, error);
        std::ofstream(result) << (pages >= 0 ? "pages " + std::to_string(pages) : "error " + error) << "\n";
        return false;
    }, [] { return 0; });
}
