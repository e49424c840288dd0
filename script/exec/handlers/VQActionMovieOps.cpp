// Timeline and clip commands, properties by number, loading and the two branches.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/text/VQNumberText.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionHandlers.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"

namespace {
using namespace VQActionOps;

// Carries out the ActionScript bytecode commands that move timelines, copy, remove and drag clips,
// read and write numbered properties, load movies and branch. Handlers take immediate operands
// from VQActionPayload and the rest from the stack with Pop, settle on a clip, then have that
// clip, the player or the interpreter act. The clip comes from the context's current target, from
// an operand through ResolveOperand, or from the SetTarget override with ScopeTarget as the
// fallback. A command that finds no clip changes nothing, though its popped operands stay popped.
// VQRegisterMovieHandlers enters the handlers in the dispatch table.
VQRenderActionMovieClip* CurrentClip(VQRenderActionContext& context) { return VQAsMovieClip(ResolveCurrentTarget(context)); }

// The clip of a target operand: a text is resolved as a path or a name.
VQRenderActionObject* ResolveOperand(VQRenderActionContext& context, VQRenderActionObject& operand, VQRenderActionObject& holder) {
    // The result is reached through holder, so the caller declares holder and keeps it alive for
    // as long as it uses the pointer.
    if (!ResolveTargetValue(context, operand, holder)) return nullptr;
    return holder.Dereference();
}

// Goes by the scope alone and ignores a SetTarget override, so GoToLabel and Call look at the
// override kind before they come here. Null without a scope.
VQRenderActionObject* ScopeTarget(VQRenderActionContext& context) {
    VQVariableScope* scope = context.GetScope();
    return scope ? LiveTimelineTarget(context, scope->GetTarget()) : nullptr;
}

// The frame commands stop the clip, as compilers expect (a lone GotoFrame is
// gotoAndStop); a frame outside the timeline is no step, but the clip still stops.
void GoAndStop(VQRenderActionMovieClip* clip, int frame) {
    if (!clip) return;
    // Keeps the clip alive across GotoFrame, so that Stop still has an object to act on if the
    // move drops other references to it.
    VQRenderActionObject held(clip);
    clip->GotoFrame(frame, VQRenderActionMovieClip::kGotoWithin);
    clip->Stop();
}

void NextFrame(VQRenderActionContext& context) {
    if (VQRenderActionMovieClip* clip = CurrentClip(context)) GoAndStop(clip, clip->GetCurrentFrame() + 1);
}

void PreviousFrame(VQRenderActionContext& context) {
    if (VQRenderActionMovieClip* clip = CurrentClip(context)) GoAndStop(clip, clip->GetCurrentFrame() - 1);
}

void Play(VQRenderActionContext& context) {
    if (VQRenderActionMovieClip* clip = CurrentClip(context)) clip->Play();
}

void Stop(VQRenderActionContext& context) {
    if (VQRenderActionMovieClip* clip = CurrentClip(context)) clip->Stop();
}

// Silences the whole player; the current target plays no part.
void StopSounds(VQRenderActionContext& context) {
    if (VQActionPlayer* player = context.GetPlayer()) player->StopAllSounds();
}

void GotoFrame(VQRenderActionContext& context) {
    VQActionPayload payload;
    int frame = payload.U16();
    // A record too short for its frame number must not move or stop the clip.
    if (!payload.IsOk()) return;
    GoAndStop(CurrentClip(context), frame);
}

void GoToLabel(VQRenderActionContext& context) {
    VQActionPayload payload;
    VQString label = payload.BlockText(context.GetBlock());
    if (label.IsEmpty()) return;
    VQRenderActionObject* target = nullptr;
    // A SetTarget that found nothing makes the command do nothing. Falling back to the scope's own
    // clip would move a timeline the script did not name.
    switch (context.GetOverrideKind()) {
    case VQRenderActionContext::Override::kNotFound:
        return;
    case VQRenderActionContext::Override::kObject:
        target = context.GetTargetOverride();
        break;
    default:
        target = ScopeTarget(context);
        break;
    }
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(target)) clip->GotoLabel(label, 0);
}

