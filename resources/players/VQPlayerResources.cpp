/*
 * Adds the module during a static's one-time initialisation; concurrent first calls wait for it.
 */
#include "resources/players/VQPlayerResources.h"

void VQPlayerResources::Register() {
    static const bool registered = [] {
        VQAddResourceModule(GetModule());
        return true;
    }();
    (void)registered;
}
