#pragma once
// VQActionLeafNatives: the natives that declared that they never call back into script:
// no script function, getter, setter, watcher, valueOf or toString runs under them and
// they call no other native. A call of one from a running block needs no call frame of
// its own (no entry, saved interpreter state or home), only this and its arguments.
//
// Declarations are made while the program starts (static initialisation), before any
// script runs on any thread; the table is only read after that.

#include <initializer_list>

#include "script/value/VQActionTypes.h"

class VQActionLeafNatives {
public:
    // Declares natives as leaves; answers true (for use as a static initialiser).
    static bool Declare(std::initializer_list<VQActionNative> natives);
    static bool IsLeaf(VQActionNative native);
};
