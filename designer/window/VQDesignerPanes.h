#pragma once
// The side panes' windows of a theme design: the Studio's, with the Designer's gallery
// (its "Show Actors" and "Show Theme Media" filters only).

#include <memory>

#include "studio/shell/programs/VQStudioThemeDocument.h"

std::unique_ptr<VQAppSlotContent> VQMakeDesignerPane(VQDocumentPane pane, VQToolkitDialog& window,
                                                     VQStudioPaneHost& host, VQAppThemeDoc& document,
                                                     const VQStudioPaneServices& services);
