#pragma once
// VQRenderActionContext: the state of the running script of one player: the current
// scope, this, the operand stack, the four global registers, the result of the last
// native call and the bookkeeping for "super". Every handler and every native receives
// it.

#include <memory>
#include <utility>
#include <vector>

#include "script/exec/VQActionValueList.h"
#include "script/value/VQRenderActionObject.h"

class VQActionBlock;
class VQActionPlayer;
class VQRenderActionMovieClip;
class VQVariableScope;

class VQRenderActionContext {
public:
    explicit VQRenderActionContext(VQActionPlayer* player);
    virtual ~VQRenderActionContext();
    VQRenderActionContext(const VQRenderActionContext&) = delete;
    VQRenderActionContext& operator=(const VQRenderActionContext&) = delete;

    VQActionPlayer* GetPlayer() const { return m_player; }
    VQActionValueList& GetStack() { return m_stack; }

    // this: always a heap object (or null); the context holds a count on it.
    VQRenderActionObject* GetThis() const { return m_this; }
    void SetThis(VQRenderActionObject* object) {
        VQRenderActionObject* target = object ? object->Dereference() : nullptr;
        if (target && target->IsCounted()) Hold(m_this, target);
        else SetThisSlow(target);
    }
    // The player that owns this, else this context's: the owner of objects a call makes.
    VQActionPlayer* GetThisOwner() const;

    VQVariableScope* GetScope() const {
        if (m_scopeClip) [[unlikely]] TakeTimelineScope();
        return m_scope;
    }
    void SetScope(VQVariableScope* scope);  // counted
    // Makes clip's timeline scope the scope. The scope is taken (made if the clip has
    // none, and counted) when something first reads it: a native called from outside
    // script mostly never does, and its call then never touches the scope. Until then
    // the context holds a count on the clip.
    void SetTimelineScopeOf(VQRenderActionMovieClip* clip);
    // Makes the context that waits to take clip's timeline scope (if one does) take it
    // now: the clip calls it before it lets go of that scope.
    static void TakeWaitedTimelineScope(const VQRenderActionMovieClip* clip);
    // Puts scope in place of the current one, count and all: the context takes over the
    // caller's count on scope and hands the caller its count on the old scope.
    VQVariableScope* ExchangeScope(VQVariableScope* scope) {
        if (m_scopeClip) [[unlikely]] TakeTimelineScope();
        VQVariableScope* old = m_scope;
        m_scope = scope;
        return old;
    }
    // Exchanges this (and the current function) with other, counts and all.
    void ExchangeThis(VQRenderActionObject*& other) { std::swap(m_this, other); }
    void ExchangeFunction(VQRenderActionObject*& other) { std::swap(m_function, other); }

    VQRenderActionObject* GetGlobal() const { return m_global; }
    void SetGlobal(VQRenderActionObject* global) { m_global = global; }

    // The current function (a script function) or null at frame level; counted.
    VQRenderActionObject* GetFunction() const { return m_function; }
    void SetFunction(VQRenderActionObject* function) { Hold(m_function, function); }

    // The block whose constant pool Push resolves, and the block being run.
    VQActionBlock* GetPoolHolder() const { return m_poolHolder; }
    void SetPoolHolder(VQActionBlock* block) { m_poolHolder = block; }
    VQActionBlock* GetBlock() const { return m_block; }
    void SetBlock(VQActionBlock* block) { m_block = block; }

    // The target override of SetTarget: none, an object, or "named nothing".
    enum class Override { kNone, kObject, kNotFound };
    Override GetOverrideKind() const { return m_overrideKind; }
    VQRenderActionObject* GetTargetOverride() const { return m_override.GetTarget(); }
    void SetTargetOverride(VQRenderActionObject* object);  // null: none
    void SetTargetNotFound();
    void SaveOverride(Override& kind, VQRenderActionObject& object) const;
    void RestoreOverride(Override kind, const VQRenderActionObject& object);

