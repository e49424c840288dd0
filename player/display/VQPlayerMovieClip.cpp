#include "player/display/VQPlayerMovieClip.h"

#include "player/core/VQPlayerFrameClock.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/drawing/VQClipDrawing.h"
#include "player/sound/VQPlayerClipStream.h"
#include "render/shape/VQRenderShapeDef.h"
#include "script/exec/VQActionCalls.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

const char16_t* const VQPlayerMovieClip::kEventHandlerNames[9] = {
    u"onLoad", u"onEnterFrame", u"onUnload", u"onMouseMove", u"onMouseDown", u"onMouseUp",
    u"onKeyDown", u"onKeyUp", u"onData",
};

const VQRenderActionObject& VQPlayerMovieClip::EventHandlerName(int event) {
    static const VQRenderActionObject names[9] = {
        VQRenderActionObject(kEventHandlerNames[0]), VQRenderActionObject(kEventHandlerNames[1]),
        VQRenderActionObject(kEventHandlerNames[2]), VQRenderActionObject(kEventHandlerNames[3]),
        VQRenderActionObject(kEventHandlerNames[4]), VQRenderActionObject(kEventHandlerNames[5]),
        VQRenderActionObject(kEventHandlerNames[6]), VQRenderActionObject(kEventHandlerNames[7]),
        VQRenderActionObject(kEventHandlerNames[8]),
    };
    return names[event];
}

// offsetof of a class with virtual members is what both compilers give in declaration order.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
VQPlayerMovieClip::VQPlayerMovieClip(VQRenderer* player) : VQRenderActionButton(kActionMovieClip, player) {
    // The step fields start a line of their own (alignas), which the walk asks for ahead.
    constexpr std::size_t stepLine = offsetof(VQPlayerMovieClip, m_clipFlags) / kCacheLine;
    static_assert(stepLine > 0 && stepLine <= UINT8_MAX, "the step line is named by a byte");
    m_stepLine = uint8_t(stepLine);
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

VQPlayerMovieClip* VQPlayerMovieClip::Create(VQRenderer* player, VQRenderActionButton* parent,
                                             const VQRenderPlaceObject& placement, VQRenderDictionary* dictionary) {
    auto* clip = VQGetActionHeap().Adopt(new VQPlayerMovieClip(player), player);
    clip->InitFromPlacement(parent, placement, dictionary);
    clip->m_displayFlags |= kLoadPending;
    return clip;
}

VQPlayerMovieClip* VQPlayerMovieClip::CreateDetached(VQRenderer* player) {
    VQRenderPlaceObject placement;
    return Create(player, nullptr, placement, nullptr);
}

VQPlayerMovieClip::~VQPlayerMovieClip() { VQPlayerMovieClip::Clear(); }

void VQPlayerMovieClip::Clear() {
    m_stream.reset();
    m_drawing.reset();
    m_dropTarget.SetUndefined();
    if (m_highlight) m_highlight->Release();
    m_highlight = nullptr;
    if ((m_clipFlags & kMovieRoot) && m_player) m_player->UnregisterMovieRoot(this);
    m_clipFlags &= ~kMovieRoot;
    SetFrameClock(nullptr);
    VQRenderActionButton::Clear();
}

void VQPlayerMovieClip::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionButton::VisitReferences(visitor);
}

VQRenderSpriteDef* VQPlayerMovieClip::GetSprite() const { return VQDynamicCast<VQRenderSpriteDef>(m_definition); }

int VQPlayerMovieClip::GetFrameCount() const {
    VQRenderSpriteDef* sprite = GetSprite();
    return sprite ? sprite->GetFrameCount() : 0;
}

VQFrameClock* VQPlayerMovieClip::GetFrameClock() const { return m_frameClock; }

void VQPlayerMovieClip::SetFrameClock(VQPlayerFrameClock* clock) {
    if (clock == m_frameClock) return;
    if (clock) clock->AddRef();
    VQPlayerFrameClock* old = m_frameClock;
    m_frameClock = clock;
    if (old) old->Release();
}

