/*
 * Reads DefineFunction and DefineFunction2 records into a checked form, builds function objects on
 * them and works out what a call has to set up. Read comes first; Create then ties a record to its
 * block and to a counted defining scope. The stored register count and the call plan wait until
 * they are asked for, since both need the decoded body, and are then kept in the function. The
 * natives behind "apply" and "call" make a second call on the context's value stack, so they first
 * bring the stack to what that call takes.
 */
#include "script/builtins/VQRenderActionFunction.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <string_view>

#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/value/VQActionHeap.h"

namespace {
// A bounded reader over one record's payload.
struct PayloadReader {
    const uint8_t* data;
    int length;
    int pos = 0;
    // Once false it stays false and later reads give false or 0, so a caller can read several
    // fields and test it once after them.
    bool ok = true;

    bool Text(std::string_view& out) {
        if (!ok || pos >= length) return ok = false;
        // The search ends with the payload, so a text without its closing zero fails in place of
        // running on into the bytes after it.
        const void* end = std::memchr(data + pos, 0, size_t(length - pos));
        if (!end) return ok = false;
        int n = int(static_cast<const uint8_t*>(end) - (data + pos));
        out = std::string_view(reinterpret_cast<const char*>(data + pos), size_t(n));
        pos += n + 1;
        return true;
    }
    int U8() {
        if (!ok || pos + 1 > length) return ok = false, 0;
        return data[pos++];
    }
    int U16() {
        if (!ok || pos + 2 > length) return ok = false, 0;
        // Low byte first: the bytes 0x2C 0x01 give 300.
        int v = data[pos] | (data[pos + 1] << 8);
        pos += 2;
        return v;
    }
};
}  // namespace

bool VQActionFunctionRecord::Read(const uint8_t* payload, int length, bool function2, int bodyStart, int bytesLeft,
                                  VQActionFunctionRecord& out, bool ansiTexts) {
    PayloadReader reader{payload, length};
    std::string_view name;
    if (!reader.Text(name)) return false;
    out.name = ansiTexts ? VQString::FromAnsi(name) : VQString::FromUtf8(name);
    out.isFunction2 = function2;
    int parameterCount = reader.U16();
    if (function2) {
        out.registerCount = reader.U8();
        out.flags = uint16_t(reader.U16());
    }
    if (!reader.ok) return false;
    out.parameters.clear();
    out.parameterRegisterLimit = 0;
    for (int i = 0; i < parameterCount && reader.ok; ++i) {
        Parameter parameter;
        if (function2) parameter.reg = reader.U8();
        // Parameters in registers 2 and 5 give a limit of 6. A parameter without a register (0)
        // still raises the limit to 1, so only a limit of 2 or more tells that a real register is
        // taken.
        if (parameter.reg >= out.parameterRegisterLimit) out.parameterRegisterLimit = parameter.reg + 1;
        std::string_view text;
        if (!reader.Text(text)) return false;
        parameter.name.SetString(ansiTexts ? VQString::FromAnsi(text) : VQString::FromUtf8(text));
        out.parameters.push_back(std::move(parameter));
    }
    int bodySize = reader.U16();
    if (!reader.ok) return false;
    out.bodyStart = bodyStart;
    // A stated size of 300 with 120 bytes left becomes 120; with nothing left, or a negative rest,
    // it becomes 0.
    out.bodySize = bodySize < bytesLeft ? bodySize : (bytesLeft > 0 ? bytesLeft : 0);
    return true;
}

VQRenderActionFunction::VQRenderActionFunction() : VQRenderActionObject(kActionFunction, 0) {}

int VQRenderActionFunction::WorkOutStoredRegisterCount() {
    // The higher of the two limits counts, but not beyond the registers the function owns: a body
    // limit of 3, a parameter limit of 6 and 5 registers give 5. A DefineFunction record has a
    // register count of 0 and so gives 0.
    const int stored = std::max(GetCode().RegisterStoreLimit(), m_record->parameterRegisterLimit);
    return std::min(stored, std::max(m_record->registerCount, 0));
}

void VQRenderActionFunction::WorkOutCallPlan() {
    const VQActionFunctionRecord& record = *m_record;
    VQActionCode& code = GetCode();
    VQActionCallPlan plan;
    plan.function2 = record.isFunction2;
    if (plan.function2) {
        plan.ownRegisters = std::max(record.registerCount, 0);
        plan.storedRegisters = GetStoredRegisterCount();
    }
    const uint16_t preloads = plan.function2 ? uint16_t(record.flags & kPreloadAny) : uint16_t(0);
    plan.preloads = preloads;
    plan.parameterCount = int(record.parameters.size());
    plan.preloadsArguments = (preloads & kPreloadArguments) != 0;
    // Either of these two preloads rules this out before the body is asked.
    plan.namesNothing = !(preloads & (kPreloadArguments | kPreloadSuper)) && code.ResolvesNoNames();
    // The preloads must equal this flag exactly, since a second preload would need a register too.
    // A limit below 2 means that no parameter sits in register 1 or above, and more than one own
    // register means that register 1 exists.
    plan.methodThis = preloads == kPreloadThis && record.parameterRegisterLimit < 2 && plan.ownRegisters > 1;
    // Each parameter in a register of its own (none shared, so that each is given to a
    // register still empty).
    bool parametersInRegisters = true;
    std::bitset<256> taken;
    for (const VQActionFunctionRecord::Parameter& parameter : record.parameters) {
        const int reg = parameter.reg;
        // With 4 registers, parameters in 2 and 3 pass, while 2 and 2, or a 0, fail. The register
        // count was read from one byte, so the range test before it keeps the index within the 256
        // bits.
        parametersInRegisters = parametersInRegisters && reg > 0 && reg < plan.ownRegisters && !taken.test(size_t(reg));
        if (reg > 0 && reg < 256) taken.set(size_t(reg));
    }
    plan.computesOnly = plan.function2 && preloads == 0 && parametersInRegisters && code.OnlyComputes();
    m_plan = plan;
    // Without those preloads the answer of ResolvesNoNames may still change (its constant
    // pool not loaded yet): the plan is then worked out again at the next call.
    m_planned = (preloads & (kPreloadArguments | kPreloadSuper)) || code.ResolvesNoNamesSettled();
}

