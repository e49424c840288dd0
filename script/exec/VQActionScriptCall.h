#pragma once
// The way a script function is called, inline for the ops that call one (CallFunction)
// and for the calls the engine makes (VQActionCalls.cpp): the frame that sets aside what
// the call changes, the call's scope, parameters and preloaded registers, the body, and
// the young garbage of the call.

#include <optional>

#include "script/builtins/VQRenderActionFunction.h"
#include "script/exec/VQActionBlockLevel.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionCode.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"

namespace VQActionScriptCall {
// Whether t is the object a super call is pending on.
inline bool IsPendingSuper(VQRenderActionContext& context, const VQRenderActionObject* t) {
    const VQRenderActionObject* pending = context.m_pendingSuper.GetTarget();
    return pending && t && pending == t;
}

// The prototype a call on t searches: its own "__proto__", else its type's prototype.
inline VQRenderActionObject* PrototypeOf(VQRenderActionObject* t) {
    if (VQRenderActionVariable* link = t->FindOwnProtoMember()) {
        VQRenderActionObject* target = link->m_value.Dereference();
        if (target->IsCounted()) return target;
    }
    VQActionPlayer* player = t->GetEffectiveOwner();
    return player ? player->GetTypePrototype(t->GetType()) : nullptr;
}

// The home of a call without this, or of a super call: the prototype of the owner.
VQRenderActionObject* HomeOfFunctionFor(VQRenderActionObject* t, VQRenderActionObject* function);

// The home object recorded for a call: where the method was found (null for none).
inline VQRenderActionObject* HomeFor(VQRenderActionObject* t, bool isSuper, VQRenderActionObject* function,
                                     VQRenderActionObject* home) {
    if (home) return home->Dereference();
    if (t && !isSuper) return PrototypeOf(t);
    return HomeOfFunctionFor(t, function);
}

// Whether this, as the context holds it, is an object that an empty register can
// stand for.
inline bool IsPlainObjectThis(const VQRenderActionObject* t) {
    return t->IsCounted() && t->GetType() > kActionDouble && t->GetType() != kActionReference;
}

// The arguments a call takes: those it names that the stack holds.
inline int ClampArguments(VQActionValueList& stack, int argumentCount) {
    if (argumentCount < 0) return 0;
    return argumentCount > stack.GetCount() ? stack.GetCount() : argumentCount;
}

// A script call on the context: what the call changes is set aside when it starts and
// given back when it ends, also when a fault or a script exception leaves it; the
// call's scope (which takes the place of the caller's, with the call's count on it)
// ends last. A call whose body only computes (kComputing) keeps the caller's this, home
// and function, which nothing in it reads, and its scope is the one its function keeps.
template <bool kComputing>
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
    int thisRegister;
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
          thisRegister(c.m_thisRegister),
          returned(c.m_returned) {
        if constexpr (!kComputing) {
            c.ExchangeHome(home);
            c.ExchangeFunction(function);
        }
        // The caller's return value counts only once it has returned (a call in a
        // finally block after a Return).
        if (returned) c.m_returnValue.SwapContents(returnValue.emplace());
        c.m_returned = false;
    }
    ~ScriptCallFrame() {
        engine.State() = state;
        if constexpr (!kComputing) {
            if (thisReplaced) {
                context.ExchangeThis(savedThis);
                if (savedThis) savedThis->DropCount();  // the call's this
            }
            context.ExchangeHome(home);
            if (home) home->DropCount();  // the call's home
        }
        context.GetStack().SetFloor(floor);
        VQVariableScope* current = context.ExchangeScope(scope);
        if (current != callScope) {
            // Someone put another scope in and released the call's: even the counts out.
            if (current) current->DropCount();
            callScope->AddCount();
        }
        context.SetPoolHolder(poolHolder);
        context.SetBlock(block);
        if constexpr (!kComputing) {
            context.ExchangeFunction(function);
            if (function) function->DropCount();  // the callee
        }
        context.m_superRegister = superRegister;
        context.m_thisRegister = thisRegister;
        context.m_returned = returned;
        context.m_returnValue.Reset();
        if (returned) context.m_returnValue.SwapContents(*returnValue);
        if constexpr (kComputing) callScope->EndComputingCall();
        else callScope->EndCall(engine.m_freeScopes);
    }
    void SetThis(VQRenderActionObject* t) {
        context.ExchangeThis(savedThis);
        thisReplaced = true;
        context.SetThis(t);
    }
};

