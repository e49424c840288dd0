/*
 * Carries out calls into native and script functions, methods and accessors on a context's operand
 * stack. The value-level entry points sort a callee by kind: native functions go either straight
 * to a leaf call or through a framed call, script functions go on to VQActionScriptCall::Call.
 * Both native paths compute a base, the stack height below the arguments, and bring the stack back
 * to it before pushing the one result. Calls arriving from native code first pick a player and
 * switch its context's scope, then join the same paths and pop the result. What a call changes in
 * the context is put back by local guard objects, so it is restored on an early exit too.
 */
#include "script/exec/VQActionCalls.h"

#include "script/builtins/VQActionLeafNatives.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionFunction.h"
#include "script/exec/VQActionCode.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionEntry.h"
#include "script/exec/VQActionScriptCall.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"

namespace VQActionScriptCall {
// The home of a call without this, or of a super call: the prototype of the owner.
VQRenderActionObject* HomeOfFunctionFor(VQRenderActionObject* t, VQRenderActionObject* function) {
    // With a this, its prototype member is read; without one, the function's own. For a function
    // called with no this, the home is therefore the object stored in function.prototype.
    VQRenderActionObject* owner = t ? t : function;
    if (!owner) return nullptr;
    VQRenderActionObject prototype;
    owner->GetMember(VQActionName::Prototype(), prototype);
    VQRenderActionObject* target = prototype.GetTarget();
    // A prototype that is missing or whose target is not a counted object gives no home, since
    // CallFrame::SetHome takes a count on what it is given.
    return target && target->Dereference()->IsCounted() ? target->Dereference() : nullptr;
}
}  // namespace VQActionScriptCall

using namespace VQActionScriptCall;

namespace {
// Saves the part of the context that every call changes and restores it at the end,
// also when a fault or a script exception leaves the call. this and the home are set
// aside only when the call changes them.
struct CallFrame {
    VQRenderActionContext& context;
    // A copy taken when the frame is built, so the frame must exist before the call alters the
    // engine's state.
    VQActionInterpreterState state;
    VQRenderActionObject* savedThis = nullptr;  // with the context's count
    VQRenderActionObject* savedHome = nullptr;  // with the context's count
    // A flag rather than a test of savedThis, because the caller may have had no this at all, and
    // that null must be put back as well.
    bool thisReplaced = false;
    bool homeReplaced = false;
    int floor;

