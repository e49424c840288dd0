#pragma once
// Registration of the opcode handlers and the helpers they share.

#include "script/exec/VQActionInterpreter.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQRenderActionObject.h"

// Fills the dispatch table.
void VQRegisterActionHandlers(VQActionHandler* table);
void VQRegisterStackHandlers(VQActionHandler* table);
void VQRegisterOperatorHandlers(VQActionHandler* table);
void VQRegisterObjectHandlers(VQActionHandler* table);
void VQRegisterFunctionHandlers(VQActionHandler* table);
void VQRegisterVariableHandlers(VQActionHandler* table);
void VQRegisterMovieHandlers(VQActionHandler* table);

namespace VQActionOps {
// Pops the top as stored into out; false (out undefined) when the stack is empty.
inline bool Pop(VQRenderActionContext& context, VQRenderActionObject& out) { return context.GetStack().PopInto(out); }

// The final target of a popped value (the value itself for a primitive).
inline VQRenderActionObject* Value(VQRenderActionObject& popped) { return popped.Dereference(); }

// Pops two operands A (the top) and B; false after popping what there was when one is
// missing, and pushes undefined in place of the result.
inline bool PopTwo(VQRenderActionContext& context, VQRenderActionObject& a, VQRenderActionObject& b) {
    if (!Pop(context, a) || !Pop(context, b)) {
        context.GetStack().PushUndefined();
        return false;
    }
    return true;
}

inline bool PopOne(VQRenderActionContext& context, VQRenderActionObject& a) {
    if (!Pop(context, a)) {
        context.GetStack().PushUndefined();
        return false;
    }
    return true;
}

// An object value usable as a holder of members: a heap object (references followed).
inline VQRenderActionObject* ObjectOf(VQRenderActionObject& popped) {
    VQRenderActionObject* target = popped.Dereference();
    return target;
}

// The register and pool entries of Push: the register's value (a copy, or a reference
// to an object; the register that holds "super" also makes its value the pending
// super), the pool text; undefined for an index that names none.
void PushRegister(VQRenderActionContext& context, int index);
void PushPoolEntry(VQRenderActionContext& context, int index);

// Is the value a number (types 4-8) read directly as a double without conversion?
inline bool FastNumber(const VQRenderActionObject& v, double& out) { return v.GetFastNumber(out); }
}  // namespace VQActionOps