void GotoFrame2(VQRenderActionContext& context) {
    VQActionPayload payload;
    int flags = payload.U8();
    if (!payload.IsOk()) return;
    VQRenderActionObject frame;
    // The frame is popped before the flags are judged, so a flags byte other than 0 or 1 still
    // uses up its operand while the clip stays as it is.
    if (!Pop(context, frame)) return;
    if (flags != 0 && flags != 1) return;
    // The command acts on the current target (the SetTarget one under tellTarget).
    VQRenderActionMovieClip* clip = CurrentClip(context);
    if (!clip) return;
    VQRenderActionObject held(clip);
    VQRenderActionObject value(*frame.Dereference());
    if (flags == 1) clip->GotoAndPlay(value);
    else clip->GotoAndStop(value);
}

void WaitForFrame(VQRenderActionContext&) {}

void CloneSprite(VQRenderActionContext& context) {
    VQRenderActionObject depth, name, source;
    if (!Pop(context, depth) || !Pop(context, name) || !Pop(context, source)) return;
    VQRenderActionObject holder;
    VQRenderActionMovieClip* clip = VQAsMovieClip(ResolveOperand(context, source, holder));
    if (!clip) return;
    // Depths are 32-bit: the offset wraps at the ends of the range as the player's does.
    int layer = int(uint32_t(depth.Dereference()->GetInteger()) - 16384u);
    // Depth 16384 gives layer 0, depth 0 gives -16384, and -2147483648 wraps to 2147467264. The
    // subtraction is unsigned because a signed one would overflow there.
    clip->DuplicateMovieClip(*name.Dereference(), layer, nullptr);
}

void RemoveSprite(VQRenderActionContext& context) {
    VQRenderActionObject target;
    if (!Pop(context, target)) return;
    VQRenderActionObject holder;
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(ResolveOperand(context, target, holder))) clip->RemoveFromParent();
}

void StartDrag(VQRenderActionContext& context) {
    VQRenderActionObject target, lock, constrain;
    if (!Pop(context, target) || !Pop(context, lock) || !Pop(context, constrain)) return;
    VQActionDragRect rect;
    // This flag decides how much the command pops: three values without a rectangle, seven with
    // one. Without one, or when a pop fails, rect keeps its default state.
    if (constrain.ToBoolean()) {
        VQRenderActionObject d, e, f, g;
        // The top of the stack holds the bottom edge, then come right, top and left, so d to g
        // fill the rectangle in reverse.
        if (Pop(context, d) && Pop(context, e) && Pop(context, f) && Pop(context, g)) {
            // Twenty twips make a pixel: 10.5 becomes 210, and 1.03 becomes 20.6, cut to 20. NaN
            // and results outside 32 bits, such as 200000000 * 20, become INT32_MIN, since
            // converting them to int would be undefined.
            auto twips = [](const VQRenderActionObject& v) {
                double x = v.ToNumber() * 20;
                return VQRenderActionObject::IsNaNValue(x) || !(x > -2147483648.0 && x < 2147483648.0) ? INT32_MIN
                                                                                                       : int32_t(x);
            };
            rect.left = twips(g);
            rect.top = twips(f);
            rect.right = twips(e);
            rect.bottom = twips(d);
        }
    }
    VQRenderActionObject holder;
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(ResolveOperand(context, target, holder)))
        clip->StartDrag(lock.ToBoolean(), rect);
}

void EndDrag(VQRenderActionContext& context) {
    VQActionPlayer* player = context.GetPlayer();
    if (!player) return;
    // The dragging flag lives on the display object, apart from the player's record of the target,
    // so both have to be cleared. The flag goes first, while the player can still name the object.
    if (VQRenderActionDisplayObject* dragged = VQAsDisplayObject(player->GetDragTarget()))
        dragged->m_displayFlags &= ~VQRenderActionDisplayObject::kDragging;
    player->SetDragTarget(nullptr);
}

