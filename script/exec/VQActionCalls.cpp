#include "script/exec/VQActionCalls.h"

#include <optional>

#include "script/builtins/VQActionLeafNatives.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionFunction.h"
#include "script/exec/VQActionCode.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionEntry.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
bool IsPendingSuper(VQRenderActionContext& context, const VQRenderActionObject* t) {
    const VQRenderActionObject* pending = context.m_pendingSuper.GetTarget();
    return pending && t && pending == t;
}

// The prototype a call on t searches: its own "__proto__", else its type's prototype.
inline VQRenderActionObject* PrototypeOf(VQRenderActionObject* t) {
    if (VQRenderActionVariable* link = t->MayHaveProtoMember() ? t->FindOwnProtoMember() : nullptr) {
        VQRenderActionObject* target = link->m_value.Dereference();
        if (target->IsCounted()) return target;
    }
    VQActionPlayer* player = t->GetEffectiveOwner();
    return player ? player->GetTypePrototype(t->GetType()) : nullptr;
}

VQRenderActionObject* HomeOfFunctionFor(VQRenderActionObject* t, VQRenderActionObject* function);

// The home object recorded for a call: where the method was found (null for none).
inline VQRenderActionObject* HomeFor(VQRenderActionObject* t, bool isSuper, VQRenderActionObject* function,
                              VQRenderActionObject* home) {
    if (home) return home->Dereference();
    if (t && !isSuper) return PrototypeOf(t);
    return HomeOfFunctionFor(t, function);
}

// The home of a call without this, or of a super call: the prototype of the owner.
VQRenderActionObject* HomeOfFunctionFor(VQRenderActionObject* t, VQRenderActionObject* function) {
    VQRenderActionObject* owner = t ? t : function;
    if (!owner) return nullptr;
    VQRenderActionObject prototype;
    owner->GetMember(VQActionName::Prototype(), prototype);
    VQRenderActionObject* target = prototype.GetTarget();
    return target && target->Dereference()->IsCounted() ? target->Dereference() : nullptr;
}

// Saves the part of the context that every call changes and restores it at the end,
// also when a fault or a script exception leaves the call. this and the home are set
// aside only when the call changes them.
struct CallFrame {
    VQRenderActionContext& context;
    VQActionInterpreterState state;
    VQRenderActionObject* savedThis = nullptr;  // with the context's count
    VQRenderActionObject* savedHome = nullptr;  // with the context's count
    bool thisReplaced = false;
    bool homeReplaced = false;
    int floor;

    explicit CallFrame(VQRenderActionContext& c)
        : context(c), state(VQActionEngine::Get().State()), floor(c.GetStack().GetFloor()) {}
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
    void SetThis(VQRenderActionObject* t) {
        if (!thisReplaced) context.ExchangeThis(savedThis);
        thisReplaced = true;
        context.SetThis(t);
    }
    // Once per call: the home of the call (null for none).
    void SetHome(VQRenderActionObject* home) {
        if (home) home->AddCount();
        savedHome = home;
        context.ExchangeHome(savedHome);
        homeReplaced = true;
    }
};

int ClampArguments(VQActionValueList& stack, int argumentCount) {
    if (argumentCount < 0) return 0;
    return argumentCount > stack.GetCount() ? stack.GetCount() : argumentCount;
}
}  // namespace

