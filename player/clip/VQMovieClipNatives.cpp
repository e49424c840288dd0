/*
 * Fills a prototype object with the calls and accessors that scripts use on a movie clip, from two
 * constant tables. A native first takes its arguments off the context's stack, then looks for a
 * clip in the call's this value; without one, it returns and sets no result. Scripts count in
 * pixels and the bounds here are kept in twips, twenty to a pixel, so lengths are converted on the
 * way in and out. Accessors get their object as a parameter instead and mostly copy values kept on
 * the clip.
 */
#include "player/clip/VQMovieClipNatives.h"

#include <algorithm>
#include <cmath>

#include "player/core/VQRenderer.h"
#include "player/display/VQDisplayObjectPrototype.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRectMath.h"
#include "player/display/VQRenderDisplayList.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
// Shared by every entry of kMethods; the entries of kProperties carry their own flags.
constexpr uint32_t kMethodFlags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
// What an empty clip's bounds read as in pixels (0x7FFFFFF twips), as scripts expect.
constexpr double kEmptyBoundsPixels = 134217727.0 / 20.0;

// The cast gives null for an object of another class, which leaves callers a single pointer to
// test.
VQPlayerMovieClip* AsClip(VQRenderActionObject* value) {
    return dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(value));
}

// Scripts can call these methods with any object as this, so each caller must test for null before
// using the clip.
VQPlayerMovieClip* ThisClip(VQRenderActionContext& context) { return AsClip(context.GetThis()); }

// Pops the call's arguments into out (at most max, the rest dropped); how many were given.
int TakeArguments(VQRenderActionContext& context, int argumentCount, VQRenderActionObject* out, int max) {
    VQActionArguments arguments(context, argumentCount);
    // The count is tested before Next runs, which keeps writes inside out. With max 1 and three
    // arguments, the first is kept and the other two go in DropRest.
    int given = 0;
    while (given < max && arguments.Next(out[given])) ++given;
    arguments.DropRest();
    return given;
}

// Pixels to twips by truncation; NaN is 0 and the far ends stay in range.
int32_t TwipsOf(const VQRenderActionObject& value) {
    // Truncation goes toward zero on both sides: 12.34 pixels are 246.8 twips and give 246, and
    // -0.07 pixels are -1.4 twips and give -1.
    const double twips = std::trunc(value.Dereference()->ToNumber() * 20.0);
    // NaN has to be caught before the clamp, which would let it through to the integer cast, where
    // the outcome is undefined.
    if (VQRenderActionObject::IsNaNValue(twips)) return 0;
    // Converting a double outside the int32_t range is undefined, infinities included. The lower
    // limit is one above INT32_MIN, so the result can also be negated without overflow.
    return int32_t(std::clamp(twips, -2147483647.0, 2147483647.0));
}

// Null covers two cases alike: the target does not resolve, or it resolves to something other than
// a clip. The value that held the target ends with this function, so a plain pointer is returned.
VQPlayerMovieClip* ResolveClip(VQRenderActionContext& context, const VQRenderActionObject& value) {
    VQRenderActionObject resolved;
    if (!ResolveTargetValue(context, value, resolved)) return nullptr;
    return AsClip(resolved.Dereference());
}

// An explicit undefined or null counts as no init object, so attachMovie with such a fourth
// argument acts as it does with three.
VQRenderActionObject* InitObjectOf(VQRenderActionObject& value) {
    VQRenderActionObject* object = value.Dereference();
    return object->IsUndefined() || object->IsNull() ? nullptr : object;
}

// With no instance the call's result is left unset, which is how a refused attach or duplicate
// reaches the script.
void ReturnClip(VQRenderActionContext& context, VQPlayerDisplayObject* instance) {
    if (instance) context.SetResult(VQRenderActionObject(static_cast<VQRenderActionObject*>(instance)));
}

// ---- creating and removing ----

void NativeAttachMovie(VQRenderActionContext& context, int argumentCount) {
    // In script order: linkage name, new instance name, depth and an optional init object.
    VQRenderActionObject a[4];
    const int given = TakeArguments(context, argumentCount, a, 4);
    VQPlayerMovieClip* clip = ThisClip(context);
    // This test comes after the arguments are taken, so even a refused call leaves none of them on
    // the stack.
    if (!clip || given < 3) return;
    // Held for the rest of the call, because the clip is still in use while its children are
    // removed and placed.
    VQRenderActionObject hold(clip);
    ReturnClip(context, clip->AttachMovie(a[0].Dereference()->ToText(), a[1].Dereference()->ToText(),
                                          a[2].Dereference()->GetInteger(), given > 3 ? InitObjectOf(a[3]) : nullptr));
}