// "_levelN" (digits only after the prefix) names level N; false for other targets.
bool LevelOfTarget(const VQString& target, int& level) {
    // The bare prefix is no level, as at least one digit must follow. level is written only on
    // success.
    if (target.GetLength() <= 6 || target.Left(6) != u"_level") return false;
    int64_t n = 0;
    for (int i = 6; i < target.GetLength(); ++i) {
        char16_t c = target[i];
        if (c < u'0' || c > u'9') return false;
        // Clamping at each digit keeps n * 10 + 9 well inside 64 bits however long the text is.
        // "_level12" goes 1, 12; "_level9999999999" ends at 2147483647.
        n = std::min<int64_t>(n * 10 + (c - u'0'), INT32_MAX);
    }
    level = int(n);
    return true;
}

void GetURL(VQRenderActionContext& context) {
    VQActionPayload payload;
    VQString url = payload.BlockText(context.GetBlock());
    VQString target = payload.BlockText(context.GetBlock());
    int level = 0;
    // Only level targets load here; any other target text ends the command.
    if (!LevelOfTarget(target, level)) return;
    VQActionPlayer* player = context.GetPlayer();
    if (player && VQAsMovieClip(context.GetThis())) player->QueueLoadMovieNum(url, level);
}

void GetURL2(VQRenderActionContext& context) {
    VQActionPayload payload;
    int flags = payload.U8();
    VQRenderActionObject target, url;
    if (!Pop(context, target) || !Pop(context, url)) return;
    if (!payload.IsOk()) return;
    VQActionPlayer* player = context.GetPlayer();
    const VQRenderActionObject* u = url.Dereference();
    // Only a text names a movie to load; a url of another type is dropped, with both operands
    // already popped.
    if (!player || u->GetType() != kActionString) return;
    const VQRenderActionObject* t = target.Dereference();
    // A level target loads into the level (loadMovieNum), whether or not it exists yet.
    int level = 0;
    if (t->GetType() == kActionString && LevelOfTarget(t->GetString(), level)) {
        player->QueueLoadMovieNum(u->GetString(), level);
        return;
    }
    // Otherwise the target is a clip: a path, or the clip itself.
    VQRenderActionObject holder;
    // An empty target text means the clip whose code is running, so it goes to the scope instead
    // of path resolution.
    VQRenderActionObject* clipObject = t->GetType() == kActionString && t->GetString().IsEmpty()
                                           ? ScopeTarget(context)
                                           : ResolveOperand(context, target, holder);
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(clipObject)) player->QueueLoadMovie(u->GetString(), clip, uint8_t(flags));
}

void GetProperty(VQRenderActionContext& context) {
    VQRenderActionObject number, target;
    if (!PopTwo(context, number, target)) return;
    VQRenderActionObject holder;
    VQRenderActionMovieClip* clip = VQAsMovieClip(ResolveOperand(context, target, holder));
    VQRenderActionObject value;
    // A missing clip and a property the clip does not give both read as undefined, so one value is
    // pushed either way and the script's stack stays in step.
    if (!clip || !clip->GetProperty(number.Dereference()->GetInteger(), value)) value.SetUndefined();
    context.GetStack().PushMove(std::move(value));
}

void SetProperty(VQRenderActionContext& context) {
    VQRenderActionObject value, number, target;
    // The value is on top, then the property number, then the target. Nothing is pushed back.
    if (!Pop(context, value) || !Pop(context, number) || !Pop(context, target)) return;
    VQRenderActionObject holder;
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(ResolveOperand(context, target, holder)))
        clip->SetProperty(number.Dereference()->GetInteger(), *value.Dereference());
}

// Frame code whose clip was removed before it called another frame's code ends with
// that call.
void EndCodeOfGoneClip(VQRenderActionContext& context) {
    VQVariableScope* scope = context.GetScope();
    // Only a timeline's own code is cut short. In any other scope base is null, and the code runs
    // on even if its clip has gone.
    VQRenderActionDisplayObject* base = scope && scope->IsTimeline() ? VQAsDisplayObject(scope->GetTarget()) : nullptr;
    // An offset of 1073741824 lies far past the end of a code block, so no further action of it
    // runs.
    if (base && base->IsGone()) VQActionInterpreter::Branch(1 << 30);
}