    explicit CallFrame(VQRenderActionContext& c)
        : context(c), state(VQActionEngine::Get().State()), floor(c.GetStack().GetFloor()) {}
    // Each exchange hands the caller's object back to the context and leaves the call's own in the
    // saved field, whose count is then dropped. Dropping before the exchange would release the
    // caller's object instead.
    ~CallFrame() {
        VQActionEngine::Get().State() = state;
        if (thisReplaced) {
            context.ExchangeThis(savedThis);
            if (savedThis) savedThis->DropCount();  // the call's this
        }
        if (homeReplaced) {
            context.ExchangeHome(savedHome);
            if (savedHome) savedHome->DropCount();  // the call's home
        }
        context.GetStack().SetFloor(floor);
    }
    // Only the first call sets the caller's this aside. A later one replaces just the call's this;
    // exchanging again would put the caller's object back into the context and lose it from
    // savedThis.
    void SetThis(VQRenderActionObject* t) {
        if (!thisReplaced) context.ExchangeThis(savedThis);
        thisReplaced = true;
        context.SetThis(t);
    }
    // Once per call: the home of the call (null for none).
    void SetHome(VQRenderActionObject* home) {
        // The count taken here is the one the destructor drops after exchanging back. A second
        // SetHome would overwrite savedHome and lose the caller's home.
        if (home) home->AddCount();
        savedHome = home;
        context.ExchangeHome(savedHome);
        homeReplaced = true;
    }
};

// A leaf native called while a block of this context runs: it reads no home and leaves
// the interpreter state alone, so only this and the stack floor are set for it (and put
// back however it ends); a fault it raises leaves through the running block's entry.
void InvokeLeafNative(VQRenderActionContext& context, VQActionNative native, VQRenderActionObject* thisObject,
                      int argumentCount, int base) {
    VQActionEngine& engine = VQActionEngine::Get();
    // Entered before the guard below exists, so LeaveBlock is run only for an EnterBlock that
    // returned.
    engine.EnterBlock();  // the same level count and limit as the general path
    VQActionValueList& stack = context.GetStack();
    struct Restore {
        VQActionEngine& engine;
        VQRenderActionContext& context;
        int floor;
        VQRenderActionObject* savedThis = nullptr;  // with the context's count
        bool thisReplaced = false;
        ~Restore() {
            if (thisReplaced) {
                context.ExchangeThis(savedThis);
                if (savedThis) savedThis->DropCount();
            }
            context.GetStack().SetFloor(floor);
            engine.LeaveBlock();
        }
    } restore{engine, context, stack.GetFloor()};
    VQRenderActionObject* t = thisObject ? thisObject->Dereference() : nullptr;
    // For a pending super the context keeps the caller's this, so the native works on the object
    // under construction or in use there. The test must come before m_pendingSuper is cleared
    // below.
    if (t && !IsPendingSuper(context, t)) {
        context.ExchangeThis(restore.savedThis);
        restore.thisReplaced = true;
        context.SetThis(t);
    }
    context.m_pendingSuper.SetUndefined();
    // A result left from earlier would otherwise be taken for this native's own when it sets none.
    if (context.HasResult()) context.ClearResult();  // else it is undefined already
    // The floor keeps the caller's values below base apart from the native's arguments. With 5
    // values and 2 arguments base is 3; the truncation below returns to 3 whatever the native
    // popped or pushed above it, and the result makes 4.
    stack.SetFloor(base);
    native(context, argumentCount);
    stack.Truncate(base);
    if (!context.HasResult()) {
        stack.PushUndefined();
    } else if (context.PeekResult().IsPlainCopy()) {
        // A number or a boolean: copied, with nothing to hand over.
        stack.PushValue(context.PeekResult());
        context.ClearResult();
    } else {
        stack.PushMove(context.TakeResult());
    }
}

// A native with a call frame of its own: an entry, the interpreter state set aside, this
// and the home. Kept apart from the leaf call, which needs none of its set-up.
[[gnu::noinline]] void InvokeNativeWithFrame(VQRenderActionContext& context, const VQRenderActionObject& function,
                                             VQRenderActionObject* thisObject, int argumentCount,
                                             VQRenderActionObject* home, int base) {
    VQActionValueList& stack = context.GetStack();
    // A copy of its own, since the native may overwrite the variable or member that function
    // refers to while held is still needed for the home.
    VQRenderActionObject held(function);
    VQActionNative native = held.Dereference()->GetNative();
    // A function value with no native behind it still keeps the stack contract: arguments out,
    // undefined in.
    if (!native) {
        stack.Truncate(base);
        stack.PushUndefined();
        return;
    }
    VQActionEntry entry(context, base);
    entry.Run([&] {
        // A native that calls natives (call.call(call, ...)) nests without running a
        // block: it counts as a level of recursion too.
        VQActionEngine& engine = VQActionEngine::Get();
        engine.EnterBlock();
        struct Leave {
            VQActionEngine& engine;
            ~Leave() { engine.LeaveBlock(); }
        } leave{engine};
        CallFrame frame(context);
        VQRenderActionObject* t = thisObject ? thisObject->Dereference() : nullptr;
        // Worked out before m_pendingSuper is cleared, as both the choice of this and the choice
        // of home depend on it.
        bool isSuper = IsPendingSuper(context, t);
        if (t && !isSuper) frame.SetThis(t);
        frame.SetHome(HomeFor(t, isSuper, held.Dereference(), home));
        context.m_pendingSuper.SetUndefined();
        context.ClearResult();
        stack.SetFloor(base);
        native(context, argumentCount);
        // Taken into a local before the arguments are cut off, then pushed in their place; a
        // native that set no result yields undefined.
        VQRenderActionObject result = context.HasResult() ? context.TakeResult() : VQRenderActionObject();
        stack.Truncate(base);
        stack.PushMove(std::move(result));
        context.ClearResult();
    });
}
}  // namespace

