/*
 * Supplies the fallback behaviour of display objects and manages the timeline scope of movie
 * clips. The fallbacks ignore their input and answer false, null or -1, so a derived class
 * overrides just what it supports. A clip's scope is created by the first GetTimelineScope call,
 * kept alive by one counted reference, reported through VisitReferences and given up in Clear or
 * the destructor. The two goto natives share one helper that reads the script argument and
 * forwards it to the clip.
 */
#include "script/player/VQRenderActionDisplayObject.h"

#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQActionPlayer.h"

void VQRenderActionDisplayObject::ToString(VQString& out) const { GetPath(out); }

bool VQRenderActionDisplayObject::GetProperty(int, VQRenderActionObject&) { return false; }
void VQRenderActionDisplayObject::SetProperty(int, const VQRenderActionObject&) {}
void VQRenderActionDisplayObject::RemoveFromParent() {}
void VQRenderActionDisplayObject::StartDrag(bool, const VQActionDragRect&) {}
void VQRenderActionDisplayObject::Invalidate() {}
VQRenderDefinition* VQRenderActionDisplayObject::FindCharacterByName(const VQString&) { return nullptr; }
void VQRenderActionDisplayObject::KillFocus() {}
void VQRenderActionDisplayObject::SetFocus() {}
bool VQRenderActionDisplayObject::SetCaretVisible(bool) { return false; }
void VQRenderActionDisplayObject::OnKeyEvent(int) {}
int32_t VQRenderActionDisplayObject::GetSelectionBegin() const { return -1; }
int32_t VQRenderActionDisplayObject::GetCaretIndex() const { return -1; }
int32_t VQRenderActionDisplayObject::GetSelectionEnd() const { return -1; }
void VQRenderActionDisplayObject::SetSelection(double, double) {}

void VQRenderActionMovieClip::SetStreamPan(int32_t) {}
void VQRenderActionMovieClip::SetStreamVolume(int32_t) {}
void VQRenderActionMovieClip::SetStreamTransform(int32_t, int32_t, int32_t, int32_t) {}

VQRenderActionMovieClip::~VQRenderActionMovieClip() {
    VQVariableScope* scope = m_timelineScope;
    // The member is emptied before Release, so code reached from the release sees no scope instead
    // of a dying one. After Clear it is already null, and nothing is released twice.
    m_timelineScope = nullptr;
    if (scope) scope->Release();
}

void VQRenderActionMovieClip::Clear() {
    // A context that is to fetch this scope when first asked takes it now, as it would
    // have held it from the start.
    VQRenderActionContext::TakeWaitedTimelineScope(this);
    // This must follow the call above: with the member emptied first, a waiting context would no
    // longer get the scope the clip had until now.
    VQVariableScope* scope = m_timelineScope;
    m_timelineScope = nullptr;
    if (scope) scope->Release();
    VQRenderActionDisplayObject::Clear();
}

void VQRenderActionMovieClip::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionDisplayObject::VisitReferences(visitor);
    // Tests the member directly instead of calling GetTimelineScope, so that a visit never creates
    // a scope.
    if (m_timelineScope) visitor.Visit(m_timelineScope);
}

VQVariableScope* VQRenderActionMovieClip::GetTimelineScope() {
    if (!m_timelineScope) {
        VQActionPlayer* player = GetOwner();
        // A clip without an owner still gets a scope, with a null parent and null registers.
        m_timelineScope = VQVariableScope::Create(player, this, this, player ? player->GetGlobalScope() : nullptr,
                                                  player ? player->GetContext().m_registers : nullptr, 4);
        // This count belongs to the clip and is paired with the Release in Clear or the
        // destructor. The returned pointer carries no extra count for the caller.
        m_timelineScope->AddRef();
    }
    return m_timelineScope;
}

namespace {
void GotoNative(VQRenderActionContext& context, int argumentCount, bool play) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject frame;
    // The argument is read before the clip is checked; a missing argument or a this that is no
    // movie clip then ends the call without effect.
    bool present = arguments.Next(frame);
    VQRenderActionMovieClip* clip = VQAsMovieClip(context.GetThis());
    if (!clip || !present) return;
    // The frame may be a reference, so the clip is handed a separate object built from the value
    // behind it.
    VQRenderActionObject value(*frame.Dereference());
    if (play) clip->GotoAndPlay(value);
    else clip->GotoAndStop(value);
}
}  // namespace

void VQRenderActionMovieClip::NativeGotoAndStop(VQRenderActionContext& context, int argumentCount) {
    GotoNative(context, argumentCount, false);
}

void VQRenderActionMovieClip::NativeGotoAndPlay(VQRenderActionContext& context, int argumentCount) {
    GotoNative(context, argumentCount, true);
}
