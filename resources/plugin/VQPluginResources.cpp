/*
 * Repeated registration is harmless: the static initialiser adds the module only the first time.
 */
#include "resources/plugin/VQPluginResources.h"

void VQPluginResources::Register() {
    static const bool registered = [] {
        VQAddResourceModule(GetModule());
        return true;
    }();
    (void)registered;
}