// Clamps the count before deriving base from it, so base matches the arguments really used: 7
// values with 2 arguments give base 5. The leaf path is open only while a block of this same
// context runs, because it sets up no entry for a fault to leave through. A null native takes the
// framed path, which answers undefined.
void InvokeNativeFunction(VQRenderActionContext& context, const VQRenderActionObject& function,
                          VQRenderActionObject* thisObject, int argumentCount, VQRenderActionObject* home) {
    VQActionValueList& stack = context.GetStack();
    argumentCount = ClampArguments(stack, argumentCount);
    int base = stack.GetTotalCount() - argumentCount;
    VQActionNative native = function.Dereference()->GetNative();
    if (native && VQActionEngine::Get().GetRunningContext() == &context && VQActionLeafNatives::IsLeaf(native)) {
        InvokeLeafNative(context, native, thisObject, argumentCount, base);
        return;
    }
    InvokeNativeWithFrame(context, function, thisObject, argumentCount, home, base);
}

namespace VQActionScriptCall {
// Null when the target is not a display object, so a caller can pass whatever it holds and test
// the answer.
VQRenderActionObject* MovieRootOf(VQRenderActionObject* target) {
    VQRenderActionDisplayObject* display = VQAsDisplayObject(target);
    return display ? display->GetMovieRootObject() : nullptr;
}

VQRenderActionObject* ParentClipOf(VQRenderActionObject* object) {
    VQRenderActionMovieClip* clip = VQAsMovieClip(object);
    return clip ? clip->GetParentClip() : nullptr;
}

// Kept out of line: the common call comes from running script.
[[gnu::noinline]] void RunScriptCallFromOutside(VQRenderActionContext& context, VQActionEngine& engine,
                                                VQRenderActionFunction* function, VQRenderActionObject* thisObject,
                                                int argumentCount, VQRenderActionObject* home, int base) {
    // The entry is given base, the height below the arguments, just as the framed native call
    // does; a call that comes from running script has an entry already.
    VQActionEntry(context, base).Run(
        [&] { RunScriptCall(context, engine, function, thisObject, argumentCount, home, base); });
}

// Expects the argument count as the second value from the top, with the arguments below it. The
// count has to be read before the two values are cut off. With 6 values and a count of 2, the
// stack is cut to 4 and the call then turns the 2 arguments into one result, leaving 3.
[[gnu::noinline]] void CallLocalFunction(VQRenderActionContext& context, VQRenderActionFunction* function,
                                         VQRenderActionObject* holder) {
    VQActionValueList& stack = context.GetStack();
    const int argumentCount = stack.Top(1)->Dereference()->GetInteger();
    stack.Truncate(stack.GetTotalCount() - 2);
    Call(context, function, holder, argumentCount);
}

[[gnu::noinline]] void CallLocalFunction(VQRenderActionContext& context, VQRenderActionFunction* function,
                                         VQRenderActionObject* holder, int argumentCount) {
    Call(context, function, holder, argumentCount);
}

// Takes the short route only when both the running context and the running player are the ones
// this call belongs to; otherwise it makes an ordinary call. The holder is used only in that
// ordinary call, since a body that merely computes reads no this. Nothing here tests that the body
// is of that kind: the caller has to know it.
[[gnu::noinline]] void CallComputingFunction(VQRenderActionContext& context, VQActionEngine& engine,
                                             VQRenderActionFunction* function, VQRenderActionObject* holder,
                                             int argumentCount) {
    VQActionValueList& stack = context.GetStack();
    if (engine.GetRunningContext() != &context || engine.GetRunningPlayer() != context.GetPlayer()) {
        Call(context, function, holder, argumentCount);
        return;
    }
    argumentCount = ClampArguments(stack, argumentCount);
    RunComputingCall(context, engine, function, function->GetCallPlan(), argumentCount,
                     stack.GetTotalCount() - argumentCount);
}
}  // namespace VQActionScriptCall

