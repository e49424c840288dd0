#include "studio/shell/window/VQAppScenePrintout.h"

#include "studio/shell/panes/VQScenePrintout.h"

int VQPrintScenesToFile(const VQPresentation& presentation, const std::string& path, VQToolkitPaper paper,
                        bool landscape, std::string& error) {
    std::vector<VQToolkitPrintPage> pages;
    for (VQScenePrintPage& scene : VQCollectScenePages(presentation))
        pages.push_back({scene.width, scene.height, std::move(scene.rgb), std::move(scene.caption), {}});
    if (!VQToolkitPrintToFile(path, paper, landscape, pages, error)) return -1;
    return int(pages.size());
}