bool VQPlayerMovieClip::SetDefinition(VQRenderDefinition* definition) {
    if (definition == m_definition) return false;
    m_children->RemoveAllWith(false, true);
    m_currentFrame = -1;
    VQPlayerDisplayObject::SetDefinition(definition);
    if (VQRenderSpriteDef* sprite = GetSprite(); sprite && m_player) SetFrameClock(m_player->GetFrameClock(sprite->GetFrameRate()));
    return true;
}

void VQPlayerMovieClip::RegisterMovieRoot() {
    m_clipFlags |= kMovieRoot;
    if (m_player) m_player->RegisterMovieRootObject(this);
}

// ---- registered classes ----

void VQPlayerMovieClip::AdoptRegisteredClass() {
    VQRenderSpriteDef* sprite = GetSprite();
    VQRenderActionObject* cls = sprite ? sprite->GetRegisteredClass(m_player) : nullptr;
    if (!cls) return;
    SetMember(VQActionName::Constructor(), *cls, kMemberHidden);
    VQRenderActionObject prototype;
    if (cls->GetMember(VQActionName::Prototype(), prototype))
        SetMember(VQActionName::Proto(), prototype, kMemberHidden);
}

void VQPlayerMovieClip::RunRegisteredConstructor() {
    VQRenderSpriteDef* sprite = GetSprite();
    VQRenderActionObject* cls = sprite ? sprite->GetRegisteredClass(m_player) : nullptr;
    if (!cls || cls->Dereference()->GetType() != kActionFunction) return;
    VQRenderActionObject function(*cls);
    // As an object made with new, the clip knows the function that constructed it.
    SetMember(VQActionName::HiddenConstructor(), function, kMemberHidden);
    CallFunctionWithThis(function, this, 0, nullptr);
}

void VQPlayerMovieClip::RunConstruction(bool callConstructor) {
    if (IsRemoved()) return;
    VQRenderActionObject hold(this);
    if (const VQRenderDoAction* construct = GetClipAction(18))
        const_cast<VQRenderDoAction*>(construct)->Execute(this, 0, 0);
    if (IsRemoved()) return;
    AdoptRegisteredClass();
    if (callConstructor) RunRegisteredConstructor();
}

// ---- the per-frame step ----

void VQPlayerMovieClip::Step(bool forceDue, const VQRenderActionObject* initObject) {
    VQRenderActionObject hold(this);
    if (HasChildren()) m_children->ForEachNewestFirst([](VQPlayerDisplayObject& child) { child.OnEnterFrame(); });
    // While its streaming sound plays, the clip follows the sound: its frame is due while
    // it lags the frame the sound has reached, and it jumps there.
    const bool clockReady = m_frameClock && m_frameClock->IsReady();
    const bool followsSound = m_stream && m_stream->FollowsSound(clockReady);
    const bool due = followsSound ? forceDue || m_stream->IsClipBehind() : m_frameClock && (forceDue || clockReady);
    if (!due) return;
    // A level's root hears its load after the scripts of its first frame, which are where
    // a movie sets its own onLoad (as the standard player does from SWF 6 on; it calls no
    // onLoad of the root of an older movie).
    bool loadAfterFrame = false;
    if (HasFlag(kLoadPending)) {
        if (!IsRemoved()) {
            if (m_parent) QueueLoad(initObject);
            else loadAfterFrame = !(m_clipFlags & kOldMovieRoot);
        }
        m_displayFlags &= ~kLoadPending;
        // A clip that had no clock when it was made (createEmptyMovieClip) loads with its
        // first due frame, and that frame is entered too.
        if (!forceDue && !IsRemoved()) QueueEvent(1);
    } else if (!IsRemoved()) {
        QueueEvent(1);
    }
    AdvanceFrame(followsSound);
    if (loadAfterFrame) QueueLoad(nullptr);
}