void Call(VQRenderActionContext& context) {
    VQRenderActionObject frame;
    if (!Pop(context, frame)) return;
    const VQRenderActionObject* f = frame.Dereference();
    VQRenderActionObject* clipObject = nullptr;
    VQString label;
    bool byLabel = false;
    // Declared outside the branch so that what ResolveTargetPath leaves in it outlives the use of
    // clipObject below.
    VQRenderActionObject resolved;
    // The type of the operand picks the lookup: the text "5" goes to CallFrameLabel, the number 5
    // to CallFrameNumber.
    if (f->GetType() == kActionString) {
        label = f->GetString();
        VQRenderActionObject* holder = nullptr;
        // A text that resolves as a path brings its own clip, which takes precedence over the
        // SetTarget override; any other text is a label on the override or scope clip.
        if (ResolveTargetPath(context, label, resolved, &holder) != kNoPath) {
            clipObject = holder;
        } else {
            switch (context.GetOverrideKind()) {
            case VQRenderActionContext::Override::kNotFound: return;
            case VQRenderActionContext::Override::kObject: clipObject = context.GetTargetOverride(); break;
            default: clipObject = ScopeTarget(context); break;
            }
        }
        byLabel = true;
    } else {
        switch (context.GetOverrideKind()) {
        case VQRenderActionContext::Override::kNotFound: return;
        case VQRenderActionContext::Override::kObject: clipObject = context.GetTargetOverride(); break;
        default: clipObject = ScopeTarget(context); break;
        }
    }
    VQRenderActionMovieClip* clip = VQAsMovieClip(clipObject);
    if (!clip) return;
    // The called frame's code can remove this very clip, so a reference is held until the call
    // returns.
    VQRenderActionObject held(clip);
    if (byLabel) {
        if (!label.IsEmpty()) clip->CallFrameLabel(label);
        EndCodeOfGoneClip(context);
        return;
    }
    double n = f->ToNumber();
    // Tested before the cast, which is undefined for NaN and for values beyond 32 bits; these call
    // nothing. Fractions are cut towards zero: 3.9 calls frame 3.
    if (VQRenderActionObject::IsNaNValue(n) || !(n > -2147483648.0 && n < 2147483648.0)) return;
    clip->CallFrameNumber(int(std::trunc(n)));
    EndCodeOfGoneClip(context);
}

void Jump(VQRenderActionContext&) {
    VQActionPayload payload;
    // The offset is signed, from -32768 to 32767; a negative one goes back, which is how loops
    // repeat.
    int offset = payload.S16();
    if (payload.IsOk()) VQActionInterpreter::Branch(offset);
}

void If(VQRenderActionContext& context) {
    VQActionPayload payload;
    int offset = payload.S16();
    VQRenderActionObject condition;
    // The condition is popped before the payload is checked, so the stack ends one lower whether
    // or not the branch is taken.
    if (!Pop(context, condition) || !payload.IsOk()) return;
    if (condition.ToBoolean()) VQActionInterpreter::Branch(offset);
}
}  // namespace

// The table is indexed by action code and the highest one written is 0x9F, so it needs at least
// 160 entries. Other entries are left alone, and none of these codes is also set by
// VQRegisterObjectHandlers, so the two can run in either order.
void VQRegisterMovieHandlers(VQActionHandler* table) {
    table[0x04] = &NextFrame;
    table[0x05] = &PreviousFrame;
    table[0x06] = &Play;
    table[0x07] = &Stop;
    table[0x09] = &StopSounds;
    table[0x81] = &GotoFrame;
    table[0x8C] = &GoToLabel;
    table[0x9F] = &GotoFrame2;
    table[0x8A] = &WaitForFrame;
    table[0x8D] = &WaitForFrame;
    table[0x24] = &CloneSprite;
    table[0x25] = &RemoveSprite;
    table[0x27] = &StartDrag;
    table[0x28] = &EndDrag;
    table[0x83] = &GetURL;
    table[0x9A] = &GetURL2;
    table[0x22] = &GetProperty;
    table[0x23] = &SetProperty;
    table[0x9E] = &Call;
    table[0x99] = &Jump;
    table[0x9D] = &If;
}
