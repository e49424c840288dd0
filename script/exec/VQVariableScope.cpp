#include "script/exec/VQVariableScope.h"

#include "script/builtins/VQRenderActionArray.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionValueList.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"

namespace {
// Call scopes kept for reuse at most.
constexpr size_t kMaxFreeScopes = 64;
}  // namespace

VQVariableScope* VQVariableScope::Create(VQActionPlayer* owner, VQRenderActionObject* target,
                                         VQRenderActionObject* activation, VQVariableScope* parent,
                                         VQRenderActionObject* sharedRegisters, int registerCount) {
    auto* scope = new VQVariableScope;
    scope->m_type = -1;
    VQGetActionHeap().Adopt(scope, owner);
    scope->SetTarget(target);
    scope->SetActivation(activation);
    if (parent) parent->AddCount();
    scope->m_parent = parent;
    scope->m_registers = sharedRegisters;
    scope->m_registerCount = sharedRegisters ? registerCount : 0;
    if (owner) owner->TrackObject(scope);
    return scope;
}

VQVariableScope* VQVariableScope::CreateForCall(VQActionPlayer* owner, VQRenderActionObject* target,
                                                VQVariableScope* parent, VQRenderActionObject* sharedRegisters) {
    std::vector<VQDynamicObject*>& free = VQActionEngine::Get().m_freeScopes;
    VQVariableScope* scope = nullptr;
    if (!free.empty()) {
        scope = static_cast<VQVariableScope*>(free.back());
        free.pop_back();
    } else {
        scope = new VQVariableScope;
    }
    scope->m_type = -1;
    // Counted once for the call, but not in the heap's list: a scope that ends with its
    // call never needs the collector, and one that outlives it joins the list then
    // (EndCall). Until then the objects it holds count as held from outside the heap.
    scope->m_flags |= kActionFlagCounted;
    scope->m_count = 1;
    scope->m_owner = owner;
    if (parent) parent->AddCount();
    scope->m_parent = parent;
    // The parent holds its target for as long as this scope holds the parent.
    if (target && parent && target == parent->m_target) {
        scope->m_target = target;
        scope->m_targetBorrowed = true;
    } else {
        scope->SetTarget(target);
    }
    scope->m_registers = sharedRegisters;
    scope->m_registerCount = sharedRegisters ? 4 : 0;
    // A call's scope is no display object: the player tracks nothing for it (nor
    // forgets anything at its end).
    return scope;
}

void VQVariableScope::EndCall() {
    // The arguments object lives only for the call.
    if (VQRenderActionObject* activation = GetActivation()) {
        ForgetArguments();
        activation->RemoveMember(VQActionName::Arguments());
    }
    if (m_count != 1) {
        // Closures made in the call hold it: from now on it lives on the heap.
        ForgetArguments();
        if (!VQActionHeap::NodeOf(this)->next) {
            uint32_t count = m_count;
            m_flags &= uint16_t(~kActionFlagCounted);
            VQGetActionHeap().AdoptHeld(this, m_owner);
            m_count = count;
        }
        DropCount();
        return;
    }
    // Nothing else holds it: it goes now, and its memory serves the next call.
    Clear();
    m_flags &= uint16_t(~kActionFlagCounted);
    m_count = 0;
    m_owner = nullptr;
    std::vector<VQDynamicObject*>& free = VQActionEngine::Get().m_freeScopes;
    if (free.size() < kMaxFreeScopes) free.push_back(this);
    else delete this;
}

VQVariableScope::~VQVariableScope() { Clear(); }

void VQVariableScope::Clear() {
    if (m_withCount) TruncateWith(0);
    ForgetArguments();
    if (m_targetBorrowed) {
        m_target = nullptr;
        m_targetBorrowed = false;
    } else {
        Hold(m_target, nullptr);
    }
    Hold(m_activation, nullptr);
    VQVariableScope* parent = m_parent;
    m_parent = nullptr;
    if (parent) parent->DropCount();
    if (!m_ownRegisters.empty() && m_registers == m_ownRegisters.data()) {
        for (int i = 0; i < m_registerCount; ++i) m_registers[i].Reset();
    }
    m_registers = nullptr;
    m_registerCount = 0;
}