namespace {
// A leaf native called while a block of this context runs: it reads no home and leaves
// the interpreter state alone, so only this and the stack floor are set for it (and put
// back however it ends); a fault it raises leaves through the running block's entry.
void InvokeLeafNative(VQRenderActionContext& context, VQActionNative native, VQRenderActionObject* thisObject,
                      int argumentCount, int base) {
    VQActionEngine& engine = VQActionEngine::Get();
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
    if (t && !IsPendingSuper(context, t)) {
        context.ExchangeThis(restore.savedThis);
        restore.thisReplaced = true;
        context.SetThis(t);
    }
    context.m_pendingSuper.SetUndefined();
    if (context.HasResult()) context.ClearResult();  // else it is undefined already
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
}  // namespace

namespace {
// A native with a call frame of its own: an entry, the interpreter state set aside, this
// and the home. Kept apart from the leaf call, which needs none of its set-up.
[[gnu::noinline]] void InvokeNativeWithFrame(VQRenderActionContext& context, const VQRenderActionObject& function,
                                             VQRenderActionObject* thisObject, int argumentCount,
                                             VQRenderActionObject* home, int base) {
    VQActionValueList& stack = context.GetStack();
    VQRenderActionObject held(function);
    VQActionNative native = held.Dereference()->GetNative();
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
        bool isSuper = IsPendingSuper(context, t);
        if (t && !isSuper) frame.SetThis(t);
        frame.SetHome(HomeFor(t, isSuper, held.Dereference(), home));
        context.m_pendingSuper.SetUndefined();
        context.ClearResult();
        stack.SetFloor(base);
        native(context, argumentCount);
        VQRenderActionObject result = context.HasResult() ? context.TakeResult() : VQRenderActionObject();
        stack.Truncate(base);
        stack.PushMove(std::move(result));
        context.ClearResult();
    });
}
}  // namespace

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

namespace {
// A script call on the context: what the call changes is set aside when it starts and
// given back when it ends, also when a fault or a script exception leaves it; the
// call's scope (which takes the place of the caller's, with the call's count on it)
// ends last.
struct ScriptCallFrame {
    VQRenderActionContext& context;
    VQActionEngine& engine;
    VQVariableScope* callScope;
    VQActionInterpreterState state;
    VQVariableScope* scope;                     // the caller's, with the context's count
    VQRenderActionObject* savedThis = nullptr;  // with the context's count, when replaced
    VQRenderActionObject* home = nullptr;       // the caller's, with the context's count
    VQRenderActionObject* function = nullptr;   // the caller's, with the context's count
    VQActionBlock* poolHolder;
    VQActionBlock* block;
    int floor;
    int superRegister;
    bool returned;
    bool thisReplaced = false;
    // The caller's return value, made only when the caller had returned.
    std::optional<VQRenderActionObject> returnValue;

    ScriptCallFrame(VQRenderActionContext& c, VQActionEngine& e, VQVariableScope* callScope)
        : context(c),
          engine(e),
          callScope(callScope),
          state(e.State()),
          scope(c.ExchangeScope(callScope)),
          poolHolder(c.GetPoolHolder()),
          block(c.GetBlock()),
          floor(c.GetStack().GetFloor()),
          superRegister(c.m_superRegister),
          returned(c.m_returned) {
        c.ExchangeHome(home);
        c.ExchangeFunction(function);
        // The caller's return value counts only once it has returned (a call in a
        // finally block after a Return).
        if (returned) c.m_returnValue.SwapContents(returnValue.emplace());
        c.m_returned = false;
    }
    ~ScriptCallFrame() {
        engine.State() = state;
        if (thisReplaced) {
            context.ExchangeThis(savedThis);
            if (savedThis) savedThis->DropCount();  // the call's this
        }
        context.ExchangeHome(home);
        if (home) home->DropCount();  // the call's home
        context.GetStack().SetFloor(floor);
        VQVariableScope* current = context.ExchangeScope(scope);
        if (current != callScope) {
            // Someone put another scope in and released the call's: even the counts out.
            if (current) current->DropCount();
            callScope->AddCount();
        }
        context.SetPoolHolder(poolHolder);
        context.SetBlock(block);
        context.ExchangeFunction(function);
        if (function) function->DropCount();  // the callee
        context.m_superRegister = superRegister;
        context.m_returned = returned;
        context.m_returnValue.Reset();
        if (returned) context.m_returnValue.SwapContents(*returnValue);
        callScope->EndCall(engine.m_freeScopes);
    }
    void SetThis(VQRenderActionObject* t) {
        context.ExchangeThis(savedThis);
        thisReplaced = true;
        context.SetThis(t);
    }
};

VQRenderActionObject* MovieRootOf(VQRenderActionObject* target) {
    VQRenderActionDisplayObject* display = VQAsDisplayObject(target);
    return display ? display->GetMovieRootObject() : nullptr;
}

VQRenderActionObject* ParentClipOf(VQRenderActionObject* object) {
    VQRenderActionMovieClip* clip = VQAsMovieClip(object);
    return clip ? clip->GetParentClip() : nullptr;
}
}  // namespace

