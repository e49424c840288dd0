// The Designer. With "/D2T" anywhere on its command line it runs the batch pass over the
// theme designs of its Themes folder without opening a window, and ends: status 0 when
// every selected design was published, 1 when any failed. Otherwise it opens its windows
// (the design named on the command line, if any).
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "designer/batch/VQDesignBatch.h"
#include "designer/trace/VQDesignerTrace.h"
#include "designer/window/VQDesignerAddOn.h"
#include "designer/window/VQDesignerPanes.h"
#include "player/headless/VQEngineSession.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/shell/window/VQStudioApplication.h"

namespace {

std::string DesignerProgramFolder() {
    if (const char* folder = std::getenv("VQ_DESIGNER_PROGRAM_FOLDER")) return folder;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    // The switch is looked for in the whole command line, as one text.
    std::string line;
    for (int i = 1; i < argc; ++i) line += std::string(argv[i]) + " ";
    const std::filesystem::path themes = std::filesystem::path(DesignerProgramFolder()) / "Themes";
    std::error_code ignored;
    std::filesystem::create_directories(themes, ignored);
    if (line.find("/D2T") == std::string::npos) {
        // The windows: the Studio's application with the Designer's parts.
        VQDesignerAddOn addOn(themes.string());
        VQThemeDocumentHooks hooks = addOn.GetDocumentHooks();
        // The Studio's side panes (gallery, scene strip, acts) over the design.
        VQSetStudioPaneMaker(&VQMakeDesignerPane);
        return VQStudioApplication::Run(
            argc, argv,
            [&hooks](VQStudioDocumentServices& services) { return VQMakeStudioThemeDocument(services, hooks); },
            &addOn);
    }
    VQBuiltinMovies::Register();
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType);
    VQDesignerTrace trace;
    const VQDesignBatchResult result = VQDesignBatch::Run(themes.string(), std::cerr);
    return result.failed > 0 ? 1 : 0;
}
