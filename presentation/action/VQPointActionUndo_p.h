#pragma once
// The undo record of a point action's variable change: the variable's path and its old
// value (the old time for a Date variable).

#include <cstdint>

#include "foundation/text/VQString.h"
#include "script/value/VQRenderActionObject.h"

struct VQPointActionVariableUndo {
    VQString path;
    VQRenderActionObject value;
    bool isDate = false;
    int64_t time = 0;
};