namespace {
// The body of a script call from its start, on the call's fresh scope (no with entries).
inline void RunCallBody(VQRenderActionContext& context, VQActionEngine& engine, VQActionCode& code) {
    if (code.GetLength() < 1) return;
    engine.EnterBlock();
    ++context.m_depth;
    struct Leave {
        VQActionEngine& engine;
        VQRenderActionContext& context;
        ~Leave() {
            engine.LeaveBlock();
            --context.m_depth;
        }
    } leave{engine, context};
    engine.CountAction();
    VQActionInterpreterState& state = engine.State();
    state.bytes = code.GetBytes();
    state.code = &code;
    state.pc = 0;
    state.length = code.GetLength();
    // The loop sets the record of every op before its handler runs; the frame gives
    // the caller's back.
    state.op = nullptr;
    state.withBase = 0;  // a call's scope starts without with entries
    RunCallLoop(context, engine, state.length);
}

// The call itself, once the way into script is settled; function is held by the caller.
// Inline in both ways in: a call from running script pays no call of its own for it.
[[gnu::always_inline]] inline void RunScriptCall(VQRenderActionContext& context, VQActionEngine& engine,
                                                 VQRenderActionFunction* function, VQRenderActionObject* thisObject,
                                                 int argumentCount, VQRenderActionObject* home, int base) {
    VQActionValueList& stack = context.GetStack();
    VQActionBlock* block = function->GetBlock().get();  // the function keeps it
    const VQActionFunctionRecord& record = function->GetRecord();
    // Read once: the stores of the call's set-up would make the compiler read them again.
    const uint16_t flags = record.flags;
    VQActionCode& code = function->GetCode();
    VQActionPlayer* player = function->GetOwner() ? function->GetOwner() : context.GetPlayer();
    VQRenderActionObject* callerFunction = context.GetFunction();
    VQRenderActionObject* callerTarget = context.GetScope() ? context.GetScope()->GetTarget() : nullptr;
    // The function runs on the clip it was defined in (its timeline commands, relative
    // paths and _root), not on its caller's; one defined outside any clip runs on the
    // caller's.
    VQVariableScope* defining = function->GetDefiningScope();
    VQRenderActionObject* baseTarget = defining && VQAsDisplayObject(defining->GetTarget()) ? defining->GetTarget() : callerTarget;
    VQVariableScope* scope = VQVariableScope::CreateForCall(engine.m_freeScopes, player, baseTarget, defining, context.m_registers);
    ScriptCallFrame frame(context, engine, scope);
    context.SetPoolHolder(block);
    context.SetBlock(block);
    context.SetFunction(function);
    if (context.HasResult()) context.ClearResult();

    VQRenderActionObject* t = thisObject ? thisObject->Dereference() : nullptr;
    bool isSuper = IsPendingSuper(context, t);
    if (t && !isSuper) frame.SetThis(t);
    // A body that looks no name up reads neither "super" (through the home) nor
    // "arguments", and makes no closure that could: its call needs neither.
    const bool namesNothing =
        !(flags & (kPreloadArguments | kPreloadSuper)) && code.ResolvesNoNames();
    VQRenderActionObject* homeObject = namesNothing ? nullptr : HomeFor(t, isSuper, function, home);
    if (homeObject) context.SetHome(homeObject);  // the frame left none
    context.m_pendingSuper.SetUndefined();

    // The arguments, popped first-argument-first, are kept for the arguments object,
    // which is made when something names it. A parameter with a register lives in
    // the register alone; the others are locals.
    const bool function2 = record.isFunction2;
    const int parameterCount = int(record.parameters.size());
    if (function2) scope->SetOwnRegisters(record.registerCount);
    if (!namesNothing)
        scope->KeepArguments(stack, base, argumentCount, callerFunction, function, parameterCount,
                             !function2 || (flags & kPreloadArguments));
    stack.SetFloor(stack.GetTotalCount());
    std::optional<VQRenderActionObject> argumentsRef;  // made only for a function that preloads it
    if (function2 && (flags & kPreloadArguments)) argumentsRef.emplace(scope->MakeArgumentsObject());
    const VQActionFunctionRecord::Parameter* parameters = record.parameters.data();
    // The arguments lie first-argument-on-top from base (read from the stack each time:
    // a setter that a local's write runs may move it).
    const int firstArgument = base + argumentCount - 1;
    for (int i = 0; i < parameterCount; ++i) {
        const VQActionFunctionRecord::Parameter& parameter = parameters[i];
        VQRenderActionObject* reg = function2 && parameter.reg > 0 ? scope->GetRegister(parameter.reg) : nullptr;
        if (reg) {
            if (i < argumentCount) reg->Assign(*stack.SlotAt(firstArgument - i));
            continue;
        }
        scope->ShadowArguments(parameter.name);
        VQRenderActionObject* activation = scope->ActivationFor(parameter.name, true);
        activation->SetMember(parameter.name, i < argumentCount ? *stack.SlotAt(firstArgument - i) : VQRenderActionObject(), 0);
    }

    // Preloaded registers, from 1 in this order.
    context.m_superRegister = -1;
    if (function2 && (flags & kPreloadAny)) {
        int next = 1;
        auto put = [&](const VQRenderActionObject& value) {
            if (VQRenderActionObject* reg = scope->GetRegister(next)) reg->Assign(value);
            return next++;
        };
        if (flags & kPreloadThis) {
            VQRenderActionObject self;
            if (VQRenderActionObject* current = context.GetThis()) self.SetReference(current);
            put(self);
        }
        if (flags & kPreloadArguments) put(*argumentsRef);
        if (flags & kPreloadSuper) {
            VQRenderActionObject super;
            if (homeObject) homeObject->GetMember(VQActionName::Constructor(), super);
            int index = put(super);
            if (index < scope->GetRegisterCount()) context.m_superRegister = index;
        }
        if (flags & kPreloadRoot) {
            VQRenderActionObject root;
            if (VQRenderActionObject* r = MovieRootOf(baseTarget)) root.SetReference(r);
            put(root);
        }
        if (flags & kPreloadParent) {
            VQRenderActionObject parent;
            VQRenderActionObject* p = VQAsMovieClip(t) ? ParentClipOf(t) : ParentClipOf(baseTarget);
            if (p) parent.SetReference(p);
            put(parent);
        }
        if (flags & kPreloadGlobal) {
            VQRenderActionObject global;
            if (context.GetGlobal()) global.SetReference(context.GetGlobal());
            put(global);
        }
    }

    RunCallBody(context, engine, code);

    if (scope->GetWithCount()) scope->TruncateWith(0);
    stack.Truncate(base);  // the frame puts the caller's floor back
    if (!context.m_returned) stack.PushUndefined();
    else if (context.m_returnValue.IsPlainCopy()) stack.PushValue(context.m_returnValue);  // owns nothing to move
    else stack.PushMove(std::move(context.m_returnValue));
}

// A call that starts a run of script, or comes from another context: through an entry.
[[gnu::noinline]] void RunScriptCallFromOutside(VQRenderActionContext& context, VQActionEngine& engine,
                                                VQRenderActionFunction* function, VQRenderActionObject* thisObject,
                                                int argumentCount, VQRenderActionObject* home, int base) {
    VQActionEntry(context, base).Run(
        [&] { RunScriptCall(context, engine, function, thisObject, argumentCount, home, base); });
}
}  // namespace

