/*
 * Registers the template module once and finds a layout's movie through its resource id in
 * kLayouts.
 */
#include "resources/takeaway/VQTakeAwayTemplates.h"

void VQTakeAwayTemplates::Register() {
    static const bool registered = [] {
        VQAddResourceModule(GetModule());
        return true;
    }();
    (void)registered;
}

const VQResourceData* VQTakeAwayTemplates::Find(int layout) {
    if (layout < 0 || layout >= kLayoutCount) return nullptr;
    const VQResourceModule* module = GetModule();
    // Matching by id leaves the module's order free: layout 3 looks for 473, wherever it stands.
    for (int i = 0; i < module->resourceCount; ++i)
        if (module->resources[i].id == kLayouts[layout].resourceId) return &module->resources[i];
    return nullptr;
}