// Whether text is a plain variable name. The call's op, when the loop runs it, keeps the
// last text found to be one: texts are never changed in place, so a text in the same
// buffer is one too, and a call site with a constant name classifies it once.
inline bool IsPlainCalleeName(VQActionOp* op, const VQString& text) {
    if (op && text.c_str() == op->nameChars) return true;
    if (!IsPlainVariableName(text)) return false;
    if (op) {
        op->name = text;
        op->nameChars = op->name.c_str();
    }
    return true;
}

// The local that holds the function a call names, when the calling scope's own locals
// (its activation object or its timeline) hold it: with no override and no with object
// in front of them, nothing can hide a local, so the general lookup would find the same
// record. The record comes from the kept lookups, which stay right while the member
// removal epoch keeps its value (records are only appended, never renamed). holder gets
// the object that holds the local. Null: take the general way.
inline VQRenderActionVariable* FindCalleeInOwnLocals(VQRenderActionContext& context, VQActionEngine& engine,
                                                     VQActionOp* op, const VQRenderActionObject& value,
                                                     VQRenderActionObject*& holder) {
    const VQRenderActionObject* name = value.Dereference();
    VQVariableScope* scope = context.GetScope();
    if (name->GetType() != kActionString || !scope || scope->GetWithCount() ||
        context.GetOverrideKind() != VQRenderActionContext::Override::kNone)
        return nullptr;
    if (!IsPlainCalleeName(op, name->GetString())) return nullptr;
    VQRenderActionObject* activation = scope->ActivationFor(*name, false);
    if (!activation || !activation->IsCounted() || !VQRenderActionObject::KeepsOwnMembersFirst(activation->GetType()))
        return nullptr;
    VQRenderActionVariable* record = engine.m_prototypeMembers.Find(activation, *name);
    if (!record || record->m_value.IsAccessor()) return nullptr;
    holder = activation;
    return record;
}

// FindCalleeInOwnLocals for a CallFunction whose name is the text constant of a
// kCallByName run (name): the record the op kept, while its activation object is still
// the scope's and the epoch holds; else looked up and kept. A name that is no plain
// variable name, or is "arguments" (which makes the arguments object), is never kept.
inline VQRenderActionVariable* FindCalleeByConstantName(VQRenderActionContext& context, VQActionEngine& engine,
                                                        VQActionOp* call, const VQRenderActionObject& name,
                                                        VQRenderActionObject*& holder) {
    VQVariableScope* scope = context.GetScope();
    if (!scope || scope->GetWithCount() || context.GetOverrideKind() != VQRenderActionContext::Override::kNone)
        return nullptr;
    VQRenderActionObject* activation = scope->GetActivation();
    if (activation && activation == call->calleeHolder &&
        call->calleeEpoch == engine.GetMemberRemovalEpoch()) {
        holder = activation;
        return call->calleeRecord;
    }
    VQRenderActionVariable* record = FindCalleeInOwnLocals(context, engine, call, name, holder);
    if (record && !NameMatches(name, VQActionName::Arguments())) {
        call->calleeHolder = holder;
        call->calleeRecord = record;
        call->calleeEpoch = engine.GetMemberRemovalEpoch();
    }
    return record;
}

// The root of target's movie, and object's parent clip (null for none).
VQRenderActionObject* MovieRootOf(VQRenderActionObject* target);
VQRenderActionObject* ParentClipOf(VQRenderActionObject* object);

