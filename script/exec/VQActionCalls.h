#pragma once
// Calls into script and native functions, accessors and the runs of action blocks.
//
// The arguments of a call are on the operand stack, pushed last-first so that the first
// argument is on top. Every call leaves exactly one value (its result) in their place.
//
// home: the object on which the called method was found (a class prototype for a method
// call); "super" inside the call is the constructor recorded on it. Null lets the call
// decide: the prototype of this, or the function's own prototype.

#include "foundation/text/VQString.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionContext;
class VQRenderActionFunction;
class VQActionPlayer;

// Native and script calls; each leaves one result on the stack.
void InvokeNativeFunction(VQRenderActionContext& context, const VQRenderActionObject& function,
                          VQRenderActionObject* thisObject, int argumentCount,
                          VQRenderActionObject* home = nullptr);
void CallScriptFunction(VQRenderActionContext& context, VQRenderActionFunction* function,
                        VQRenderActionObject* thisObject, int argumentCount, VQRenderActionObject* home = nullptr);
// A script or native function (references followed); anything else pops the arguments
// and pushes undefined.
void CallFunctionValue(VQRenderActionContext& context, const VQRenderActionObject& function,
                       VQRenderActionObject* thisObject, int argumentCount, VQRenderActionObject* home = nullptr);
bool CallNativeFunctionValue(VQRenderActionContext& context, const VQRenderActionObject& function,
                             VQRenderActionObject* thisObject, int argumentCount);
bool CallScriptFunctionValue(VQRenderActionContext& context, const VQRenderActionObject& function,
                             VQRenderActionObject* thisObject, int argumentCount);
// Looks name up on object; a function found is called with this = object and its result
// left on the stack (true); otherwise false with nothing popped.
bool CallMethodByName(VQRenderActionContext& context, const VQString& name, VQRenderActionObject* object,
                      int argumentCount);

// Calls and pops the result.
VQRenderActionObject VQActionCallForResult(VQRenderActionContext& context, const VQRenderActionObject& function,
                                           VQRenderActionObject* thisObject, int argumentCount);

// Calls from native code of the player, run on the context of the player that owns this
// object (with the function's defining scope, or the clip's timeline scope for a
// native). The result is popped into out (when given). A call made while no script runs
// is a top-level run: a fault or an uncaught exception is reported and answers false.
bool CallFunctionWithThis(const VQRenderActionObject& function, VQRenderActionObject* thisObject,
                          int argumentCount, VQRenderActionObject* out);
bool CallNativeFunctionWithResult(const VQRenderActionObject& function, VQRenderActionObject* thisClip,
                                  int argumentCount, VQRenderActionObject* out);
bool CallMethodByNameWithResult(const VQString& name, VQRenderActionObject* object, int argumentCount,
                                VQRenderActionObject* out);
// A function value (script or native) called as CallFunctionWithThis does, with the
// arguments given (arguments[0] is the first) pushed onto the stack of the context that
// runs the call: false, with nothing pushed, when it is no function or has no player to
// run on; no argument stays on a stack once it returns. this is held while the call
// runs.
bool CallFunctionWithArguments(const VQRenderActionObject& function, VQRenderActionObject* thisObject,
                               const VQRenderActionObject* arguments, int count, VQRenderActionObject* out);
// The method name of object (a script or native function member) called with this =
// object, as CallFunctionWithArguments calls: false when there is none or it cannot run.
bool CallMethodWithArguments(const VQString& name, VQRenderActionObject* object, const VQRenderActionObject* arguments,
                             int count, VQRenderActionObject* out);

// Accessors: the getter's result for object in out; the setter's answer (whether a
// setter ran).
void VQActionInvokeGetter(VQRenderActionContext& context, const VQRenderActionObject& accessor,
                          VQRenderActionObject* object, VQRenderActionObject& out);
bool VQActionInvokeSetter(VQRenderActionContext& context, const VQRenderActionObject& accessor,
                          VQRenderActionObject* object, const VQRenderActionObject& value);
inline void InvokeGetter(VQRenderActionContext& context, const VQRenderActionObject& accessor,
                         VQRenderActionObject* object, VQRenderActionObject& out) {
    VQActionInvokeGetter(context, accessor, object, out);
}
inline bool InvokeSetter(VQRenderActionContext& context, const VQRenderActionObject& accessor,
                         VQRenderActionObject* object, const VQRenderActionObject& value) {
    return VQActionInvokeSetter(context, accessor, object, value);
}

// Runs one block of bytes on the context: the interpreter loop (VQActionInterpreter.cpp).
void RunActions(VQRenderActionContext& context, const uint8_t* bytes, int start, int length);
// The same for bytes already decoded.
class VQActionCode;
void RunCode(VQRenderActionContext& context, VQActionCode& code, int start);
// The loop over a script call's body from its start, once the call has set the
// interpreter state up for it (VQActionCalls.cpp).
class VQActionEngine;
void RunCallLoop(VQRenderActionContext& context, VQActionEngine& engine, int length);
