#pragma once
// VQVariableScope: one link of the scope chain. The player's global scope (activation
// object _global), a clip's timeline scope (target and activation object are the clip)
// and a function scope made for every call. A scope holds counts on its target, its
// activation object, its parent, the objects of its with statements and its own
// registers.
//
// A call's scope makes its activation object only when the call first needs a local
// (a named parameter, DefineLocal, a named function, a catch variable), and its
// "arguments" object only when something names "arguments" in it (or the function
// preloads it): until then it keeps the argument values. When the call ends and nothing
// else holds its scope, the scope goes at once and its memory serves the next call.

#include <vector>

#include "script/exec/VQActionValueList.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQDynamicObject.h"
#include "script/value/VQRenderActionObject.h"

class VQActionValueList;

class VQVariableScope : public VQDynamicObject {
public:
    static constexpr int kMaxWith = 8;

    // A counted scope adopted by the heap.
    static VQVariableScope* Create(VQActionPlayer* owner, VQRenderActionObject* target,
                                   VQRenderActionObject* activation, VQVariableScope* parent,
                                   VQRenderActionObject* sharedRegisters, int registerCount = 4);
    // Call scopes kept for reuse at most.
    static constexpr size_t kMaxFreeScopes = 64;
    // The scope of one call, counted once for the call, without an activation object;
    // one of the scopes kept in free (the engine's) when there is one. It has
    // ownRegisters registers of its own when that is 0 or more, else the shared ones; of
    // its own, the call can store to those below storedRegisters alone (more being noted
    // with NoteRegisterStored): the others stay undefined and are not cleared when the
    // call ends.
    static VQVariableScope* CreateForCall(std::vector<VQDynamicObject*>& free, VQActionPlayer* owner,
                                          VQRenderActionObject* target, VQVariableScope* parent,
                                          VQRenderActionObject* sharedRegisters, int parentWithLimit = kMaxWith,
                                          int ownRegisters = -1, int storedRegisters = 0);
    // The end of the call: drops the call's "arguments" and its count; a scope that
    // nothing else holds goes at once and is kept in free for the next call.
    void EndCall(std::vector<VQDynamicObject*>& free) {
        if (m_count != 1 || m_activation || free.size() >= kMaxFreeScopes) {
            EndCallSlow(free);
            return;
        }
        // Nothing else holds it and it made no locals: the common end of a call.
        ReleaseHeld();
        m_flags &= uint16_t(~kActionFlagCounted);
        m_count = 0;
        m_owner = nullptr;
        free.push_back(this);
    }
    // The scope a function whose calls only compute keeps for them
    // (VQActionCallPlan::computesOnly): registerCount registers of its own and nothing
    // else, held by the function (one count). Such a call runs no other script, so one
    // call at a time has it: BeginComputingCall counts it once more for the call, and
    // EndComputingCall empties the registers the call could store to and drops that count.
    static VQVariableScope* CreateForComputing(VQActionPlayer* owner, int registerCount);
    void BeginComputingCall(int storedRegisters) {
        ++m_count;
        m_registersStored = storedRegisters;
    }
    void EndComputingCall() {
        for (int i = 0; i < m_registersStored; ++i) m_registers[i].Reset();
        m_registersStored = 0;
        DropCount();
    }
    ~VQVariableScope() override;

    void Clear() override { ReleaseHeld(); }
    void VisitReferences(VQActionReferenceVisitor& visitor) override;

    VQRenderActionObject* GetTarget() const { return m_target; }
    // Null for a call's scope that has made no local yet.
    VQRenderActionObject* GetActivation() const { return m_activation; }
    VQVariableScope* GetParent() const { return m_parent; }
    bool IsTimeline() const { return GetTarget() && GetTarget() == GetActivation(); }

    // Makes a counted plain object the activation object.
    void CreateActivationObject(VQActionPlayer* owner);
    void SetTarget(VQRenderActionObject* target);
    void SetActivation(VQRenderActionObject* activation);
    // The activation object where name is looked up (create false: null when there is
    // none) or written (create true: made when missing). Naming "arguments" in a call's
    // scope makes the call's arguments object first.
    VQRenderActionObject* ActivationFor(const VQRenderActionObject& name, bool create) {
        if (m_argumentsPending && NameMatches(name, VQActionName::Arguments())) MakeArgumentsObject();
        VQRenderActionObject* activation = GetActivation();
        if (!activation && create) activation = MakeActivation();
        return activation;
    }

    // The arguments of a call, which stay on the operand stack under the call's floor
    // until it ends (count values from base, the first argument on top); the calling
    // script function (or null at frame level) and the function, both held by the call;
    // how many parameters the function names, and whether arguments beyond them belong
    // in the arguments object.
    void KeepArguments(VQActionValueList& stack, int base, int count, VQRenderActionObject* caller,
                       VQRenderActionObject* callee, int parameterCount, bool keepExtras) {
        m_argumentsPending = true;
        m_argumentsKeepExtras = keepExtras;
        m_argumentStack = &stack;
        m_argumentBase = base;
        m_argumentCount = count;
        m_parameterCount = parameterCount;
        m_caller = caller;
        m_callee = callee;
    }
    // Argument index (below the count of kept arguments).
    const VQRenderActionObject& KeptArgument(int index) const {
        return *m_argumentStack->SlotAt(m_argumentBase + m_argumentCount - 1 - index);
    }
    // A named parameter of that name stands in place of the arguments object.
    void ShadowArguments(const VQRenderActionObject& name);
    // Makes the arguments object from the kept arguments; a reference to it.
    VQRenderActionObject MakeArgumentsObject();