// The preloaded registers of a DefineFunction2 call, from 1 in their order, but for a
// method's this that an empty register stands for.
[[gnu::noinline]] inline void PreloadRegisters(VQRenderActionContext& context, VQActionEngine& engine,
                                               VQVariableScope* scope, uint16_t flags, VQRenderActionObject* current,
                                               VQRenderActionObject* t, VQRenderActionObject* baseTarget,
                                               VQRenderActionObject* homeObject,
                                               const VQRenderActionObject* argumentsRef) {
    int next = 1;
    auto put = [&](const VQRenderActionObject& value) {
        if (VQRenderActionObject* reg = scope->GetRegister(next)) {
            reg->Assign(value);
            scope->NoteRegisterStored(next);
        }
        return next++;
    };
    if (flags & kPreloadThis) {
        // Into a register that owns nothing (a fresh one), a reference to an object is
        // made in place: what assigning a reference made first leaves there. An empty
        // register stands for this, as in a method (RunScriptCall).
        VQRenderActionObject* reg = scope->GetRegister(next);
        if (reg && reg->OwnsNothing() && (!current || IsPlainObjectThis(current))) {
            if (!current) reg->SetUndefined();
            else if (reg->IsUndefined() && !engine.m_plainLoop) context.m_thisRegister = next;
            else reg->SetReference(current);
            if (context.m_thisRegister != next) scope->NoteRegisterStored(next);
            ++next;
        } else {
            VQRenderActionObject self;
            if (current) self.SetReference(current);
            put(self);
        }
    }
    // The others are rare: one test passes them all by (a method preloads this alone).
    if (flags & (kPreloadAny & ~kPreloadThis)) {
        if (flags & kPreloadArguments) put(argumentsRef ? *argumentsRef : VQRenderActionObject());
        if (flags & kPreloadSuper) {
            VQRenderActionObject super;
            if (homeObject) SuperConstructorOf(homeObject, super);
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
            VQRenderActionObject* p =
                VQAsMovieClip(t) ? ParentClipOf(t) : ParentClipOf(LiveTimelineTarget(context, baseTarget));
            if (p) parent.SetReference(p);
            put(parent);
        }
        if (flags & kPreloadGlobal) {
            VQRenderActionObject global;
            if (context.GetGlobal()) global.SetReference(context.GetGlobal());
            put(global);
        }
    }
}

// The parameters of a call: one with a register lives in the register alone (a
// DefineFunction2's), the others are locals. The arguments lie first-argument-on-top
// from base (read from the stack each time: a setter that a local's write runs may
// move it).
[[gnu::always_inline]] inline void AssignParameters(VQActionValueList& stack, VQVariableScope* scope,
                                                    VQRenderActionFunction* function, int base, int argumentCount) {
    const VQActionFunctionRecord& record = function->GetRecord();
    const bool function2 = record.isFunction2;
    const int parameterCount = int(record.parameters.size());
    const VQActionFunctionRecord::Parameter* parameters = record.parameters.data();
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
}

// The set-up of a call of a function that preloads its arguments object: the object is
// made first (before a parameter named "arguments" can stand in its place), then the
// parameters, then the preloaded registers.
[[gnu::noinline]] inline void SetUpArgumentsCall(VQRenderActionContext& context, VQActionEngine& engine,
                                                 VQVariableScope* scope, VQRenderActionFunction* function, int base,
                                                 int argumentCount, uint16_t preloads, VQRenderActionObject* t,
                                                 VQRenderActionObject* baseTarget, VQRenderActionObject* homeObject) {
    const VQRenderActionObject argumentsRef = scope->MakeArgumentsObject();
    AssignParameters(context.GetStack(), scope, function, base, argumentCount);
    context.m_superRegister = -1;
    context.m_thisRegister = -1;
    PreloadRegisters(context, engine, scope, preloads, context.GetThis(), t, baseTarget, homeObject, &argumentsRef);
}

// The body of a script call from its start, on the call's fresh scope (no with entries).
inline void RunCallBody(VQRenderActionContext& context, VQActionEngine& engine, VQActionCode& code) {
    if (code.GetLength() < 1) return;
    VQActionBlockLevel level(engine, context);
    engine.CountAction();
    VQActionInterpreterState& state = engine.State();
    VQActionBlockLevel::Start(state, code, 0);
    // The loop sets the record of every op before its handler runs; the frame gives
    // the caller's back.
    state.op = nullptr;
    state.withBase = 0;  // a call's scope starts without with entries
    RunCallLoop(context, engine, state.length);
}