void CallScriptFunction(VQRenderActionContext& context, VQRenderActionFunction* function,
                        VQRenderActionObject* thisObject, int argumentCount, VQRenderActionObject* home) {
    VQActionScriptCall::Call(context, function, thisObject, argumentCount, home);
}

// Dispatches on the value after following references, script first, then native. A value that is
// no function still swaps its arguments for undefined, so callers can pop one result without
// checking: 3 arguments on top of n values leave n + 1.
void CallFunctionValue(VQRenderActionContext& context, const VQRenderActionObject& function,
                       VQRenderActionObject* thisObject, int argumentCount, VQRenderActionObject* home) {
    const VQRenderActionObject* target = function.Dereference();
    if (VQRenderActionFunction* script = VQAsScriptFunction(target)) {
        CallScriptFunction(context, script, thisObject, argumentCount, home);
    } else if (target->GetType() == kActionNativeFunction) {
        InvokeNativeFunction(context, *target, thisObject, argumentCount, home);
    } else {
        VQActionValueList& stack = context.GetStack();
        stack.Drop(ClampArguments(stack, argumentCount));
        stack.PushUndefined();
    }
}

// A false answer leaves the arguments on the stack, so the caller can try another kind of call
// with them or must remove them itself.
bool CallNativeFunctionValue(VQRenderActionContext& context, const VQRenderActionObject& function,
                             VQRenderActionObject* thisObject, int argumentCount) {
    if (function.Dereference()->GetType() != kActionNativeFunction) return false;
    InvokeNativeFunction(context, function, thisObject, argumentCount);
    return true;
}

// The script counterpart of CallNativeFunctionValue, with the same rule: on false the arguments
// are still there.
bool CallScriptFunctionValue(VQRenderActionContext& context, const VQRenderActionObject& function,
                             VQRenderActionObject* thisObject, int argumentCount) {
    VQRenderActionFunction* script = VQAsScriptFunction(&function);
    if (!script) return false;
    CallScriptFunction(context, script, thisObject, argumentCount);
    return true;
}

bool CallMethodByName(VQRenderActionContext& context, const VQString& name, VQRenderActionObject* object,
                      int argumentCount) {
    if (!object) return false;
    VQRenderActionObject* self = object->Dereference();
    // Holds the function found for the length of the call, even if the method reassigns the member
    // it came from.
    VQRenderActionObject method;
    if (!self->GetMember(VQRenderActionObject(name), method) || !method.Dereference()->IsFunction()) return false;
    CallFunctionValue(context, method, self, argumentCount);
    return true;
}

// Relies on every call leaving one value: the pop takes exactly that result, and the stack ends
// lower by the number of arguments.
VQRenderActionObject VQActionCallForResult(VQRenderActionContext& context, const VQRenderActionObject& function,
                                           VQRenderActionObject* thisObject, int argumentCount) {
    CallFunctionValue(context, function, thisObject, argumentCount);
    VQRenderActionObject result;
    context.GetStack().PopInto(result);
    return result;
}

