// What the authoring stage and the presentation renderer ask of an instance beyond its
// script properties: the ancestor that carries a member (the actor that owns a picked
// instance), the mask that applies to it, whether it has a script function, and a
// rectangle of its own space on the stage.

#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQRectMath.h"
#include "player/display/VQRenderActionButton.h"

namespace {
bool HasMemberNamed(VQPlayerDisplayObject* instance, const VQString& name) {
    VQRenderActionObject value;
    return instance->GetMember(VQRenderActionObject(name), value);
}
}  // namespace

VQPlayerDisplayObject* VQPlayerDisplayObject::FindAncestorWithMember(const VQString& name, bool includeSelf,
                                                                     bool outermost) {
    VQPlayerDisplayObject* start = includeSelf && GetType() == kActionMovieClip ? this : m_parent;
    VQPlayerDisplayObject* found = nullptr;
    for (VQPlayerDisplayObject* o = start; o; o = o->m_parent) {
        if (!HasMemberNamed(o, name)) continue;
        found = o;
        if (!outermost) break;
    }
    return found;
}

VQPlayerDisplayObject* VQPlayerDisplayObject::FindActorAncestor(VQPlayerDisplayObject** outActor) {
    static const VQString kActorMember(u"VQActor");
    // The lowest instance named by its author above the last automatically named one: a
    // part that a theme named inside an actor, not one of the timeline's own instances.
    VQPlayerDisplayObject* candidate = nullptr;
    for (VQPlayerDisplayObject* o = this; o; o = o->m_parent) {
        if (o->HasFlag(kAutoNamed) || o->GetName().IsEmpty()) candidate = nullptr;
        else if (!candidate) candidate = o;
        if (HasMemberNamed(o, kActorMember)) {
            if (outActor) *outActor = o;
            return candidate != o ? candidate : nullptr;
        }
    }
    if (outActor) *outActor = nullptr;
    return nullptr;
}

VQPlayerDisplayObject* VQPlayerDisplayObject::GetActiveMaskValue() const {
    // The mask nearest the instance: its own clipping layer or setMask clip, else one of
    // an ancestor's.
    for (const VQPlayerDisplayObject* o = this; o; o = o->m_parent) {
        if (o->m_mask) return o->m_mask;
        if (o->m_scriptMask && !o->m_scriptMask->IsRemoved()) return o->m_scriptMask;
    }
    return nullptr;
}

bool VQPlayerDisplayObject::HasScriptFunction(const VQString& name) {
    VQRenderActionObject value;
    if (!GetMember(VQRenderActionObject(name), value)) return false;
    return value.Dereference()->GetType() == kActionFunction;
}

VQRect VQPlayerDisplayObject::LocalRectToGlobal(const VQRect& rect) const {
    if (rect.IsEmpty()) return rect;
    return VQMapRect(m_globalMatrix, rect);
}