    // "super": the constructor the last "super" resolved to, and the register that
    // holds it in a DefineFunction2 body (-1 when none).
    VQRenderActionObject m_pendingSuper;
    int m_superRegister = -1;
    // The register a DefineFunction2 body preloads with this when the call left it
    // empty (-1 when none): reading it gives a reference to this, and the first write
    // to it makes it a register like the others.
    int m_thisRegister = -1;
    // The object on which the running method was found (counted, or null); "super" is
    // the constructor recorded on it. Each call puts its own in place of its caller's
    // and gives that back when it ends.
    VQRenderActionObject* GetHome() const { return m_home; }
    void SetHome(VQRenderActionObject* home) { Hold(m_home, home); }
    // Puts home in place of the current one, counts and all (as ExchangeThis).
    void ExchangeHome(VQRenderActionObject*& other) { std::swap(m_home, other); }

    // The 4 registers shared by all code that does not own registers.
    VQRenderActionObject m_registers[4];

    // Result of a native call.
    void SetResult(const VQRenderActionObject& value);
    void SetResult(VQRenderActionObject&& value);
    bool HasResult() const { return m_hasResult; }
    // The result as it lies (undefined when there is none).
    const VQRenderActionObject& PeekResult() const { return m_result; }
    VQRenderActionObject TakeResult();
    void ClearResult();

    // Set by Return: the function's result has been stored.
    bool m_returned = false;
    VQRenderActionObject m_returnValue;

    // Running action blocks of this context.
    int m_depth = 0;

private:
    void SetThisSlow(VQRenderActionObject* target);
    // Puts the timeline scope of m_scopeClip in m_scope (counted) and drops the count on
    // the clip. What the scope is stays the same; only when it is fetched changes.
    [[gnu::noinline]] void TakeTimelineScope() const;
    // Joins or leaves the list of contexts that wait to take a timeline scope.
    void StartWaiting() const;
    void StopWaiting() const;
    // Ends the wait for a clip's scope (off the list): the clip, whose count the caller
    // now holds, or null when the context waited for none.
    VQRenderActionMovieClip* StopWaitingForClip() const;
    // Puts scope (counted) in place of the current one and drops the old one's count.
    void ReplaceScope(VQVariableScope* scope) const;
    [[gnu::noinline]] static void TakeWaitedTimelineScopeSlow(VQRenderActionContext*& first,
                                                              const VQRenderActionMovieClip* clip);
    // Puts object in slot, counted, and drops the count on what was there.
    static void Hold(VQRenderActionObject*& slot, VQRenderActionObject* object) {
        if (object) object->AddCount();
        VQRenderActionObject* old = slot;
        slot = object;
        if (old) old->DropCount();
    }

    VQActionPlayer* m_player;
    VQActionValueList m_stack{64};
    VQRenderActionObject* m_this = nullptr;
    // Taken on first read (GetScope): while m_scopeClip is set, m_scope is null.
    mutable VQVariableScope* m_scope = nullptr;
    mutable VQRenderActionMovieClip* m_scopeClip = nullptr;  // counted
    // The next of the contexts whose m_scopeClip is set, newest first: the engine keeps
    // the first (VQActionEngine::FirstWaitingContext).
    mutable VQRenderActionContext* m_nextWaiting = nullptr;
    VQRenderActionObject* m_global = nullptr;
    VQRenderActionObject* m_function = nullptr;
    VQRenderActionObject* m_home = nullptr;
    VQActionBlock* m_poolHolder = nullptr;
    VQActionBlock* m_block = nullptr;
    Override m_overrideKind = Override::kNone;
    VQRenderActionObject m_override;
    VQRenderActionObject m_result;
    bool m_hasResult = false;
};

// The arguments of a native call, popped first-argument-first; whatever the native does
// not read is dropped when it ends.
class VQActionArguments {
public:
    VQActionArguments(VQRenderActionContext& context, int count) : m_context(context), m_left(count > 0 ? count : 0) {}
    ~VQActionArguments() { DropRest(); }
    VQActionArguments(const VQActionArguments&) = delete;
    VQActionArguments& operator=(const VQActionArguments&) = delete;

    int Remaining() const { return m_left; }
    // The next argument as stored (a reference stays one); false when none is left.
    bool Next(VQRenderActionObject& out);
    // The next argument's final target, held by holder; null when none is left.
    VQRenderActionObject* NextValue(VQRenderActionObject& holder);
    void DropRest();

private:
    VQRenderActionContext& m_context;
    int m_left;
};
