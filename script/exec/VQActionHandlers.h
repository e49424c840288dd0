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
// Pops the top as stored into out. An empty stack pops undefined, as a value like any
// other (a loop that pops until undefined ends): true always.
inline bool Pop(VQRenderActionContext& context, VQRenderActionObject& out) {
    context.GetStack().PopInto(out);
    return true;
}

// The final target of a popped value (the value itself for a primitive).
inline VQRenderActionObject* Value(VQRenderActionObject& popped) { return popped.Dereference(); }

// Pops two operands A (the top) and B (undefined where the stack ran empty); true.
inline bool PopTwo(VQRenderActionContext& context, VQRenderActionObject& a, VQRenderActionObject& b) {
    Pop(context, a);
    return Pop(context, b);
}

inline bool PopOne(VQRenderActionContext& context, VQRenderActionObject& a) { return Pop(context, a); }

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