VQRenderActionFunction* VQRenderActionFunction::Create(VQActionPlayer* owner, VQActionBlockRef block,
                                                       std::shared_ptr<const VQActionFunctionRecord> record,
                                                       VQVariableScope* definingScope) {
    auto* function = VQGetActionHeap().Adopt(new VQRenderActionFunction, owner);
    function->m_block = std::move(block);
    function->m_record = std::move(record);
    // This count is given back in Clear.
    if (definingScope) definingScope->AddRef();
    function->m_scope = definingScope;
    // Taken now, because the scope may gain or lose with entries after the definition.
    function->m_definingWithCount = definingScope ? definingScope->GetWithCount() : 0;
    return function;
}

// The base destructor can no longer reach this class's Clear, so the scope and the computing scope
// have to be given up here.
VQRenderActionFunction::~VQRenderActionFunction() { Clear(); }

void VQRenderActionFunction::MakeComputingScope(int registerCount) {
    m_computingScope = VQVariableScope::CreateForComputing(GetOwner(), registerCount);
}

void VQRenderActionFunction::Clear() {
    m_interfaces.clear();
    delete m_computingScope;  // holds nothing between calls
    m_computingScope = nullptr;
    VQVariableScope* scope = m_scope;
    // Emptied before the release, so a second Clear, such as the destructor's after an earlier
    // one, does not release the scope twice.
    m_scope = nullptr;
    if (scope) scope->Release();
    VQRenderActionObject::Clear();
}

void VQRenderActionFunction::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionObject::VisitReferences(visitor);
    // The computing scope is not visited, as it keeps no values from one call to the next.
    if (m_scope) visitor.Visit(m_scope);
    for (VQRenderActionObject& i : m_interfaces) i.VisitReferences(visitor);
}

void VQRenderActionFunction::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    prototype->SetMember(u"apply", VQRenderActionObject(&NativeApply), flags);
    prototype->SetMember(u"call", VQRenderActionObject(&NativeCall), flags);
}

namespace {
VQRenderActionObject* ThisFunction(VQRenderActionContext& context) {
    VQRenderActionObject* self = context.GetThis();
    return self && self->IsFunction() ? self : nullptr;
}

VQRenderActionObject* ThisArgument(VQRenderActionObject& value) {
    VQRenderActionObject* target = value.Dereference();
    // A plain undefined stands for no this at all; other values, null included, are passed on as
    // this.
    return target->IsUndefined() && !target->IsCounted() ? nullptr : target;
}
}  // namespace

void VQRenderActionFunction::NativeApply(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject* self = ThisFunction(context);
    VQRenderActionObject thisObject;
    if (!self || argumentCount < 1 || !arguments.Next(thisObject)) return;
    VQRenderActionObject function(self);  // held while it runs
    VQRenderActionObject list;
    arguments.Next(list);
    // Arguments after the list must go before its values are pushed, or they would stay on the
    // stack beneath them.
    arguments.DropRest();
    VQRenderActionArray* array = VQRenderActionArray::From(&list);
    // A missing list, or a value that is no array, makes a call without arguments.
    int n = array ? array->GetCount() : 0;
    VQActionValueList& stack = context.GetStack();
    // Pushed from last to first: for [a, b, c] the order is c, b, a, which leaves a on top as the
    // first argument.
    for (int i = n - 1; i >= 0; --i) stack.PushMove(array->GetValueAt(i));
    CallFunctionValue(context, function, ThisArgument(thisObject), n);
    VQRenderActionObject result;
    stack.PopInto(result);
    context.SetResult(std::move(result));
}

void VQRenderActionFunction::NativeCall(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject* self = ThisFunction(context);
    if (!self || argumentCount < 1) {
        DropActionArguments(context, argumentCount);
        return;
    }
    VQRenderActionObject thisObject;
    // Only this is taken off; the other arguments already lie in calling order. f.call(o, 1, 2)
    // arrives with a count of 3 and calls f with 2.
    if (!context.GetStack().PopInto(thisObject)) return;
    VQRenderActionObject function(self);
    CallFunctionValue(context, function, ThisArgument(thisObject), argumentCount - 1);
    VQRenderActionObject result;
    context.GetStack().PopInto(result);
    context.SetResult(std::move(result));
}