void NativeCreateEmptyMovieClip(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject a[2];
    const int given = TakeArguments(context, argumentCount, a, 2);
    VQPlayerMovieClip* clip = ThisClip(context);
    // Name and depth are both required; no depth is chosen for the script.
    if (!clip || given < 2) return;
    VQRenderActionObject hold(clip);
    ReturnClip(context, clip->CreateEmptyMovieClip(a[0].Dereference()->ToText(), a[1].Dereference()->GetInteger()));
}

void NativeDuplicateMovieClip(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject a[3];
    const int given = TakeArguments(context, argumentCount, a, 3);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip || given < 2) return;
    VQRenderActionObject hold(clip);
    // The copy is placed in this clip's parent, so a clip without a parent gives no result.
    ReturnClip(context, clip->Duplicate(a[0].Dereference()->ToText(), a[1].Dereference()->GetInteger(),
                                        given > 2 ? InitObjectOf(a[2]) : nullptr));
}

void NativeRemoveMovieClip(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    if (VQPlayerMovieClip* clip = ThisClip(context)) clip->RemoveFromParent();
}

// ---- depths ----

void NativeGetNextHighestDepth(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip) return;
    // The list is in depth order: its last entry has the greatest depth.
    const int64_t highest = std::max<int64_t>(-1, clip->GetChildren().GetHighestDepth());
    // Any highest depth below 0 gives 1, not 0. A highest depth of 0 also gives 1, and 7 gives 8.
    const int64_t next = highest < 0 ? 1 : highest + 1;
    // The sum was made in 64 bits, so a highest depth of INT32_MAX answers INT32_MAX again instead
    // of wrapping to a negative depth.
    context.SetResult(VQRenderActionObject(int32_t(std::min<int64_t>(next, INT32_MAX))));
}

void NativeSwapDepths(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject target;
    const int given = TakeArguments(context, argumentCount, &target, 1);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip || !given) return;
    VQRenderActionObject hold(clip);
    int32_t depth = 0;
    VQPlayerDisplayObject* partner = nullptr;
    VQRenderActionObject resolved;
    VQRenderActionObject* value = ResolveTargetValue(context, target, resolved) ? resolved.Dereference() : nullptr;
    // The argument is tried as a display object first, whose depth is then the goal. Only when
    // that fails is a number read as a depth, and anything else ends the call with nothing
    // changed.
    if (VQPlayerDisplayObject* instance = VQAsPlayerObject(value)) {
        partner = instance;
        depth = instance->GetDepth();
    } else if (target.Dereference()->IsNumber()) {
        depth = target.Dereference()->GetInteger();
    } else {
        return;
    }
    // Refuses depths that would still be negative with kDepthOffset added.
    if (depth < -VQPlayerDisplayObject::kDepthOffset) return;
    VQRenderDisplayList* list = clip->GetOwnerList();
    // Only siblings exchange places.
    if (!list || (partner && partner->GetOwnerList() != list) || partner == clip) return;
    // The partner is held like the clip, as both are used on either side of the exchange.
    VQRenderActionObject holdPartner(partner);
    // The clip is invalidated before the exchange and once more after it, so the redraw covers
    // what it showed at the old depth and at the new one.
    clip->Invalidate(false);
    if (partner) partner->Invalidate(false);
    list->SwapDepths(clip, depth);
    if (VQRenderActionButton* parent = clip->GetParent()) parent->MarkBoundsStale();
    clip->Invalidate(false);
}

// ---- coordinates and bounds ----

