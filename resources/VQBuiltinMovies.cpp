/*
 * The static's initialiser runs on the first call only, so later calls add nothing.
 */
#include "resources/VQBuiltinMovies.h"

void VQBuiltinMovies::Register() {
    static const bool registered = [] {
        VQAddResourceModule(GetModule());
        return true;
    }();
    (void)registered;
}
