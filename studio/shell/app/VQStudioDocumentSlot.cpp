/*
 * Answers null for each side pane, here where unique_ptr can see VQAppSlotContent's full type.
 */
#include "studio/shell/app/VQStudioDocumentSlot.h"

#include "studio/shell/app/VQAppSlotContent.h"

std::unique_ptr<VQAppSlotContent> VQStudioDocumentSlot::MakePaneContent(VQDocumentPane, VQToolkitDialog&,
                                                                        VQStudioPaneHost&) {
    return nullptr;
}