void MapPoint(VQRenderActionContext& context, int argumentCount, bool toStage) {
    // The point object is changed in place and the call sets no result. A missing x or y counts as
    // 0 in the mapping and is not added: an object with only x = 10 is mapped as (10, 0) and gets
    // back only its x.
    VQRenderActionObject point;
    const int given = TakeArguments(context, argumentCount, &point, 1);
    VQPlayerMovieClip* clip = ThisClip(context);
    VQRenderActionObject* object = given ? point.Dereference() : nullptr;
    if (!clip || !object || object->IsUndefined() || object->IsNull()) return;
    VQRenderActionObject hold(object);
    VQRenderActionObject xValue, yValue;
    const bool hasX = object->GetMember(u"x", xValue);
    const bool hasY = object->GetMember(u"y", yValue);
    double x = hasX ? xValue.Dereference()->ToNumber() : 0;
    double y = hasY ? yValue.Dereference()->ToNumber() : 0;
    // Has to come before the global matrix is used, both for the mapping and for the test below.
    clip->EnsureBounds();
    if (toStage) {
        clip->LocalToStage(x, y);
    } else {
        // A clip scaled to nothing has no inside to map into: the point stays as it is.
        const VQRenderMatrix& m = clip->GetGlobalMatrix();
        // A determinant of 0 means the matrix has no inverse. With a horizontal scale of 0, a and
        // b are both 0 and so is the difference. The factors are widened to 64 bits because the
        // product of two large entries does not fit in 32.
        if (int64_t(m.a) * m.d - int64_t(m.b) * m.c == 0) return;
        clip->StageToLocal(x, y);
    }
    if (hasX) object->SetMember(u"x", VQRenderActionObject(x));
    if (hasY) object->SetMember(u"y", VQRenderActionObject(y));
}

void NativeLocalToGlobal(VQRenderActionContext& context, int argumentCount) { MapPoint(context, argumentCount, true); }
void NativeGlobalToLocal(VQRenderActionContext& context, int argumentCount) { MapPoint(context, argumentCount, false); }

// Answers the clip's box in the coordinates of the target clip, or in its own when there is no
// argument. The edges flag is passed on to GetScriptBounds, which then returns the edge bounds.
void BoundsNative(VQRenderActionContext& context, int argumentCount, bool edges) {
    VQRenderActionObject target;
    const int given = TakeArguments(context, argumentCount, &target, 1);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip) return;
    VQRenderActionObject hold(clip);
    VQPlayerMovieClip* space = clip;
    if (given && target.Dereference() != clip) space = ResolveClip(context, target);
    // A target that was given but is no clip ends the call without a result, rather than falling
    // back to the clip's own space.
    if (!space) return;
    const VQRect bounds = clip->GetScriptBounds(edges);
    // These values stay when the clip is empty, so all four members then read 6710886.35, whatever
    // the target space is.
    double x0 = kEmptyBoundsPixels, y0 = kEmptyBoundsPixels, x1 = kEmptyBoundsPixels, y1 = kEmptyBoundsPixels;
    if (!bounds.IsEmpty()) {
        x0 = bounds.left / 20.0;
        y0 = bounds.top / 20.0;
        x1 = bounds.right / 20.0;
        y1 = bounds.bottom / 20.0;
        if (space != clip) {
            // Only the target needs this here: GetScriptBounds has already done it for the clip
            // itself.
            space->EnsureBounds();
            // Every corner is mapped and the box around them taken, so that a rotation
            // between the two spaces still gives a box that holds the clip.
            double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
            for (int i = 0; i < 4; ++i) {
                // The stage is the common ground of the two clips: out of the clip's space first,
                // then into the target's.
                clip->LocalToStage(xs[i], ys[i]);
                space->StageToLocal(xs[i], ys[i]);
            }
            // With a quarter turn that takes (x, y) to (-y, x), a box of 0 to 10 by 0 to 20 has
            // corners (0, 0), (0, 10), (-20, 10) and (-20, 0), which gives x from -20 to 0 and y
            // from 0 to 10.
            x0 = *std::min_element(xs, xs + 4);
            x1 = *std::max_element(xs, xs + 4);
            y0 = *std::min_element(ys, ys + 4);
            y1 = *std::max_element(ys, ys + 4);
        }
    }
    VQRenderActionObject* result = VQRenderActionObject::NewObject(context.GetPlayer());
    // Gives the new object the prototype of the Object class, as for an object that a script makes
    // itself.
    VQRenderActionObjectClass::SetClassPrototype(context, result, VQActionName::Object());
    result->SetMember(u"xMin", VQRenderActionObject(x0));
    result->SetMember(u"xMax", VQRenderActionObject(x1));
    result->SetMember(u"yMin", VQRenderActionObject(y0));
    result->SetMember(u"yMax", VQRenderActionObject(y1));
    context.SetResult(VQRenderActionObject(result));
}

void NativeGetBounds(VQRenderActionContext& context, int argumentCount) { BoundsNative(context, argumentCount, false); }

// ---- hit tests ----

