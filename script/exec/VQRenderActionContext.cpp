/*
 * Holds what a running script needs between steps: scope, this, function, home, target override
 * and native result, with counts kept on the objects it points to. The scope of a clip is fetched
 * lazily: the context first holds the clip and joins a list kept by the engine, then swaps the
 * clip for its scope on the first read or when the clip asks for it. Argument reading at the end
 * pops from the context's stack and drops what a native leaves unread.
 */
#include "script/exec/VQRenderActionContext.h"

#include "script/exec/VQActionEngine.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQRenderActionDisplayObject.h"

VQRenderActionContext::VQRenderActionContext(VQActionPlayer* player) : m_player(player) {}

VQActionPlayer* VQRenderActionContext::GetThisOwner() const {
    VQActionPlayer* owner = GetThis() ? GetThis()->GetEffectiveOwner() : nullptr;
    return owner ? owner : m_player;
}

VQRenderActionContext::~VQRenderActionContext() {
    // Also takes a context that still waits for a clip off the engine's list, which would
    // otherwise keep a pointer to a destroyed context.
    SetScope(nullptr);
    SetThis(nullptr);
    SetFunction(nullptr);
    SetHome(nullptr);
    m_stack.RemoveAll();
}

void VQRenderActionContext::SetThisSlow(VQRenderActionObject* target) {
    // Plain undefined becomes a null this, but undefined that carries members is boxed like any
    // other value.
    if (!target || (target->IsUndefined() && !target->HasMembers())) {
        Hold(m_this, nullptr);
    } else {
        // A primitive this is given a heap object of its own for the call.
        Hold(m_this, VQRenderActionObject::NewHeapValue(m_player, *target));
    }
}

void VQRenderActionContext::SetScope(VQVariableScope* scope) {
    // A clip whose scope was never taken: nothing to give back but the count on the clip.
    if (VQRenderActionMovieClip* clip = StopWaitingForClip()) clip->DropCount();
    ReplaceScope(scope);
}

void VQRenderActionContext::ReplaceScope(VQVariableScope* scope) const {
    // Count the new scope before releasing the old: both may be the same scope, held by this one
    // count.
    if (scope) scope->AddRef();
    VQVariableScope* old = m_scope;
    m_scope = scope;
    if (old) old->Release();
}

void VQRenderActionContext::SetTimelineScopeOf(VQRenderActionMovieClip* clip) {
    if (!clip) {
        SetScope(nullptr);
        return;
    }
    // Counted before SetScope drops the count on a clip already waited for, which may be this same
    // clip.
    clip->AddCount();
    SetScope(nullptr);
    m_scopeClip = clip;
    StartWaiting();
}

void VQRenderActionContext::StartWaiting() const {
    VQRenderActionContext*& first = VQActionEngine::Get().FirstWaitingContext();
    m_nextWaiting = first;
    first = const_cast<VQRenderActionContext*>(this);
}

void VQRenderActionContext::StopWaiting() const {
    // Walks the links rather than the contexts, so removing the first entry also updates the
    // engine's head.
    VQRenderActionContext** link = &VQActionEngine::Get().FirstWaitingContext();
    while (*link && *link != this) link = &(*link)->m_nextWaiting;
    if (*link) *link = m_nextWaiting;
    m_nextWaiting = nullptr;
}

void VQRenderActionContext::TakeWaitedTimelineScope(const VQRenderActionMovieClip* clip) {
    VQRenderActionContext*& first = VQActionEngine::Get().FirstWaitingContext();
    if (first) [[unlikely]] TakeWaitedTimelineScopeSlow(first, clip);
}

void VQRenderActionContext::TakeWaitedTimelineScopeSlow(VQRenderActionContext*& first,
                                                        const VQRenderActionMovieClip* clip) {
    // Taking a scope takes the context off the list: the walk starts again after each.
    for (VQRenderActionContext* context = first; context;) {
        if (context->m_scopeClip == clip) {
            context->TakeTimelineScope();
            // first refers to the engine's head, so this reads the current list. With C, B, A
            // waiting and B, A matching, B is taken, then the walk passes C again and takes A.
            context = first;
        } else {
            context = context->m_nextWaiting;
        }
    }
}

VQRenderActionMovieClip* VQRenderActionContext::StopWaitingForClip() const {
    VQRenderActionMovieClip* clip = m_scopeClip;
    if (!clip) return nullptr;
    m_scopeClip = nullptr;
    StopWaiting();
    return clip;
}

void VQRenderActionContext::TakeTimelineScope() const {
    VQRenderActionMovieClip* clip = StopWaitingForClip();
    // The clip's count is kept until the scope has its own.
    ReplaceScope(clip->GetTimelineScope());  // the scope was null while the clip waited
    clip->DropCount();
}

void VQRenderActionContext::SetTargetOverride(VQRenderActionObject* object) {
    if (!object) {
        m_overrideKind = Override::kNone;
        m_override.SetUndefined();
        return;
    }
    VQRenderActionObject* target = object->Dereference();
    // A target that is not counted is recorded as "named nothing", which differs from having no
    // override.
    if (!target->IsCounted()) {
        m_overrideKind = Override::kNotFound;
        m_override.SetUndefined();
        return;
    }
    m_overrideKind = Override::kObject;
    m_override.SetReference(target);
}

void VQRenderActionContext::SetTargetNotFound() {
    m_overrideKind = Override::kNotFound;
    m_override.SetUndefined();
}

void VQRenderActionContext::SaveOverride(Override& kind, VQRenderActionObject& object) const {
    kind = m_overrideKind;
    object = m_override;
}

void VQRenderActionContext::RestoreOverride(Override kind, const VQRenderActionObject& object) {
    m_overrideKind = kind;
    m_override = object;
}

void VQRenderActionContext::SetResult(const VQRenderActionObject& value) {
    m_result.CopyFrom(value, false);
    m_hasResult = true;
}

void VQRenderActionContext::SetResult(VQRenderActionObject&& value) {
    m_result = std::move(value);
    m_hasResult = true;
}

VQRenderActionObject VQRenderActionContext::TakeResult() {
    VQRenderActionObject result(std::move(m_result));
    m_result.SetUndefined();
    m_hasResult = false;
    return result;
}

void VQRenderActionContext::ClearResult() {
    m_result.SetUndefined();
    m_hasResult = false;
}

bool VQActionArguments::Next(VQRenderActionObject& out) {
    // m_left falls even when the stack runs dry: with a count of 3 and two values above the floor,
    // the third call returns false and leaves nothing for DropRest.
    if (m_left <= 0) {
        out.SetUndefined();
        return false;
    }
    --m_left;
    return m_context.GetStack().PopInto(out);
}

VQRenderActionObject* VQActionArguments::NextValue(VQRenderActionObject& holder) {
    if (!Next(holder)) return nullptr;
    return holder.Dereference();
}

void VQActionArguments::DropRest() {
    if (m_left > 0) m_context.GetStack().Drop(m_left);
    // Zeroed so that the destructor's call after an explicit one drops nothing more.
    m_left = 0;
}