void CallScriptFunction(VQRenderActionContext& context, VQRenderActionFunction* function,
                        VQRenderActionObject* thisObject, int argumentCount, VQRenderActionObject* home) {
    VQActionValueList& stack = context.GetStack();
    argumentCount = ClampArguments(stack, argumentCount);
    int base = stack.GetTotalCount() - argumentCount;
    if (!function) {
        stack.Truncate(base);
        stack.PushUndefined();
        return;
    }
    // The caller holds the function until the call's frame takes its own count on it
    // (nothing runs before then), and nothing reads it once the frame has let go.
    VQActionEngine& engine = VQActionEngine::Get();
    // What the call makes and nothing keeps (its locals, objects it made) goes at once.
    VQActionEngine::YoungScope young(engine);
    if (engine.GetRunningContext() == &context && engine.GetRunningPlayer() == context.GetPlayer()) {
        // A call from script running on this context: the way in is already set up.
        RunScriptCall(context, engine, function, thisObject, argumentCount, home, base);
    } else {
        RunScriptCallFromOutside(context, engine, function, thisObject, argumentCount, home, base);
    }
    young.Release();
}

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

bool CallNativeFunctionValue(VQRenderActionContext& context, const VQRenderActionObject& function,
                             VQRenderActionObject* thisObject, int argumentCount) {
    if (function.Dereference()->GetType() != kActionNativeFunction) return false;
    InvokeNativeFunction(context, function, thisObject, argumentCount);
    return true;
}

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
    VQRenderActionObject method;
    if (!self->GetMember(VQRenderActionObject(name), method) || !method.Dereference()->IsFunction()) return false;
    CallFunctionValue(context, method, self, argumentCount);
    return true;
}