void NativeHitTest(VQRenderActionContext& context, int argumentCount) {
    // Takes either a stage point with an optional shape flag, or another clip as a target. A lone
    // number is not a point and goes to the target branch. Once there is a clip, a result is set
    // in every case, false when nothing matches.
    VQRenderActionObject a[3];
    const int given = TakeArguments(context, argumentCount, a, 3);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip) return;
    VQRenderActionObject hold(clip);
    bool hit = false;
    if (given == 0) {
        hit = false;
    } else if (a[0].Dereference()->IsNumber() && given >= 2) {
        const VQPoint point(TwipsOf(a[0]), TwipsOf(a[1]));
        VQRenderer* player = clip->GetRenderer();
        // Without a renderer the shape test cannot be made, and the rectangle decides even when
        // the flag is true.
        if (given >= 3 && a[2].Dereference()->ToBoolean() && player) {
            // The clip's own shapes, drawn for the one pixel under the point.
            hit = player->HitTestIsButton(point, clip);
        } else {
            clip->EnsureBounds();
            const VQRect& rect = clip->GetGlobalRect();
            // All four sides belong to the rectangle: one that ends at 200 twips is still hit at
            // 10 pixels. The point is compared with the global rectangle, so it must be in stage
            // coordinates.
            hit = !rect.IsEmpty() && point.x >= rect.left && point.x <= rect.right && point.y >= rect.top &&
                  point.y <= rect.bottom;
        }
    } else if (VQPlayerMovieClip* other = ResolveClip(context, a[0])) {
        clip->EnsureBounds();
        other->EnsureBounds();
        hit = VQRectsMeet(clip->GetGlobalRect(), other->GetGlobalRect());
    }
    context.SetResult(VQRenderActionObject(hit));
}

// ---- masks and dragging ----

void NativeStartDrag(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject a[5];
    const int given = TakeArguments(context, argumentCount, a, 5);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip) return;
    VQActionDragRect constraint;
    // The limits count only as a full set of left, top, right and bottom. With two to four
    // arguments the constraint stays as it was constructed.
    if (given >= 5) {
        constraint.left = TwipsOf(a[1]);
        constraint.top = TwipsOf(a[2]);
        constraint.right = TwipsOf(a[3]);
        constraint.bottom = TwipsOf(a[4]);
    }
    clip->StartDrag(given > 0 && a[0].Dereference()->ToBoolean(), constraint);
}

void NativeStopDrag(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip) return;
    // Cleared here as well, because the player clears the flag on the instance it is dragging,
    // which need not be this clip.
    clip->m_displayFlags &= ~VQRenderActionDisplayObject::kDragging;
    // The player forgets the dragged instance (and clears its flag) and the drag button.
    if (VQRenderer* player = clip->GetRenderer()) player->StopDrag();
    else if (VQActionPlayer* other = context.GetPlayer()) other->SetDragTarget(nullptr);
}

// ---- loading ----

void NativeLoadMovie(VQRenderActionContext& context, int argumentCount) {
    VQRenderActionObject url;
    const int given = TakeArguments(context, argumentCount, &url, 1);
    VQPlayerMovieClip* clip = ThisClip(context);
    // Only a string is taken as the address; other values are not converted, and the call does
    // nothing.
    if (!clip || !given || !url.Dereference()->IsString()) return;
    // The load is handed to the player's queue with this clip as its target, and the script gets
    // no result.
    if (VQActionPlayer* player = context.GetPlayer()) player->QueueLoadMovie(url.Dereference()->GetString(), clip, 0);
}

void NativeUnloadMovie(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip) return;
    VQRenderActionObject hold(clip);
    if (VQRenderer* player = clip->GetRenderer()) player->UnloadUnplacedClip(clip);
}

// Stands behind getURL and loadVariables: the names can be called and their arguments leave the
// stack, but nothing is loaded or opened.
void NativeNothing(VQRenderActionContext& context, int argumentCount) { DropActionArguments(context, argumentCount); }

void BytesNative(VQRenderActionContext& context, int argumentCount, bool total) {
    DropActionArguments(context, argumentCount);
    VQPlayerMovieClip* clip = ThisClip(context);
    if (!clip) return;
    const int64_t bytes = clip->GetMovieBytes(total);
    // GetMovieBytes answers -1 when neither the clip nor its movie's root has a count, and scripts
    // then read INT32_MIN. Large counts are capped: 3000000000 reads as 2147483647.
    context.SetResult(VQRenderActionObject(bytes < 0 ? INT32_MIN : int32_t(std::min<int64_t>(bytes, INT32_MAX))));
}

void NativeGetBytesLoaded(VQRenderActionContext& context, int argumentCount) { BytesNative(context, argumentCount, false); }
void NativeGetBytesTotal(VQRenderActionContext& context, int argumentCount) { BytesNative(context, argumentCount, true); }

// ---- properties ----