void VQPlayerMovieClip::AdvanceFrame(bool followsSound) {
    if (IsStopped() || !m_definition) return;
    VQRenderSpriteDef* sprite = GetSprite();
    if (!followsSound && sprite && m_currentFrame + 1 >= sprite->GetFrameCount() &&
        (sprite->GetFrameCount() == 1 || !sprite->CanLoop())) {
        // The last frame of a timeline that does not loop: the clip stays, and the tags
        // after its last ShowFrame run once.
        if (!(m_clipFlags & kTailRun) && sprite->GetTailFrame()) {
            m_clipFlags |= kTailRun;
            sprite->ExecuteTailFrame(this);
        }
        return;
    }
    m_clipFlags |= kAdvancing;
    GotoWrapped(followsSound && m_stream->HasChannel() ? m_stream->GetStreamFrame() : m_currentFrame + 1, true);
    m_clipFlags &= ~kAdvancing;
}

// The clip action of the event runs before its handler, as in the standard player.
void VQPlayerMovieClip::QueueEvent(int event) {
    if (event == 0) {
        QueueLoad(nullptr);
        return;
    }
    if (const VQRenderDoAction* actions = GetClipAction(event))
        if (m_player) m_player->QueueActions(this, const_cast<VQRenderDoAction*>(actions));
    if (event >= 0 && event < 9) QueueFunction(FindHandler(EventHandlerName(event)));
}

// A clip hears the load handler it has when it is placed, or the one the init object it
// is placed with brings; one that a script sets later is not heard, even when the frame's
// own script sets it before the load runs (as in the standard player). Two exceptions
// look the handler up when the call runs, so that they hear what the scripts queued
// before it set: a clip whose placement carries clip events, and a level's root (its
// first frame's scripts set its handler).
void VQPlayerMovieClip::QueueLoad(const VQRenderActionObject* initObject) {
    if (!m_player) return;
    if (const VQRenderDoAction* actions = GetClipAction(0))
        m_player->QueueActions(this, const_cast<VQRenderDoAction*>(actions));
    if (!m_parent || HasClipEvents()) {
        m_player->QueueEventHandler(this, 0);
        return;
    }
    const VQRenderActionObject& name = EventHandlerName(0);
    if (initObject)
        if (const VQRenderActionVariable* given = initObject->Dereference()->FindOwnMember(name)) {
            QueueFunction(given->m_value);
            return;
        }
    QueueFunction(FindHandler(name));
}

void VQPlayerMovieClip::QueueActions(VQRenderDoAction& tag) {
    if (m_player) m_player->QueueActions(this, &tag);
}

void VQPlayerMovieClip::QueueFunction(const VQRenderActionObject& function) {
    // The value first: a frame step that finds no handler reads no further line of the clip.
    if (function.Dereference()->GetType() == kActionFunction && m_player) m_player->QueueFunction(this, function);
}

// ---- goto ----

void VQPlayerMovieClip::GotoFrame(int index, int flags) {
    if ((flags & kGotoWithin) && (index < 0 || index >= GetFrameCount())) return;
    GotoWrapped(index, (flags & kGotoWrap) != 0);
}

void VQPlayerMovieClip::StepAndStop(int step) {
    VQRenderActionObject hold(this);
    GotoFrame(m_currentFrame + step, kGotoWithin);
    Stop();
}

void VQPlayerMovieClip::GotoWrapped(int target, bool wrap) {
    VQRenderSpriteDef* sprite = GetSprite();
    if (IsRemoved() || !sprite || target == m_currentFrame) return;
    const int count = sprite->GetFrameCount();
    if (count == 1 && m_currentFrame == 0) return;
    if (target >= count) target = wrap ? 0 : count - 1;
    if (target < 0) target = 0;
    if (target != m_currentFrame) m_clipFlags &= ~kTailRun;
    VQRenderActionObject hold(this);
    VQRenderer::ConstructionBatch batch(m_player);
    if (!(m_clipFlags & kAdvancing)) DropStream();
    if (target > m_currentFrame) {
        m_currentFrame = sprite->ReplayFrames(this, target, m_currentFrame);
        return;
    }
    // Backwards (or the current frame again): the frames are replayed from the first into
    // a fresh child list, and the instances that match keep their script state.
    const VQRect before = GetInvalidRect();
    m_displayFlags |= kRebuilding;
    BeginFrameUpdate();
    m_currentFrame = sprite->ReplayFrames(this, target, -1);
    const bool changed = EndFrameUpdate();
    m_displayFlags &= ~kRebuilding;
    if (changed) {
        // The children changed while their invalidation was held: a picture of this clip
        // shows the old ones.
        OnTransformChanged(false);
        InvalidateIfNotRebuilding(before);
        UpdateAll();
        Invalidate(false);
    }
}