VQRenderActionObject VQActionCallForResult(VQRenderActionContext& context, const VQRenderActionObject& function,
                                           VQRenderActionObject* thisObject, int argumentCount) {
    CallFunctionValue(context, function, thisObject, argumentCount);
    VQRenderActionObject result;
    context.GetStack().PopInto(result);
    return result;
}

namespace {
// Runs a call from native code on the context of the player that owns the object.
bool CallFromNative(const VQRenderActionObject& function, VQRenderActionObject* thisObject, int argumentCount,
                    VQRenderActionObject* out, bool script) {
    const VQRenderActionObject* target = function.Dereference();
    VQRenderActionFunction* scriptFunction = script ? VQAsScriptFunction(target) : nullptr;
    if (script ? !scriptFunction : target->GetType() != kActionNativeFunction) return false;
    VQRenderActionObject* self = thisObject ? thisObject->Dereference() : nullptr;
    VQActionPlayer* player = self && self->IsCounted() ? self->GetOwner() : nullptr;
    if (!player && scriptFunction) player = scriptFunction->GetOwner();
    if (!player) return false;
    VQRenderActionContext& context = player->GetContext();

    VQVariableScope* scope = nullptr;
    if (scriptFunction) scope = scriptFunction->GetDefiningScope();
    else if (VQRenderActionMovieClip* clip = VQAsMovieClip(self)) scope = clip->GetTimelineScope();
    VQVariableScope* saved = context.GetScope();
    if (saved) saved->AddRef();
    if (scope) context.SetScope(scope);
    struct Restore {
        VQRenderActionContext& context;
        VQVariableScope* saved;
        ~Restore() {
            context.SetScope(saved);
            if (saved) saved->Release();
        }
    } restore{context, saved};

    if (scriptFunction) CallScriptFunction(context, scriptFunction, self, argumentCount);
    else InvokeNativeFunction(context, *target, self, argumentCount);
    VQRenderActionObject result;
    context.GetStack().PopInto(result);
    if (out) out->CopyFrom(result, false);
    context.GetStack().ClearFreeNodes();
    return true;
}
}  // namespace

bool CallFunctionWithThis(const VQRenderActionObject& function, VQRenderActionObject* thisObject, int argumentCount,
                          VQRenderActionObject* out) {
    return CallFromNative(function, thisObject, argumentCount, out, true);
}

bool CallNativeFunctionWithResult(const VQRenderActionObject& function, VQRenderActionObject* thisClip,
                                  int argumentCount, VQRenderActionObject* out) {
    return CallFromNative(function, thisClip, argumentCount, out, false);
}

bool CallMethodByNameWithResult(const VQString& name, VQRenderActionObject* object, int argumentCount,
                                VQRenderActionObject* out) {
    if (!object) return false;
    VQRenderActionObject* self = object->Dereference();
    VQRenderActionObject method;
    if (!self->GetMember(VQRenderActionObject(name), method)) return false;
    const VQRenderActionObject* target = method.Dereference();
    if (target->GetType() == kActionFunction) return CallFunctionWithThis(method, self, argumentCount, out);
    if (target->GetType() == kActionNativeFunction) return CallNativeFunctionWithResult(method, self, argumentCount, out);
    return false;
}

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
    context.GetStack().Drop(1);
    return true;
}
