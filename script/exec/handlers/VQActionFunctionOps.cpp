// DefineFunction, DefineFunction2, CallFunction, CallMethod, NewObject, NewMethod,
// Return, With, Try and Throw; object creation through constructors.

#include <memory>
#include <typeinfo>

#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionFunction.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQActionBlock.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionCode.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionHandlers.h"
#include "script/exec/VQActionObjects.h"
#include "script/exec/VQActionScriptCall.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionErrors.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
using namespace VQActionOps;
constexpr int kMaxPrototypeChain = 256;

// --- Shared lookups ---------------------------------------------------------------------

VQRenderActionObject* OwnProto(VQRenderActionObject* object) {
    VQRenderActionVariable* link = object->FindOwnProtoMember();
    if (!link) return nullptr;
    VQRenderActionObject* target = link->m_value.Dereference();
    return target->IsCounted() ? target : nullptr;
}

// Whether object's GetMember reads a name found in its member lists as the plain lookup
// does: plain objects, and arrays for names that are no element index. Such a member
// that is no accessor is read where it was found, without a second walk.
bool ReadsMembersPlainly(const VQRenderActionObject* object, const VQRenderActionObject& name) {
    const std::type_info& type = typeid(*object);
    if (type == typeid(VQRenderActionObject)) return true;
    int64_t index;
    return type == typeid(VQRenderActionArray) && VQRenderActionArray::ElementIndex(name, index) == 0;
}

bool ReadFound(VQRenderActionObject* object, const VQRenderActionVariable* found, const VQRenderActionObject& name,
               VQRenderActionObject& out) {
    if (!found->m_value.IsAccessor() && ReadsMembersPlainly(object, name)) {
        out.CopyFrom(found->m_value, false);
        return true;
    }
    return object->GetMember(name, out);
}

}  // namespace

bool GetMemberWithHolder(VQRenderActionObject* object, const VQRenderActionObject& name, VQRenderActionObject& out,
                         VQRenderActionObject& holder) {
    holder.SetUndefined();
    if (!object) return false;
    object = object->Dereference();
    VQRenderActionVariable* link = nullptr;
    if (VQRenderActionVariable* m = object->FindOwnMemberOrProto(name, link)) {
        if (object->IsCounted()) holder.SetReference(object);
        return ReadFound(object, m, name, out);
    }
    VQRenderActionObject* proto = nullptr;
    if (link) {
        VQRenderActionObject* target = link->m_value.Dereference();
        proto = target->IsCounted() ? target : nullptr;
    }
    for (int steps = 0; proto && steps < kMaxPrototypeChain; ++steps) {
        if (VQRenderActionVariable* inherited = VQActionEngine::Get().m_prototypeMembers.Find(proto, name)) {
            holder.SetReference(proto);
            return ReadFound(object, inherited, name, out);
        }
        proto = OwnProto(proto);
    }
    if (!object->GetMember(name, out)) return false;
    VQActionPlayer* player = object->GetEffectiveOwner();
    if (VQRenderActionObject* typeProto = player ? player->GetTypePrototype(object->GetType()) : nullptr)
        holder.SetReference(typeProto);
    else if (object->IsCounted())
        holder.SetReference(object);
    return true;
}

bool ResolveFunction(VQRenderActionContext& context, const VQRenderActionObject& name, VQRenderActionObject* object,
                     VQRenderActionObject& function, VQRenderActionObject& home) {
    function.SetUndefined();
    home.SetUndefined();
    const VQRenderActionObject* n = name.Dereference();
    if (object) {
        if (n->IsUndefined() || (n->IsString() && n->GetString().IsEmpty())) {
            function.CopyFrom(*object, false);
        } else if (n->IsString() || n->IsNumber()) {
            // A number names the member its text names (fs[0]() calls element 0).
            VQRenderActionObject found;
            if (GetMemberWithHolder(object, *n, found, home)) {
                function = std::move(found);
            } else {
                VQRenderActionObject prototype;
                if (object->GetMember(VQActionName::Prototype(), prototype))
                    GetMemberWithHolder(prototype.Dereference(), *n, function, home);
            }
        } else if (n->IsFunction()) {
            function.CopyFrom(*n, false);
        } else {
            return false;
        }
        return function.Dereference()->IsFunction();
    }
    if (n->IsString()) {
        VQRenderActionObject found;
        if (!ResolveTargetValue(context, *n, found)) return false;
        function = std::move(found);
    } else {
        function.CopyFrom(*n, false);
    }
    return function.Dereference()->IsFunction();
}