void VQVariableScope::VisitReferences(VQActionReferenceVisitor& visitor) {
    if (m_target && !m_targetBorrowed) visitor.Visit(m_target);
    if (m_activation) visitor.Visit(m_activation);
    if (m_parent) visitor.Visit(m_parent);
    for (int i = 0; i < m_withCount; ++i) m_with[i].object.VisitReferences(visitor);
    for (VQRenderActionObject& reg : m_ownRegisters) reg.VisitReferences(visitor);
}

void VQVariableScope::CreateActivationObject(VQActionPlayer* owner) {
    SetActivation(VQRenderActionObject::NewObject(owner));
}

VQRenderActionObject* VQVariableScope::MakeActivation() {
    if (!GetActivation()) CreateActivationObject(m_owner);
    return GetActivation();
}

void VQVariableScope::SetTarget(VQRenderActionObject* target) {
    if (m_targetBorrowed) {
        m_target = nullptr;
        m_targetBorrowed = false;
    }
    target = target ? target->Dereference() : nullptr;
    Hold(m_target, target && target->IsCounted() ? target : nullptr);
}

void VQVariableScope::SetActivation(VQRenderActionObject* activation) {
    activation = activation ? activation->Dereference() : nullptr;
    Hold(m_activation, activation && activation->IsCounted() ? activation : nullptr);
}

// --- A call's arguments ---------------------------------------------------------------

void VQVariableScope::ShadowArguments(const VQRenderActionObject& name) {
    // The arguments object would have been made first and then replaced by the parameter.
    if (m_argumentsPending && NameMatches(name, VQActionName::Arguments())) m_argumentsPending = false;
}

VQRenderActionObject VQVariableScope::MakeArgumentsObject() {
    m_argumentsPending = false;
    VQRenderActionArray* arguments = VQRenderActionArray::Create(m_owner);
    VQRenderActionObject argumentsRef(arguments);
    arguments->VQRenderActionObject::SetMember(
        VQActionName::Caller(), m_caller ? VQRenderActionObject(m_caller) : VQRenderActionObject(nullptr), 0);
    arguments->VQRenderActionObject::SetMember(VQActionName::Callee(), VQRenderActionObject(m_callee), 0);
    MakeActivation()->SetMember(VQActionName::Arguments(), argumentsRef, 0);
    arguments->SetSize(m_argumentCount);
    for (int i = 0; i < m_argumentCount; ++i)
        if (i < m_parameterCount || m_argumentsKeepExtras) arguments->SetAtGrow(i, KeptArgument(i));
    return argumentsRef;
}

void VQVariableScope::ForgetArguments() {
    m_argumentsPending = false;
    m_argumentStack = nullptr;
    m_argumentCount = 0;
    m_caller = m_callee = nullptr;
}

// --- With and registers ---------------------------------------------------------------

bool VQVariableScope::PushWith(VQRenderActionObject* object, int start, int end) {
    if (m_withCount >= kMaxWith || !object) return false;
    WithEntry& entry = m_with[m_withCount++];
    entry.object.SetReference(object);
    entry.start = start;
    entry.end = end;
    return true;
}

void VQVariableScope::PopWith() {
    if (m_withCount <= 0) return;
    m_with[--m_withCount].object.SetUndefined();
}

void VQVariableScope::TruncateWith(int count) {
    while (m_withCount > count && m_withCount > 0) PopWith();
}

void VQVariableScope::SetOwnRegistersSlow(int count) {
    if (count < 0) count = 0;
    if (m_registers == m_ownRegisters.data())
        for (int i = 0; i < m_registerCount; ++i) m_registers[i].Reset();
    if (size_t(count) > m_ownRegisters.size()) m_ownRegisters.resize(size_t(count));
    m_registers = count ? m_ownRegisters.data() : nullptr;
    m_registerCount = count;
}