void VQPlayerMovieClip::GotoLabel(const VQString& label, int flags) {
    VQRenderSpriteDef* sprite = GetSprite();
    if (!sprite) return;
    const int index = sprite->FindFrameByLabel(label);
    if (index >= 0) GotoFrame(index, flags);
}

void VQPlayerMovieClip::Stop() {
    m_clipFlags |= kStopped;
    DropStream();
}

void VQPlayerMovieClip::GotoValue(const VQRenderActionObject& frame, bool play) {
    const VQRenderActionObject* value = frame.Dereference();
    VQRenderSpriteDef* sprite = GetSprite();
    int index = -1;
    if (value->IsString() && sprite) index = sprite->FindFrameByLabel(value->GetString());
    if (index < 0) {
        const int32_t number = value->GetInteger();
        if (number < 1) return;
        index = number - 1;
    }
    if (sprite) GotoWrapped(index, false);
    if (play) Play();
    else Stop();
}

void VQPlayerMovieClip::GotoAndStop(const VQRenderActionObject& frame) { GotoValue(frame, false); }
void VQPlayerMovieClip::GotoAndPlay(const VQRenderActionObject& frame) { GotoValue(frame, true); }

void VQPlayerMovieClip::CallFrameNumber(int index) {
    VQRenderSpriteDef* sprite = GetSprite();
    if (!sprite || index < 1) return;
    VQRenderActionObject hold(this);
    sprite->ExecuteFrameActions(this, index - 1);
}

void VQPlayerMovieClip::CallFrameLabel(const VQString& label) {
    VQRenderSpriteDef* sprite = GetSprite();
    if (!sprite) return;
    const int index = sprite->FindFrameByLabel(label);
    if (index < 0) return;
    VQRenderActionObject hold(this);
    sprite->ExecuteFrameActions(this, index);
}

// ---- clip events ----

void VQPlayerMovieClip::DispatchClipEvent(int event) {
    if (IsRemoved()) return;
    if ((event >= 0 && event <= 5) || event == 8) {
        QueueEvent(event);
        return;
    }
    if (const VQRenderDoAction* actions = GetClipAction(event))
        if (m_player) m_player->QueueActions(this, const_cast<VQRenderDoAction*>(actions));
    if (event == 6) QueueKeyPressActions();
}

void VQPlayerMovieClip::BroadcastClipEvent(int event) {
    VQRenderActionObject hold(this);
    if (event == 3 && m_player && m_player->GetDragTarget() == this &&
        !(m_parent && m_player->GetDragTarget() == m_parent))
        DragUpdate(m_player->GetStageMousePosition());
    // The children hear it before their parent, as in the standard player.
    m_children->ForEachNewestFirst([event](VQPlayerDisplayObject& child) { child.BroadcastClipEvent(event); });
    DispatchClipEvent(event);
}

void VQPlayerMovieClip::OnKeyEvent(int event) {
    if (event != 6 && event != 7) return;
    VQRenderActionObject handler = FindHandler(event, kEventHandlerNames[event]);
    if (handler.IsUndefined() || !m_player) return;
    m_player->m_stateFlags |= VQRenderer::kHandlerRan;
    m_player->m_eventState |= 1;
    CallFunctionWithThis(handler, this, 0, nullptr);
}

// ---- removal ----

bool VQPlayerMovieClip::HandlesUnloadWithin() {
    if (GetClipAction(2) || !FindHandler(2, kEventHandlerNames[2]).IsUndefined()) return true;
    bool found = false;
    m_children->ForEachByDepth([&found](VQPlayerDisplayObject& child) {
        if (auto* clip = dynamic_cast<VQPlayerMovieClip*>(&child); clip && !found && !clip->IsRemoved())
            found = clip->HandlesUnloadWithin();
    });
    return found;
}