VQRenderActionObject* CreateInstance(VQRenderActionContext& context, const VQRenderActionObject& name,
                                     VQRenderActionObject& constructor, bool globalObjectClass) {
    VQRenderActionObject classValue;
    if (constructor.IsUndefined()) {
        if (!ResolveTargetValue(context, name, classValue)) return nullptr;
        if (classValue.Dereference()->GetType() == kActionFunction) constructor.CopyFrom(classValue, false);
    } else {
        classValue.CopyFrom(constructor, false);
    }
    VQRenderActionObject prototype;
    VQRenderActionObject* classObject = classValue.Dereference();
    if (classObject->IsCounted() || classObject->HasMembers()) classObject->GetMember(VQActionName::Prototype(), prototype);
    VQRenderActionObject* prototypeObject = prototype.Dereference();
    bool hasPrototype = prototypeObject->IsCounted();
    if (constructor.IsUndefined() && hasPrototype) {
        VQRenderActionObject found;
        if (prototypeObject->GetMember(VQActionName::Constructor(), found) && found.Dereference()->IsFunction())
            constructor.CopyFrom(*found.Dereference(), false);
    }

    VQActionPlayer* player = context.GetThisOwner();
    VQRenderActionObject object;
    VQRenderActionObject allocator;
    if (hasPrototype && prototypeObject->GetMember(VQActionName::Allocator(), allocator) &&
        allocator.Dereference()->GetType() == kActionNativeFunction) {
        if (globalObjectClass && allocator.Dereference()->GetNative() == VQRenderActionObjectClass::NativeObject) {
            // What Object's allocator does: a plain object whose "__proto__" is the
            // prototype of the global Object, which is this class's.
            VQRenderActionObject* made = VQRenderActionObject::NewObject(context.GetPlayer());
            object.SetReference(made);
            made->AddMember(VQActionName::Proto(), prototype, kMemberHidden);  // made empty: nothing to look up
        } else {
            InvokeNativeFunction(context, allocator, nullptr, 0);
            context.GetStack().PopInto(object);
        }
    }
    // Only a heap object that the allocator pushed (by reference) is the instance.
    VQRenderActionObject* instance = object.IsReference() ? object.Dereference() : nullptr;
    if (!instance || !instance->IsCounted()) {
        VQRenderActionObject contents;
        if (!constructor.IsUndefined()) contents.SetPlainObject();
        instance = VQRenderActionObject::NewHeapValue(player, contents);
        object.SetReference(instance);
    }
    if (!constructor.IsUndefined())
        instance->SetMember(VQActionName::Constructor(), constructor, kMemberHidden | kMemberOverrideReadOnly);
    if (hasPrototype)
        instance->SetMember(VQActionName::Proto(), VQRenderActionObject(prototypeObject),
                            kMemberHidden | kMemberOverrideReadOnly);
    return instance;
}

