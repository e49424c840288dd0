/*
 * Turns a presentation's scenes into toolkit pages and prints them to a file, with the page list
 * built in one place for both.
 */
#include "studio/shell/window/VQAppScenePrintout.h"

#include "studio/shell/panes/VQScenePrintout.h"

std::vector<VQToolkitPrintPage> VQScenePrintPages(const VQPresentation& presentation) {
    std::vector<VQToolkitPrintPage> pages;
    // The non-const reference lets each scene's pixels and caption be moved into its page.
    for (VQScenePrintPage& scene : VQCollectScenePages(presentation))
        pages.push_back({scene.width, scene.height, std::move(scene.rgb), std::move(scene.caption), {}});
    return pages;
}

int VQPrintScenesToFile(const VQPresentation& presentation, const std::string& path, VQToolkitPaper paper,
                        bool landscape, std::string& error) {
    const std::vector<VQToolkitPrintPage> pages = VQScenePrintPages(presentation);
    // Only -1 means failure.
    if (!VQToolkitPrintToFile(path, paper, landscape, pages, error)) return -1;
    return int(pages.size());
}