    // With statements, oldest first; start and end are offsets in the running block.
    struct WithEntry {
        VQRenderActionObject object;  // a reference (counted)
        int start = 0;
        int end = 0;
    };
    int GetWithCount() const { return m_withCount; }
    // The with entries of the parent scope that this one sees: a call sees those its
    // function was defined under, not those its defining scope holds when it is called.
    int VisibleParentWith() const {
        if (!m_parent) return 0;
        return m_parent->m_withCount < m_parentWithLimit ? m_parent->m_withCount : m_parentWithLimit;
    }
    const WithEntry& GetWith(int i) const { return m_with[i]; }
    bool PushWith(VQRenderActionObject* object, int start, int end);
    void PopWith();
    void TruncateWith(int count);
    // Drops the newest entries whose range no longer holds pc.
    void ExpireWith(int pc, int base = 0) {
        while (m_withCount > base && !(pc >= m_with[m_withCount - 1].start && pc < m_with[m_withCount - 1].end))
            PopWith();
    }

    // Registers: the 4 shared ones, or an array of its own (DefineFunction2).
    int GetRegisterCount() const { return m_registerCount; }
    VQRenderActionObject* GetRegister(int index) {
        return unsigned(index) < unsigned(m_registerCount) ? &m_registers[index] : nullptr;
    }
    // A store to register index of its own (an existing one) outside the body.
    void NoteRegisterStored(int index) {
        if (index >= m_registersStored) m_registersStored = index + 1;
    }

private:
    VQVariableScope() = default;
    // The activation object, made when there is none.
    VQRenderActionObject* MakeActivation();
    void ForgetArguments() {
        if (!m_argumentStack) return;  // KeepArguments sets them all, with it
        m_argumentsPending = false;
        m_argumentStack = nullptr;
        m_argumentCount = 0;
        m_caller = m_callee = nullptr;
    }
    // Registers of its own, all of which the call may store to.
    void SetOwnRegistersSlow(int count);
    void EndCallSlow(std::vector<VQDynamicObject*>& free);
    // Lets go of everything it holds (Clear).
    void ReleaseHeld() {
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
        if (m_registersOwn) {
            for (int i = 0; i < m_registersStored; ++i) m_registers[i].Reset();
            m_registersOwn = false;
        }
        m_registers = nullptr;
        m_registerCount = 0;
    }
    // Puts object (a counted heap object, or null) in slot with a count on it.
    static void Hold(VQRenderActionObject*& slot, VQRenderActionObject* object) {
        if (object) object->AddCount();
        VQRenderActionObject* old = slot;
        slot = object;
        if (old) old->DropCount();
    }

    // Both counted heap objects, or null.
    VQRenderActionObject* m_target = nullptr;
    VQRenderActionObject* m_activation = nullptr;
    VQVariableScope* m_parent = nullptr;
    // m_target is the parent's, uncounted here.
    bool m_targetBorrowed = false;
    WithEntry m_with[kMaxWith];
    int m_withCount = 0;
    int m_parentWithLimit = kMaxWith;
    VQRenderActionObject* m_registers = nullptr;
    int m_registerCount = 0;
    // Registers of its own; those beyond m_registersStored (or all, outside a call) are
    // undefined, so that a scope made again for another call reuses them as they are.
    std::vector<VQRenderActionObject> m_ownRegisters;
    int m_ownRegisterSize = 0;     // its size
    int m_registersStored = 0;     // of its own registers in use, those that may hold a value
    bool m_registersOwn = false;   // m_registers are those
    // A call's arguments until its arguments object is made.
    bool m_argumentsPending = false;
    bool m_argumentsKeepExtras = false;
    int m_argumentCount = 0;
    int m_argumentBase = 0;
    int m_parameterCount = 0;
    VQActionValueList* m_argumentStack = nullptr;
    VQRenderActionObject* m_caller = nullptr;
    VQRenderActionObject* m_callee = nullptr;
};

inline VQVariableScope* VQVariableScope::CreateForCall(std::vector<VQDynamicObject*>& free, VQActionPlayer* owner,
                                                       VQRenderActionObject* target, VQVariableScope* parent,
                                                       VQRenderActionObject* sharedRegisters, int parentWithLimit,
                                                       int ownRegisters, int storedRegisters) {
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
    scope->m_parentWithLimit = parentWithLimit;
    // The parent holds its target for as long as this scope holds the parent.
    if (target && parent && target == parent->m_target) {
        scope->m_target = target;
        scope->m_targetBorrowed = true;
    } else if (target) {
        scope->SetTarget(target);  // a scope made or kept for reuse holds none
    }
    // A scope kept for reuse owns no registers in use: those it has are undefined.
    if (ownRegisters > 0 && ownRegisters <= scope->m_ownRegisterSize) {
        scope->m_registers = scope->m_ownRegisters.data();
        scope->m_registerCount = ownRegisters;
        scope->m_registersStored = storedRegisters;
        scope->m_registersOwn = true;
    } else if (ownRegisters >= 0) {
        scope->SetOwnRegistersSlow(ownRegisters);
    } else {
        scope->m_registers = sharedRegisters;
        scope->m_registerCount = sharedRegisters ? 4 : 0;
    }
    // A call's scope is no display object: the player tracks nothing for it (nor
    // forgets anything at its end).
    return scope;
}