void VQPlayerMovieClip::Remove(bool keepQueued, bool fireUnload) {
    VQRenderActionObject hold(this);
    if (m_player) m_player->StopSounds(this, -1);
    DropStream();
    m_children->RemoveAllWith(keepQueued, fireUnload);
    SetScriptMask(nullptr);
    if (!keepQueued && m_player) m_player->RemovePendingCallsOf(this);
    if (fireUnload && !IsRemoved()) QueueEvent(2);
    VQPlayerDisplayObject::Remove(keepQueued, fireUnload);
    // Scripts may keep the clip long after: its drawing no longer counts against those shown.
    if (m_drawing) m_drawing->LeaveBudget();
}

void VQPlayerMovieClip::Unload() {
    VQRenderActionObject hold(this);
    if (!IsRemoved()) QueueEvent(2);
    ClearContent(false);
    // What it showed no longer counts in its bounds or its parents'.
    MarkBoundsStale();
    // The handlers of the old content go with it, those of the button events too.
    for (const char16_t* name : kEventHandlerNames) RemoveMember(VQRenderActionObject(name));
    for (const char16_t* name : kButtonHandlerNames) RemoveMember(VQRenderActionObject(name));
}

void VQPlayerMovieClip::ClearContent(bool clearMembers) {
    Invalidate(false);
    if (clearMembers) RemoveAllMembers();
    SetDefinition(nullptr);
    if ((m_clipFlags & kMovieRoot) && m_player) m_player->UnregisterMovieRoot(this);
    m_clipFlags &= ~kMovieRoot;
    if (m_drawing) m_drawing->Clear();
    DropStream();
}

void VQPlayerMovieClip::Detach() {
    if ((m_clipFlags & kMovieRoot) && m_player) m_player->UnregisterMovieRoot(this);
    m_clipFlags &= ~kMovieRoot;
    VQRenderActionButton::Detach();
}

void VQPlayerMovieClip::BeginFrameUpdate() {
    DropStream();
    VQRenderActionButton::BeginFrameUpdate();
}

// ---- streaming sound ----

VQPlayerClipStream& VQPlayerMovieClip::Stream() {
    if (!m_stream) m_stream = std::make_unique<VQPlayerClipStream>(*this);
    return *m_stream;
}

void VQPlayerMovieClip::DropStream() {
    if (m_stream) m_stream->Drop();
}

void VQPlayerMovieClip::FeedStreamBlock(VQRenderSoundStreamBlock* block, int frameIndex, bool skip) {
    if (block || m_stream) Stream().FeedBlock(block, frameIndex, skip);
}

void VQPlayerMovieClip::SetStreamSoundHead(VQRenderSoundStreamHead& head, int, bool) { Stream().SetHead(head); }
void VQPlayerMovieClip::SetStreamPan(int32_t pan) { Stream().SetPan(pan); }
void VQPlayerMovieClip::SetStreamVolume(int32_t volume) { Stream().SetVolume(volume); }
void VQPlayerMovieClip::SetStreamTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) {
    Stream().SetTransform(ll, lr, rr, rl);
}

// ---- properties ----

VQString VQPlayerMovieClip::GetTargetPath() const {
    VQString path;
    GetPath(path);
    path.Replace(u'.', u'/');
    const int slash = path.Find(u'/');
    if (slash > 0) return path.Mid(slash);
    return path;
}

bool VQPlayerMovieClip::GetProperty(int number, VQRenderActionObject& out) {
    if (IsGone()) return false;
    switch (number) {
    case 4: out.SetInteger(m_currentFrame + 1); return true;
    case 5:
    case 12: out.SetInteger(GetFrameCount()); return true;
    case 11: out.SetString(GetTargetPath()); return true;
    case 14: out.CopyFrom(m_dropTarget, false); return true;
    case 17: out.SetNull(); return true;
    default: return VQRenderActionButton::GetProperty(number, out);
    }
}

void VQPlayerMovieClip::SetProperty(int number, const VQRenderActionObject& value) {
    switch (number) {
    case 4: case 5: case 11: case 12: case 14: case 16: case 17: case 18: case 19: return;
    default: VQRenderActionButton::SetProperty(number, value); return;
    }
}