// The call of a function whose body only computes (VQActionCallPlan::computesOnly): its
// registers of its own, its block and its stack are all the body can see, so the call
// sets up those alone. The body makes no object, so it leaves no young garbage, and it
// changes no variable or member, so nothing can let the function (and its block) go
// while it runs: the call holds neither.
[[gnu::always_inline]] inline void RunComputingCall(VQRenderActionContext& context, VQActionEngine& engine,
                                                    VQRenderActionFunction* function, const VQActionCallPlan& plan,
                                                    int argumentCount, int base) {
    VQActionValueList& stack = context.GetStack();
    VQActionBlock* block = function->GetBlock().get();  // the function keeps it
    VQActionCode& code = function->GetCode();
    // The body looks no name up: its scope needs neither a parent nor a target.
    VQVariableScope* scope = function->GetComputingScope(plan.ownRegisters);
    scope->BeginComputingCall(plan.storedRegisters);
    ScriptCallFrame<true> frame(context, engine, scope);
    context.SetPoolHolder(block);
    context.SetBlock(block);
    if (context.HasResult()) context.ClearResult();
    if (!context.m_pendingSuper.IsUndefined()) context.m_pendingSuper.SetUndefined();
    context.m_superRegister = -1;
    context.m_thisRegister = -1;
    // The parameters, each in its register (fresh, so undefined until given an argument;
    // the plan checked that each is one of the call's own).
    const VQActionFunctionRecord::Parameter* parameters = function->GetRecord().parameters.data();
    const int given = plan.parameterCount < argumentCount ? plan.parameterCount : argumentCount;
    const VQRenderActionObject* argument = stack.SlotAt(base + argumentCount - 1);
    VQRenderActionObject* registers = scope->GetRegister(0);
    for (int i = 0; i < given; ++i) registers[parameters[i].reg].AssignToEmpty(argument[-i]);
    stack.SetFloor(stack.GetTotalCount());

    RunCallBody(context, engine, code);

    // The result in place of the arguments (the frame puts the caller's floor back).
    if (context.m_returned && context.m_returnValue.IsPlainCopy()) {
        stack.ReplaceWithPlain(base, context.m_returnValue);
        return;
    }
    stack.Truncate(base);
    if (!context.m_returned) stack.PushUndefined();
    else stack.PushMove(std::move(context.m_returnValue));
}

