// GetVariable, SetVariable, DefineLocal, DefineLocal2, SetTarget, SetTarget2 and
// TargetPath.

#include "script/builtins/VQRenderActionFunction.h"
#include "script/exec/VQActionHandlers.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQRenderActionDisplayObject.h"

namespace {
using namespace VQActionOps;

// Reads and writes variables by name, defines locals and selects the target that later actions
// work on. Names come from the stack; general lookups go through ResolveTargetValue and
// AssignVariable, while locals go to the activation object of the current scope. SetTarget and
// SetTarget2 send texts through TargetFromText, which leaves the context with no override, with an
// override object or marked as not found. A variable that cannot be resolved is pushed as
// undefined.
void GetVariable(VQRenderActionContext& context) {
    VQRenderActionObject name;
    if (!PopOne(context, name)) return;
    VQRenderActionObject value;
    if (!ResolveTargetValue(context, name, value)) value.SetUndefined();
    context.GetStack().PushMove(std::move(value));
}

void SetVariable(VQRenderActionContext& context) {
    VQRenderActionObject value, name;
    // The value lies on top of the name, so it is popped first. If either is absent, nothing is
    // assigned.
    if (!Pop(context, value) || !Pop(context, name)) return;
    AssignVariable(context, name, value);
}

// The current scope's activation object, made when missing, for a local of that name.
VQRenderActionObject* Activation(VQRenderActionContext& context, const VQRenderActionObject& name) {
    VQVariableScope* scope = context.GetScope();
    return scope ? scope->ActivationFor(name, true) : nullptr;
}

void DefineLocal(VQRenderActionContext& context) {
    VQRenderActionObject value, name;
    if (!Pop(context, value) || !Pop(context, name)) return;
    // Without a scope there is no activation object, and the popped value is dropped.
    if (VQRenderActionObject* activation = Activation(context, *name.Dereference()))
        activation->SetMember(*name.Dereference(), value, 0);
}

void DefineLocal2(VQRenderActionContext& context) {
    VQRenderActionObject name;
    if (!Pop(context, name)) return;
    VQRenderActionObject* activation = Activation(context, *name.Dereference());
    // Declares without assigning: a local already present keeps its value, so declaring x again
    // after it was set to 5 leaves 5. Only a new one starts as undefined.
    if (activation && !activation->FindMember(*name.Dereference()))
        activation->AddMember(*name.Dereference(), VQRenderActionObject(), 0);
}

// SetTarget to a text: empty restores the scope chain (SetTarget) or names the current
// target (SetTarget2).
void TargetFromText(VQRenderActionContext& context, const VQString& text, bool emptyIsCurrent) {
    if (text.IsEmpty()) {
        if (!emptyIsCurrent) {
            context.SetTargetOverride(nullptr);
            return;
        }
        // The current target is resolved and set as an explicit override, so an empty text here
        // does not return to the scope chain as it does for SetTarget.
        VQRenderActionObject* current = ResolveCurrentTarget(context);
        if (current) context.SetTargetOverride(current);
        else context.SetTargetNotFound();
        return;
    }
    VQRenderActionObject found;
    // The name must resolve to a counted value. One that resolves to something else, such as a
    // number, is marked not found, and the earlier target does not stay in force.
    if (ResolveTargetValue(context, VQRenderActionObject(text), found) && found.Dereference()->IsCounted())
        context.SetTargetOverride(found.Dereference());
    else
        context.SetTargetNotFound();
}

void SetTarget(VQRenderActionContext& context) {
    VQActionPayload payload;
    // The text comes from the action's own record, so the stack is left alone, unlike in
    // SetTarget2.
    VQString text = payload.BlockText(context.GetBlock());
    TargetFromText(context, text, false);
}

void SetTarget2(VQRenderActionContext& context) {
    VQRenderActionObject value;
    if (!Pop(context, value)) return;
    VQRenderActionObject* target = value.Dereference();
    // Only strings are looked up as paths. A counted value becomes the target directly, and
    // anything else, such as a number or undefined, is marked not found.
    if (target->GetType() == kActionString) {
        TargetFromText(context, target->GetString(), true);
        return;
    }
    if (target->IsCounted()) context.SetTargetOverride(target);
    else context.SetTargetNotFound();
}

void TargetPath(VQRenderActionContext& context) {
    VQRenderActionObject value;
    if (!PopOne(context, value)) return;
    VQRenderActionDisplayObject* display = VQAsDisplayObject(value.Dereference());
    // -1 stands for a value that is no display object. It matches none of the three kinds below,
    // so display is not dereferenced when null and the result is undefined.
    int type = display ? display->GetType() : -1;
    if (type == kActionMovieClip || type == kActionButton || type == kActionTextField) {
        VQString path;
        display->GetPath(path);
        context.GetStack().PushString(path);
        return;
    }
    context.GetStack().PushUndefined();
}
}  // namespace

// The table is indexed by opcode and needs at least 0x8C entries for SetTarget.
void VQRegisterVariableHandlers(VQActionHandler* table) {
    table[0x1C] = &GetVariable;
    table[0x1D] = &SetVariable;
    table[0x3C] = &DefineLocal;
    table[0x41] = &DefineLocal2;
    table[0x8B] = &SetTarget;
    table[0x20] = &SetTarget2;
    table[0x45] = &TargetPath;
}