namespace {
// Runs a call from native code on the context of the player that owns the object.
// The arguments, when given, are pushed onto the stack of the context that runs the call.
bool CallFromNative(const VQRenderActionObject& function, VQRenderActionObject* thisObject, int argumentCount,
                    VQRenderActionObject* out, bool script, const VQRenderActionObject* arguments = nullptr) {
    const VQRenderActionObject* target = function.Dereference();
    VQRenderActionFunction* scriptFunction = script ? VQAsScriptFunction(target) : nullptr;
    // The script flag must match the kind of function: a native passed with script set, or the
    // reverse, is refused before anything changes.
    if (script ? !scriptFunction : target->GetType() != kActionNativeFunction) return false;
    VQRenderActionObject* self = thisObject ? thisObject->Dereference() : nullptr;
    // The owner of this decides first, then the owner of a script function. A native has no such
    // second choice, so a native called with a null or uncounted this answers false.
    VQActionPlayer* player = self && self->IsCounted() ? self->GetOwner() : nullptr;
    if (!player && scriptFunction) player = scriptFunction->GetOwner();
    if (!player) return false;
    VQRenderActionContext& context = player->GetContext();

    VQVariableScope* saved = context.GetScope();
    // The extra reference keeps the caller's scope alive while the context points at another one;
    // the guard below gives it up only after the scope is back in place.
    if (saved) saved->AddRef();
    if (scriptFunction) {
        if (VQVariableScope* scope = scriptFunction->GetDefiningScope()) context.SetScope(scope);
    } else if (VQRenderActionMovieClip* clip = VQAsMovieClip(self)) {
        // A native on a clip runs in the clip's timeline scope; the context fetches it
        // when the native (or a call it makes) first asks for the scope.
        context.SetTimelineScopeOf(clip);
    }
    struct Restore {
        VQRenderActionContext& context;
        VQVariableScope* saved;
        ~Restore() {
            context.SetScope(saved);
            if (saved) saved->Release();
        }
    } restore{context, saved};

    VQActionValueList& stack = context.GetStack();
    // Measured before the arguments are pushed, so it is the height to return to. When the caller
    // pushed them itself, they must already be on this context's stack and are counted in here.
    const int before = stack.GetTotalCount();
    if (arguments)
        for (int i = argumentCount - 1; i >= 0; --i) stack.PushValue(arguments[i]);
    if (scriptFunction) CallScriptFunction(context, scriptFunction, self, argumentCount);
    else InvokeNativeFunction(context, *target, self, argumentCount);
    VQRenderActionObject result;
    stack.PopInto(result);
    // Cuts off arguments the call left behind, for instance when it used fewer than were pushed.
    // Done only for arguments pushed here: with 2 pushed by the caller, before is 6 and the stack
    // rightly ends at 4.
    if (arguments && stack.GetTotalCount() > before) stack.Truncate(before);
    if (out) out->CopyFrom(result, false);
    context.GetStack().ClearFreeNodes();
    return true;
}
}  // namespace

// For script functions only; a native function value answers false. The arguments are expected on
// the stack of the player's context.
bool CallFunctionWithThis(const VQRenderActionObject& function, VQRenderActionObject* thisObject, int argumentCount,
                          VQRenderActionObject* out) {
    return CallFromNative(function, thisObject, argumentCount, out, true);
}

// For native functions only, and this must be a counted object with an owner, as that is where the
// player comes from.
bool CallNativeFunctionWithResult(const VQRenderActionObject& function, VQRenderActionObject* thisClip,
                                  int argumentCount, VQRenderActionObject* out) {
    return CallFromNative(function, thisClip, argumentCount, out, false);
}

// The member name of object when it is a script or native function.
static bool CallsMethodOf(const VQString& name, VQRenderActionObject* self, VQRenderActionObject& method) {
    if (!self->GetMember(VQRenderActionObject(name), method)) return false;
    // The type is read through references, so a member that refers to a function counts as one.
    const int type = method.Dereference()->GetType();
    return type == kActionFunction || type == kActionNativeFunction;
}

