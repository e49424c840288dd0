/*
 * Makes and ends the scopes that script code runs in, and keeps the counts they hold balanced. A
 * scope takes a target, an activation object, with entries and registers, and ReleaseHeld gives
 * them all back. At the end of a call EndCallSlow leaves a scope that something still counts to
 * the heap, and empties any other for reuse. Argument values are read from the operand stack, so
 * an arguments object can be made only while the call lasts.
 */
#include "script/exec/VQVariableScope.h"

#include "script/builtins/VQRenderActionArray.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionValueList.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"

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
    // Shared registers are not marked as own, so ReleaseHeld leaves their values alone; without
    // them the count is 0 and GetRegister returns null for every index.
    scope->m_registers = sharedRegisters;
    scope->m_registerCount = sharedRegisters ? registerCount : 0;
    if (owner) owner->TrackObject(scope);
    return scope;
}

VQVariableScope* VQVariableScope::CreateForComputing(VQActionPlayer* owner, int registerCount) {
    auto* scope = new VQVariableScope;
    scope->m_type = -1;
    scope->m_flags |= kActionFlagCounted;  // not in the heap's lists: the function deletes it
    scope->m_count = 1;
    scope->m_owner = owner;
    scope->SetOwnRegistersSlow(registerCount);
    scope->m_registersStored = 0;  // all undefined
    return scope;
}

void VQVariableScope::EndCallSlow(std::vector<VQDynamicObject*>& free) {
    // The arguments object lives only for the call.
    if (VQRenderActionObject* activation = GetActivation()) {
        ForgetArguments();
        // Removed before m_count is tested, so that a count on this scope let go with the
        // arguments object is already off.
        activation->RemoveMember(VQActionName::Arguments());
    }
    if (m_count != 1) {
        // Closures made in the call hold it: from now on it lives on the heap.
        ForgetArguments();
        if (!VQActionHeap::NodeOf(this)->next) {
            // The count is carried over AdoptHeld by hand: with one closure holding the scope it
            // is 2 here, and 1 once the call's own is dropped.
            uint32_t count = m_count;
            m_flags &= uint16_t(~kActionFlagCounted);
            VQGetActionHeap().AdoptHeld(this, m_owner);
            m_count = count;
        }
        DropCount();
        return;
    }
    // Nothing else holds it: it goes now, and its memory serves the next call.
    ReleaseHeld();
    m_flags &= uint16_t(~kActionFlagCounted);
    m_count = 0;
    m_owner = nullptr;
    // With 64 scopes kept the next one is deleted; its destructor runs ReleaseHeld again, which
    // finds nothing left to drop.
    if (free.size() < kMaxFreeScopes) free.push_back(this);
    else delete this;
}

VQVariableScope::~VQVariableScope() { Clear(); }

void VQVariableScope::VisitReferences(VQActionReferenceVisitor& visitor) {
    // The parent holds the count on a borrowed target, so a visit here would report one this scope
    // does not have.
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
    // A borrowed target is cleared first, or Hold would drop a count that was never taken here.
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
    // Cleared first, so that a lookup of the name while the object is made does not start another.
    m_argumentsPending = false;
    VQRenderActionArray* arguments = VQRenderActionArray::Create(m_owner);
    VQRenderActionObject argumentsRef(arguments);
    arguments->VQRenderActionObject::SetMember(
        VQActionName::Caller(), m_caller ? VQRenderActionObject(m_caller) : VQRenderActionObject(nullptr), 0);
    arguments->VQRenderActionObject::SetMember(VQActionName::Callee(), VQRenderActionObject(m_callee), 0);
    MakeActivation()->SetMember(VQActionName::Arguments(), argumentsRef, 0);
    // The size covers the arguments left out below too: with 3 passed, 1 parameter and no extras
    // kept, it is 3 and only index 0 is filled.
    arguments->SetSize(m_argumentCount);
    for (int i = 0; i < m_argumentCount; ++i)
        if (i < m_parameterCount || m_argumentsKeepExtras) arguments->SetAtGrow(i, KeptArgument(i));
    return argumentsRef;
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
    if (m_registersOwn)
        for (int i = 0; i < m_registersStored; ++i) m_registers[i].Reset();
    // The array only grows: asking for 3 when it has 6 keeps all 6, and m_registerCount limits
    // access to 3. Growth can move the storage, so m_registers is set after it.
    if (count > m_ownRegisterSize) {
        m_ownRegisters.resize(size_t(count));
        m_ownRegisterSize = count;
    }
    m_registers = count ? m_ownRegisters.data() : nullptr;
    m_registersOwn = count > 0;
    m_registerCount = count;
    m_registersStored = count;
}
