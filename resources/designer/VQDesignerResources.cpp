/*
 * Registers the module through a static initialiser, so repeated calls add it once.
 */
#include "resources/designer/VQDesignerResources.h"

void VQDesignerResources::Register() {
    static const bool registered = [] {
        VQAddResourceModule(GetModule());
        return true;
    }();
    (void)registered;
}
