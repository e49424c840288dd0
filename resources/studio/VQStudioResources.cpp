/*
 * The first Register call adds the module; the initialised static makes later ones do nothing.
 */
#include "resources/studio/VQStudioResources.h"

void VQStudioResources::Register() {
    static const bool registered = [] {
        VQAddResourceModule(GetModule());
        return true;
    }();
    (void)registered;
}