// The call itself, once the way into script is settled; function is held by the caller.
// Inline in both ways in: a call from running script pays no call of its own for it.
[[gnu::always_inline]] inline void RunScriptCall(VQRenderActionContext& context, VQActionEngine& engine,
                                                 VQRenderActionFunction* function, VQRenderActionObject* thisObject,
                                                 int argumentCount, VQRenderActionObject* home, int base) {
    const VQActionCallPlan& plan = function->GetCallPlan();
    // The plain loop, which the decoded records are checked against, calls every
    // function the general way.
    if (plan.computesOnly && !engine.m_plainLoop) {
        RunComputingCall(context, engine, function, plan, argumentCount, base);
        return;
    }
    VQActionValueList& stack = context.GetStack();
    VQActionBlock* block = function->GetBlock().get();  // the function keeps it
    VQActionCode& code = function->GetCode();
    VQActionPlayer* player = function->GetOwner() ? function->GetOwner() : context.GetPlayer();
    VQRenderActionObject* callerFunction = context.GetFunction();
    VQRenderActionObject* callerTarget = context.GetScope() ? context.GetScope()->GetTarget() : nullptr;
    // The function runs on the clip it was defined in (its timeline commands, relative
    // paths and _root), not on its caller's; one defined outside any clip runs on the
    // caller's.
    VQVariableScope* defining = function->GetDefiningScope();
    VQRenderActionObject* baseTarget = defining && VQAsDisplayObject(defining->GetTarget()) ? defining->GetTarget() : callerTarget;
    // Registers that neither the body nor a parameter stores to stay undefined.
    VQVariableScope* scope =
        VQVariableScope::CreateForCall(engine.m_freeScopes, player, baseTarget, defining, context.m_registers,
                                       function->GetDefiningWithCount(), plan.ownRegisters, plan.storedRegisters);
    ScriptCallFrame<false> frame(context, engine, scope);
    context.SetPoolHolder(block);
    context.SetBlock(block);
    context.SetFunction(function);
    if (context.HasResult()) context.ClearResult();

    VQRenderActionObject* t = thisObject ? thisObject->Dereference() : nullptr;
    bool isSuper = IsPendingSuper(context, t);
    if (t && !isSuper) frame.SetThis(t);
    // A body that looks no name up reads neither "super" (through the home) nor
    // "arguments", and makes no closure that could: its call needs neither.
    const bool namesNothing = plan.namesNothing;
    VQRenderActionObject* homeObject = namesNothing ? nullptr : HomeFor(t, isSuper, function, home);
    if (homeObject) context.SetHome(homeObject);  // the frame left none
    context.m_pendingSuper.SetUndefined();

    // The arguments, popped first-argument-first, are kept for the arguments object,
    // which is made when something names it.
    const int parameterCount = plan.parameterCount;
    if (!namesNothing)
        scope->KeepArguments(stack, base, argumentCount, callerFunction, function, parameterCount,
                             !plan.function2 || plan.preloadsArguments);
    stack.SetFloor(stack.GetTotalCount());
    if (plan.preloadsArguments) {
        SetUpArgumentsCall(context, engine, scope, function, base, argumentCount, plan.preloads, t, baseTarget,
                           homeObject);
    } else {
        if (parameterCount) AssignParameters(stack, scope, function, base, argumentCount);
        // Preloaded registers, from 1 in this order.
        context.m_superRegister = -1;
        VQRenderActionObject* current = context.GetThis();
        if (plan.methodThis && current && IsPlainObjectThis(current) && !engine.m_plainLoop) {
            // What a method preloads: this, into an empty register (no parameter took it)
            // that stays empty and stands for this (which the context holds for the whole
            // call) until something is stored to it. The plain loop, which the decoded
            // records are checked against, keeps this in the register.
            context.m_thisRegister = 1;
        } else {
            context.m_thisRegister = -1;
            if (plan.preloads)
                PreloadRegisters(context, engine, scope, plan.preloads, current, t, baseTarget, homeObject, nullptr);
        }
    }

    RunCallBody(context, engine, code);

    if (scope->GetWithCount()) scope->TruncateWith(0);
    stack.Truncate(base);  // the frame puts the caller's floor back
    if (!context.m_returned) stack.PushUndefined();
    else if (context.m_returnValue.IsPlainCopy()) stack.PushPlainCopy(context.m_returnValue);  // owns nothing to move
    else stack.PushMove(std::move(context.m_returnValue));
}

// A call that starts a run of script, or comes from another context: through an entry.
void RunScriptCallFromOutside(VQRenderActionContext& context, VQActionEngine& engine, VQRenderActionFunction* function,
                              VQRenderActionObject* thisObject, int argumentCount, VQRenderActionObject* home,
                              int base);

// CallFunction's call of a script function found in the calling scope's locals, from the
// interpreter loop of this context: the count and the name on top of the stack go, the
// arguments below them are the call's, and the function and holder (the call's this)
// are held by the local and its scope until the call holds them. With the count given,
// neither it nor the name is on the stack.
void CallLocalFunction(VQRenderActionContext& context, VQRenderActionFunction* function, VQRenderActionObject* holder);
void CallLocalFunction(VQRenderActionContext& context, VQRenderActionFunction* function, VQRenderActionObject* holder,
                       int argumentCount);

// CallLocalFunction with the count given, for a function whose plan says it only
// computes: straight to RunComputingCall, or to Call when the context is not the
// running one.
void CallComputingFunction(VQRenderActionContext& context, VQActionEngine& engine, VQRenderActionFunction* function,
                           VQRenderActionObject* holder, int argumentCount);

// CallScriptFunction, inline.
inline void Call(VQRenderActionContext& context, VQRenderActionFunction* function, VQRenderActionObject* thisObject,
                 int argumentCount, VQRenderActionObject* home = nullptr) {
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
}  // namespace VQActionScriptCall
