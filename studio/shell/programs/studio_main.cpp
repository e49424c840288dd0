// The Studio: the shell's application with the theme document in its document slot.
#include "studio/shell/panewindows/VQStudioPanes.h"
#include "studio/shell/programs/VQStudioThemeDocument.h"
#include "studio/shell/window/VQStudioApplication.h"

int main(int argc, char** argv) {
    VQSetStudioPaneMaker(&VQMakeStudioPane);
    return VQStudioApplication::Run(
        argc, argv, [](VQStudioDocumentServices& services) { return VQMakeStudioThemeDocument(services); });
}