void GetUndefined(VQRenderActionContext&, VQRenderActionObject*, VQRenderActionObject& result) { result.SetUndefined(); }
void GetNull(VQRenderActionContext&, VQRenderActionObject*, VQRenderActionObject& result) { result.SetNull(); }
// Answers true without storing anything, as SetStored does for an object that is no clip.
bool SetIgnored(VQRenderActionContext&, VQRenderActionObject*, const VQRenderActionObject&) { return true; }

// Undefined on anything but a clip. Its entry in kProperties pairs it with SetIgnored, so a
// script's write does not reach the clip.
void GetDropTarget(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    if (VQPlayerMovieClip* clip = AsClip(object)) result.CopyFrom(clip->GetDropTarget(), false);
    else result.SetUndefined();
}

// The stored values: undefined on anything but a clip, and writes there ignored.
template <VQPlayerMovieClip::ClipValue Which>
void GetStored(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    if (VQPlayerMovieClip* clip = AsClip(object)) result.CopyFrom(clip->GetClipValue(Which), false);
    else result.SetUndefined();
}

// The value is picked at compile time, which makes a separate plain function for each property;
// the accessor table can hold only function pointers without extra data.
template <VQPlayerMovieClip::ClipValue Which>
bool SetStored(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
    if (VQPlayerMovieClip* clip = AsClip(object)) clip->StoredClipValue(Which).CopyFrom(value, false);
    return true;
}

// Pairs a script name with its function. The names are string literals, so the pointers stay valid
// for the whole run.
struct Method {
    const char16_t* name;
    VQActionNative native;
};

// The names are the interface that scripts call by, so renaming one breaks scripts. Each entry is
// set on its own, and their order has no effect.
const Method kMethods[] = {
    {u"attachMovie", &NativeAttachMovie},
    {u"createEmptyMovieClip", &NativeCreateEmptyMovieClip},
    {u"duplicateMovieClip", &NativeDuplicateMovieClip},
    {u"getBounds", &NativeGetBounds},
    {u"getBytesLoaded", &NativeGetBytesLoaded},
    {u"getBytesTotal", &NativeGetBytesTotal},
    {u"getNextHighestDepth", &NativeGetNextHighestDepth},
    {u"getURL", &NativeNothing},
    {u"globalToLocal", &NativeGlobalToLocal},
    {u"hitTest", &NativeHitTest},
    {u"loadMovie", &NativeLoadMovie},
    {u"loadVariables", &NativeNothing},
    {u"localToGlobal", &NativeLocalToGlobal},
    {u"removeMovieClip", &NativeRemoveMovieClip},
    {u"startDrag", &NativeStartDrag},
    {u"stopDrag", &NativeStopDrag},
    {u"swapDepths", &NativeSwapDepths},
    {u"unloadMovie", &NativeUnloadMovie},
};

// Each entry holds name, getter, setter and flags. The table has static storage and therefore
// outlives any prototype that is given its address.
const VQNativeAccessor kProperties[] = {
    {u"_droptarget", &GetDropTarget, &SetIgnored, kMemberHidden | kMemberReadOnly},
    {u"_highquality", &GetUndefined, &SetIgnored, kMemberHidden},
    {u"focusenabled", &GetStored<VQPlayerMovieClip::kFocusEnabled>, &SetStored<VQPlayerMovieClip::kFocusEnabled>,
     kMemberHidden},
    {u"_focusrect", &GetNull, &SetIgnored, kMemberHidden},
    {u"_soundbuftime", &GetUndefined, &SetIgnored, kMemberHidden},
    {u"tabChildren", &GetStored<VQPlayerMovieClip::kTabChildren>, &SetStored<VQPlayerMovieClip::kTabChildren>,
     kMemberHidden},
    {u"_quality", &GetUndefined, &SetIgnored, kMemberHidden},
    {u"hitArea", &GetStored<VQPlayerMovieClip::kHitArea>, &SetStored<VQPlayerMovieClip::kHitArea>, kMemberHidden},
};
}  // namespace

// A null prototype is ignored. Otherwise the methods become ordinary members with kMethodFlags,
// while the properties go in as getter and setter pairs.
void VQInstallMovieClipNatives(VQRenderActionObject* prototype) {
    if (!prototype) return;
    for (const Method& method : kMethods)
        prototype->SetMember(VQRenderActionObject(method.name), VQRenderActionObject(method.native), kMethodFlags);
    // The length is taken from the array itself, so a new entry needs no change here.
    VQAddNativeAccessors(prototype, kProperties, std::size(kProperties));
}