namespace {
// --- Function definition --------------------------------------------------------------

void DefineFunctionCommon(VQRenderActionContext& context, bool function2) {
    VQActionInterpreterState& state = VQActionEngine::Get().State();
    VQActionBlock* block = context.GetBlock();
    int bytesLeft = state.length - state.pc;
    if (!block || state.bytes < block->GetBytes() || state.bytes > block->GetBytes() + block->GetLength()) return;
    int bodyStart = int(state.bytes - block->GetBytes()) + state.pc;
    if (bodyStart + bytesLeft > block->GetLength()) bytesLeft = block->GetLength() - bodyStart;

    auto record = std::make_shared<VQActionFunctionRecord>();
    if (!VQActionFunctionRecord::Read(state.record, state.recordLength, function2, bodyStart, bytesLeft, *record,
                                      block->HasAnsiTexts()))
        return;
    // Names share the block's texts, so that lookups of them match by pointer.
    record->name = block->InternText(record->name);
    for (VQActionFunctionRecord::Parameter& parameter : record->parameters)
        parameter.name.SetString(block->InternText(parameter.name.GetString()));
    // The body is not run now: the program counter moves past it.
    state.pc += record->bodySize;

    VQRenderActionObject* target = context.GetScope() ? context.GetScope()->GetTarget() : nullptr;
    VQActionPlayer* player = target ? target->GetEffectiveOwner() : nullptr;
    if (!player) player = context.GetPlayer();
    // The function keeps the block (and so its bytes) alive: find the shared handle.
    VQActionBlockRef blockRef = block->weak_from_this().lock();
    if (!blockRef) return;
    VQRenderActionFunction* function = VQRenderActionFunction::Create(player, blockRef, record, context.GetScope());
    VQRenderActionObject functionRef(function);

    VQRenderActionObject* prototype = VQRenderActionObject::NewObject(player);
    prototype->SetMember(VQActionName::Constructor(), functionRef, kMemberHidden);
    function->SetMember(VQActionName::Prototype(), VQRenderActionObject(prototype), kMemberPermanent);

    if (record->name.IsEmpty()) {
        context.GetStack().PushValue(functionRef);
        return;
    }
    VQVariableScope* scope = context.GetScope();
    VQRenderActionObject name(record->name);
    VQRenderActionObject* activation = scope && context.GetThis() ? scope->ActivationFor(name, true) : nullptr;
    if (activation) activation->SetMember(name, functionRef, 0);
}

void DefineFunction(VQRenderActionContext& context) { DefineFunctionCommon(context, false); }
void DefineFunction2(VQRenderActionContext& context) { DefineFunctionCommon(context, true); }

// --- Calls ------------------------------------------------------------------------------

int ArgumentCount(const VQRenderActionObject& count) { return count.Dereference()->GetInteger(); }

void CallFunction(VQRenderActionContext& context) {
    VQActionValueList& stack = context.GetStack();
    if (!stack.Has(2)) {
        // Too few operands: what is there goes, and nothing is called.
        stack.Drop(2);
        return;
    }
    // The name and the count stay in their slots while the function is looked up (a
    // getter on the way runs above them); then they go.
    VQActionOp* op = VQActionEngine::Get().State().op;
    if (op && op->code != 0x3D) op = nullptr;
    const int top = stack.GetTotalCount();
    const int argumentCount = ArgumentCount(*stack.Top(1));
    VQRenderActionObject* holder = nullptr;
    if (VQRenderActionVariable* local =
            VQActionScriptCall::FindCalleeInOwnLocals(context, VQActionEngine::Get(), op, *stack.Top(0), holder)) {
        // The calling scope holds the local's activation object (the call's this) and
        // the local the function, which the call holds as soon as it starts: nothing
        // runs before then.
        if (VQRenderActionFunction* script = VQAsScriptFunction(&local->m_value)) {
            stack.Truncate(top - 2);
            VQActionScriptCall::Call(context, script, holder, argumentCount);
            return;
        }
        VQRenderActionObject function;
        function.CopyFrom(local->m_value, false);
        VQActionHold holderHold(holder);
        stack.Truncate(top - 2);
        CallFunctionValue(context, function, holder, argumentCount);
        return;
    }
    VQRenderActionObject function;
    if (!ResolveTargetValue(context, *stack.Top(0), function, &holder)) function.SetUndefined();
    VQActionHold holderHold(holder);
    stack.Truncate(top - 2);
    CallFunctionValue(context, function, holder, argumentCount);
}

bool IsAbsent(VQRenderActionObject* object) {
    return !object || ((object->IsUndefined() || object->IsNull()) && !object->IsCounted());
}

// The record of the method a call names on object, when it is a function read where it
// lies: object is a plain object, or an array and the name no element name (the classes
// whose lookup reads own members and then the "__proto__" chain), the name is found as
// an own member or on that chain, and the record holds no accessor. Prototype records
// come from the kept lookups. holder is where it was found. Null: take the general way,
// which gives the same answer in those cases.
const VQRenderActionVariable* FindPlainMethod(VQRenderActionObject* object, const VQRenderActionObject& name,
                                              VQRenderActionObject*& holder) {
    if (name.GetType() != kActionString || name.GetString().IsEmpty()) return nullptr;
    // Addresses of the type records: at worst a class not recognised takes the general way.
    const std::type_info* type = &typeid(*object);
    if (type != &typeid(VQRenderActionObject) && (type != &typeid(VQRenderActionArray) || name.IsNumericString()))
        return nullptr;
    VQRenderActionVariable* link = nullptr;
    const VQRenderActionVariable* found = object->FindOwnMemberOrProto(name, link);
    if (found) holder = object;
    if (!found) {
        if (!link) return nullptr;
        VQRenderActionObject* proto = link->m_value.Dereference();
        if (!proto->IsCounted()) return nullptr;
        VQActionPrototypeMemberCache& kept = VQActionEngine::Get().m_prototypeMembers;
        for (int steps = 0; proto && steps < kMaxPrototypeChain && !found; ++steps) {
            found = kept.Find(proto, name);
            holder = proto;
            if (!found) proto = OwnProto(proto);
        }
        if (!found) return nullptr;
    }
    if (found->m_value.IsAccessor() || !found->m_value.Dereference()->IsFunction()) return nullptr;
    return found;
}

void CallMethod(VQRenderActionContext& context) {
    VQActionValueList& stack = context.GetStack();
    VQRenderActionObject* target = stack.Has(3) ? stack.Top(1)->Dereference() : nullptr;
    if (target && target->IsCounted()) {
        // The usual case, an object: name, object and count stay in their slots while
        // the method is looked up; the call holds the object.
        const int top = stack.GetTotalCount();
        const int argumentCount = ArgumentCount(*stack.Top(2));
        VQActionHold self(target);
        VQRenderActionObject* holder = nullptr;
        if (const VQRenderActionVariable* record = FindPlainMethod(target, *stack.Top(0)->Dereference(), holder)) {
            VQRenderActionObject function;
            function.CopyFrom(record->m_value, false);
            VQActionHold holderHold(holder);
            stack.Truncate(top - 3);
            CallFunctionValue(context, function, target, argumentCount, holder);
            return;
        }
        VQRenderActionObject function, home;
        if (!ResolveFunction(context, *stack.Top(0), target, function, home)) function.SetUndefined();
        stack.Truncate(top - 3);
        CallFunctionValue(context, function, target, argumentCount, home.GetTarget());
        return;
    }
    VQRenderActionObject name, object, count;
    if (!Pop(context, name) || !Pop(context, object) || !Pop(context, count)) return;
    VQRenderActionObject* self = IsAbsent(object.Dereference()) ? nullptr : object.Dereference();
    VQRenderActionObject function, home;
    // A method of a missing object is missing: nothing of the calling scope runs.
    if (!self || !ResolveFunction(context, name, self, function, home)) function.SetUndefined();
    CallFunctionValue(context, function, self, ArgumentCount(count), home.GetTarget());
}

// Calls the constructor on a new object and pushes the object.
void Construct(VQRenderActionContext& context, VQRenderActionObject* instance, VQRenderActionObject& constructor,
               int argumentCount) {
    VQActionValueList& stack = context.GetStack();
    if (!instance) {
        stack.Drop(argumentCount);
        stack.PushUndefined();
        return;
    }
    VQRenderActionObject held(instance);
    if (constructor.IsUndefined()) {
        stack.Drop(argumentCount);
    } else {
        VQRenderActionObject prototype;
        constructor.Dereference()->GetMember(VQActionName::Prototype(), prototype);
        VQRenderActionObject* home = prototype.Dereference()->IsCounted() ? prototype.Dereference() : nullptr;
        CallFunctionValue(context, constructor, instance, argumentCount, home);
        stack.Drop(1);
    }
    stack.PushValue(held);
}

void NewObject(VQRenderActionContext& context) {
    VQRenderActionObject name, count;
    if (!Pop(context, name) || !Pop(context, count)) {
        context.GetStack().PushUndefined();
        return;
    }
    VQRenderActionObject constructor;
    VQRenderActionObject* instance = CreateInstance(context, name, constructor);
    Construct(context, instance, constructor, ArgumentCount(count));
}

void NewMethod(VQRenderActionContext& context) {
    VQRenderActionObject name, object;
    if (!Pop(context, name) || !Pop(context, object)) {
        context.GetStack().PushUndefined();
        return;
    }
    VQRenderActionObject* self = IsAbsent(object.Dereference()) ? nullptr : object.Dereference();
    VQRenderActionObject function, home;
    if (self && !ResolveFunction(context, name, self, function, home)) return;
    VQRenderActionObject count;
    if (!Pop(context, count)) {
        context.GetStack().PushUndefined();
        return;
    }
    if (!self) {
        // A class of a missing object is missing: the arguments go and nothing is made.
        context.GetStack().Drop(ArgumentCount(count));
        context.GetStack().PushUndefined();
        return;
    }
    VQRenderActionObject constructor(*function.Dereference());
    VQRenderActionObject* instance = CreateInstance(context, VQRenderActionObject(), constructor);
    Construct(context, instance, constructor, ArgumentCount(count));
}

void Return(VQRenderActionContext& context) {
    VQRenderActionObject* top = context.GetStack().GetHeadValue();
    if (top) context.m_returnValue.CopyFrom(*top, false);
    else context.m_returnValue.SetUndefined();
    context.m_returned = true;
    VQActionInterpreterState& state = VQActionEngine::Get().State();
    state.pc = state.length;
}

// --- With, Try and Throw -------------------------------------------------------------

void With(VQRenderActionContext& context) {
    VQActionPayload payload;
    int size = payload.U16();
    if (!payload.IsOk()) return;
    VQActionInterpreterState& state = VQActionEngine::Get().State();
    int start = state.pc;
    int end = start + size > state.length ? state.length : start + size;
    VQRenderActionObject value;
    VQVariableScope* scope = context.GetScope();
    Pop(context, value);
    // Nothing to look in (an empty stack pops undefined): the body is skipped.
    if (IsAbsent(value.Dereference()) || !scope || scope->GetWithCount() >= VQVariableScope::kMaxWith) {
        state.pc = end;
        return;
    }
    VQRenderActionObject* object = value.Dereference();
    if (!object->IsCounted()) return;  // a primitive: the body runs without an entry
    scope->PushWith(object, start, end);
}

void Throw(VQRenderActionContext& context) {
    VQRenderActionObject value;
    Pop(context, value);
    throw VQActionThrow(value);
}

void Try(VQRenderActionContext& context) {
    VQActionPayload payload;
    int flags = payload.U8();
    int trySize = payload.U16();
    int catchSize = payload.U16();
    int finallySize = payload.U16();
    bool catchInRegister = (flags & 0x04) != 0;
    VQString catchName;
    int catchRegister = 0;
    if (catchInRegister) catchRegister = payload.U8();
    else catchName = payload.BlockText(context.GetBlock());
    if (!payload.IsOk()) return;
    // The catch bit alone decides whether a throw is caught (a clear bit with a catch body
    // still lets the throw go on, after the finally body).
    bool hasCatch = (flags & 0x01) != 0;
    bool hasFinally = (flags & 0x02) != 0;

    VQActionInterpreterState& state = VQActionEngine::Get().State();
    auto clip = [&](int offset) { return offset > state.length ? state.length : offset; };
    const int tryStart = state.pc;
    const int tryEnd = clip(tryStart + trySize);
    const int catchEnd = clip(tryEnd + catchSize);
    const int finallyEnd = clip(catchEnd + finallySize);
    const uint8_t* bytes = state.bytes;

    VQActionValueList& stack = context.GetStack();
    const int stackCount = stack.GetTotalCount();
    VQVariableScope* scope = context.GetScope();
    if (scope) scope->AddRef();
    struct ScopeRelease {
        VQVariableScope* scope;
        ~ScopeRelease() {
            if (scope) scope->Release();
        }
    } scopeRelease{scope};
    const int withCount = scope ? scope->GetWithCount() : 0;

    // Runs one body; a script exception leaving it is caught into thrown.
    bool pending = false;
    VQRenderActionObject thrown;
    auto runBody = [&](int start, int end) {
        state.bytes = bytes;
        state.pc = start;
        try {
            VQActionInterpreter::RunRange(context, start, end);
        } catch (const VQActionThrow& exception) {
            thrown = exception.GetValue();
            pending = true;
            // Unwinding restored the context of this block; drop what the body left.
            VQActionEngine::Get().State().bytes = bytes;
            stack.Truncate(stackCount);
            if (scope) scope->TruncateWith(withCount);
        }
        return state.pc;
    };

    // The statement's code is one stretch, as the standard player runs it: a try body
    // that ends without a jump goes on into the catch code (compilers end it with a jump
    // over that code), and one that jumps into the catch or finally code goes on there.
    // Only a throw enters the catch body at its start, with the value bound.
    int exit = runBody(tryStart, tryEnd);
    if (pending && hasCatch) {
        pending = false;
        VQRenderActionObject value = std::move(thrown);
        thrown.SetUndefined();
        if (catchInRegister) {
            if (VQRenderActionObject* reg = scope ? scope->GetRegister(catchRegister) : nullptr) {
                if (catchRegister == context.m_thisRegister) context.m_thisRegister = -1;
                reg->Assign(value);
            }
        } else if (VQRenderActionObject name(catchName); VQRenderActionObject* activation =
                                                            scope ? scope->ActivationFor(name, true) : nullptr) {
            activation->SetMember(name, value, 0);
        }
        exit = runBody(tryEnd, catchEnd);
    } else if (!pending && exit >= tryEnd && exit < catchEnd) {
        exit = runBody(exit, catchEnd);
    }
    if (hasFinally && finallyEnd > catchEnd) {
        // Reached by the code before it (its own start, or a place in it that a jump
        // names), the finally body runs once from there; a body left any other way (a
        // jump out of the statement, a return, a throw) runs it whole first.
        const bool reached = !pending && exit >= catchEnd && exit < finallyEnd;
        bool throwAfter = pending;
        VQRenderActionObject rethrow = std::move(thrown);
        pending = false;
        // An earlier return's value is set aside while the finally body runs, which can
        // return a value of its own.
        const bool returned = context.m_returned;
        VQRenderActionObject returnValue;
        if (returned) returnValue.SwapContents(context.m_returnValue);
        context.m_returned = false;
        int finallyExit = runBody(reached ? exit : catchEnd, finallyEnd);
        if (pending) throw VQActionThrow(thrown);
        if (context.m_returned) return;  // a return in the finally body wins over everything
        if (returned) {
            context.m_returnValue.Reset();
            context.m_returnValue.SwapContents(returnValue);
            context.m_returned = true;
        }
        // The finally body left by itself (a jump, End): that wins over a pending throw.
        if (finallyExit != finallyEnd) return;
        if (throwAfter) throw VQActionThrow(rethrow);
        state.pc = reached ? finallyEnd : exit;
        return;
    }
    if (pending) throw VQActionThrow(thrown);
    state.pc = exit;
}
}  // namespace

void VQRegisterFunctionHandlers(VQActionHandler* table) {
    table[0x9B] = &DefineFunction;
    table[0x8E] = &DefineFunction2;
    table[0x3D] = &CallFunction;
    table[0x52] = &CallMethod;
    table[0x40] = &NewObject;
    table[0x53] = &NewMethod;
    table[0x3E] = &Return;
    table[0x94] = &With;
    table[0x2A] = &Throw;
    table[0x8F] = &Try;
}