// Finds the method, then passes its kind on as the script flag, so script and native methods both
// work. The arguments are already on the stack and stay there when no method is found.
bool CallMethodByNameWithResult(const VQString& name, VQRenderActionObject* object, int argumentCount,
                                VQRenderActionObject* out) {
    if (!object) return false;
    VQRenderActionObject* self = object->Dereference();
    VQRenderActionObject method;
    if (!CallsMethodOf(name, self, method)) return false;
    return CallFromNative(method, self, argumentCount, out, method.Dereference()->GetType() == kActionFunction);
}

bool CallFunctionWithArguments(const VQRenderActionObject& function, VQRenderActionObject* thisObject,
                               const VQRenderActionObject* arguments, int count, VQRenderActionObject* out) {
    // A null array is accepted with a count of 0 only; then nothing is pushed and there is nothing
    // to cut off afterwards.
    if (count < 0 || (count > 0 && !arguments)) return false;
    const bool script = function.Dereference()->GetType() == kActionFunction;
    // With no this there is nothing to hold: a script function can still run on its owner's
    // player, while a native is refused for want of one.
    if (!thisObject) return CallFromNative(function, nullptr, count, out, script, arguments);
    VQRenderActionObject hold(thisObject->Dereference());
    return CallFromNative(function, hold.Dereference(), count, out, script, arguments);
}

// The method is looked up before any argument is pushed, so a failed lookup leaves the stack as it
// was.
bool CallMethodWithArguments(const VQString& name, VQRenderActionObject* object, const VQRenderActionObject* arguments,
                             int count, VQRenderActionObject* out) {
    if (!object) return false;
    VQRenderActionObject* self = object->Dereference();
    VQRenderActionObject method;
    if (!CallsMethodOf(name, self, method)) return false;
    return CallFunctionWithArguments(method, self, arguments, count, out);
}

// Without accessor data the answer is undefined, and a native accessor with no getter gives
// undefined too. An accessor whose getter is not a script function is copied to out as it stands.
// Results pass through a local, so out is written only once the getter has returned.
void VQActionInvokeGetter(VQRenderActionContext& context, const VQRenderActionObject& accessor,
                          VQRenderActionObject* object, VQRenderActionObject& out) {
    const VQActionAccessor* a = accessor.GetAccessor();
    if (!a) {
        out.SetUndefined();
        return;
    }
    if (accessor.GetType() == kActionNativeAccessor) {
        VQRenderActionObject result;
        if (a->nativeGetter) a->nativeGetter(context, object, result);
        out = std::move(result);
        return;
    }
    // The copy keeps the getter in hand while it runs, as function is a pointer obtained from it.
    VQRenderActionObject getter(a->getter);
    VQRenderActionFunction* function = VQAsScriptFunction(&getter);
    if (!function) {
        out.CopyFrom(accessor, false);
        return;
    }
    CallScriptFunction(context, function, object, 0);
    VQRenderActionObject result;
    context.GetStack().PopInto(result);
    out = std::move(result);
}

// A native accessor returns its setter's own answer, or false without one. For script, true means
// the setter was called; the value is pushed only once a script function is known, so a false
// answer leaves the stack alone.
bool VQActionInvokeSetter(VQRenderActionContext& context, const VQRenderActionObject& accessor,
                          VQRenderActionObject* object, const VQRenderActionObject& value) {
    const VQActionAccessor* a = accessor.GetAccessor();
    if (!a) return false;
    if (accessor.GetType() == kActionNativeAccessor) return a->nativeSetter && a->nativeSetter(context, object, value);
    VQRenderActionObject setter(a->setter);
    VQRenderActionFunction* function = VQAsScriptFunction(&setter);
    if (!function) return false;
    context.GetStack().PushValue(value);
    CallScriptFunction(context, function, object, 1);
    // Discards the setter's result: from n values, the push makes n + 1, the call swaps the
    // argument for its result, and this returns to n.
    context.GetStack().Drop(1);
    return true;
}
