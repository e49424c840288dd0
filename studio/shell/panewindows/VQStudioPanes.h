#pragma once
// The side panes' windows the Studio puts in the document's frame: the scene strip in
// "Current Act", the gallery in "Gallery", the act windows in "Presentation Acts".

#include <memory>

#include "studio/shell/programs/VQStudioThemeDocument.h"

std::unique_ptr<VQAppSlotContent> VQMakeStudioPane(VQDocumentPane pane, VQToolkitDialog& window, VQStudioPaneHost& host,
                                                   VQAppThemeDoc& document, const VQStudioPaneServices& services);
