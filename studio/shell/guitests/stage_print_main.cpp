// Prints the scene previews of a presentation of twelve scenes as the stage prints them
// (its print layout 4: six scenes a page, with title, captions and page numbers) through
// the toolkit to the PostScript file named by the first argument, and writes "pages N"
// (or "error TEXT") to the file named by the second; the window test reads the printout
// back with Ghostscript.

#include <fstream>
#include <string>

#include "foundation/undo/VQUndoHistory.h"
#include "platform/toolkit/VQToolkit.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/stage/VQStagePrintLayout.h"
#include "studio/shell/guitests/twelve_scenes_presentation.h"
#include "studio/shell/stage/VQStagePrintout.h"

namespace {

int PrintTwelveScenes(const std::string& output, std::string& error) {
    VQUndoHistory history;
    history.Activate();
    VQCPresentation* presentation = NewTwelveScenePresentation();
    presentation->SetPrintLayout(4);
    presentation->SetPrintFlags(VQCPresentation::kPrintBuildList | VQStagePrintLayout::kPrintCaptions |
                                VQStagePrintLayout::kPrintTitle | VQStagePrintLayout::kPrintPageNumbers);
    presentation->SetPrintTitle(VQString(u"Twelve scenes"));
    presentation->SetTitleFontSize(24);
    presentation->SetBodyFontSize(10);
    const std::vector<VQToolkitPrintPage> pages = VQStagePrintPages(*presentation, nullptr, VQToolkitPaper::a4, false);
    const bool printed = VQToolkitPrintToFile(output, VQToolkitPaper::a4, false, pages, error);
    presentation->Release();
    history.Deactivate();
    return printed ? int(pages.size()) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string output = argv[1], result = argv[2];
    return VQToolkitRun(
        1, argv, "studio-stage-print",
        [&] {
            std::string error;
            const int pages = PrintTwelveScenes(output, error);
            std::ofstream(result) << (pages >= 0 ? "pages " + std::to_string(pages) : "error " + error) << "\n";
            return false;
        },
        [] { return 0; });
}
