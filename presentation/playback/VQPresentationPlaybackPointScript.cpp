// The show's script side of playback points: the object through which the theme reads
// and rewires the chain while a show runs.

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"

namespace {

// Every attached point by its script object. Values a theme hands back are points only
// when this table knows them; an object leaves the table when its point detaches or dies.
// Each attachment has a number of its own: links never cross from one show to another.
uint64_t s_playbackAttachments = 0;

std::unordered_map<const VQRenderActionObject*, VQPresentationPlaybackPoint*>& PlaybackScriptTable() {
    static std::unordered_map<const VQRenderActionObject*, VQPresentationPlaybackPoint*> table;
    return table;
}

VQPresentationPlaybackPoint* PlaybackPointOfObject(const VQRenderActionObject* object) {
    if (!object) return nullptr;
    auto& table = PlaybackScriptTable();
    auto found = table.find(object->Dereference());
    return found == table.end() ? nullptr : found->second;
}

void PlaybackSetPointValue(VQRenderActionObject& result, VQPresentationPlaybackPoint* point) {
    VQRenderActionObject* object = point ? point->GetScriptObject() : nullptr;
    if (object) result.SetReference(object);
    else result.SetUndefined();
}

void PlaybackGetNext(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    VQPresentationPlaybackPoint* point = PlaybackPointOfObject(object);
    PlaybackSetPointValue(result, point ? point->GetShowNext() : nullptr);
}

void PlaybackGetPrevious(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    VQPresentationPlaybackPoint* point = PlaybackPointOfObject(object);
    PlaybackSetPointValue(result, point ? point->GetShowPrevious() : nullptr);
}

bool PlaybackSetNext(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
    VQPresentationPlaybackPoint* point = PlaybackPointOfObject(object);
    if (!point) return true;
    point->SetShowNext(VQPresentationPlaybackPoint::FromScriptValue(value));
    return true;
}

bool PlaybackSetPrevious(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
    VQPresentationPlaybackPoint* point = PlaybackPointOfObject(object);
    if (!point) return true;
    point->SetShowPrevious(VQPresentationPlaybackPoint::FromScriptValue(value));
    return true;
}

void PlaybackGetPointId(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    VQPresentationPlaybackPoint* point = PlaybackPointOfObject(object);
    if (!point) {
        result.SetUndefined();
        return;
    }
    VQString text;
    point->GetId().Format(&text);
    result.SetString(text);
}

void PlaybackGetLayoutList(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result);
void PlaybackGetMaxLayoutChildren(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result);

bool PlaybackRefuseWrite(VQRenderActionContext&, VQRenderActionObject*, const VQRenderActionObject&) { return true; }

struct PlaybackScriptProperty {
    const char16_t* name;
    VQActionNativeGetter getter;
    VQActionNativeSetter setter;
    uint32_t flags;
};

const PlaybackScriptProperty kPlaybackScriptProperties[] = {
    {u"mNext", &PlaybackGetNext, &PlaybackSetNext, kMemberHidden},
    {u"mPrev", &PlaybackGetPrevious, &PlaybackSetPrevious, kMemberHidden},
    {u"mPointID", &PlaybackGetPointId, &PlaybackRefuseWrite, kMemberHidden | kMemberReadOnly},
    {u"mLayoutList", &PlaybackGetLayoutList, &PlaybackRefuseWrite, kMemberHidden | kMemberReadOnly},
    {u"mMaxLayoutChildren", &PlaybackGetMaxLayoutChildren, &PlaybackRefuseWrite, kMemberHidden | kMemberReadOnly},
};

// A new empty "mLayoutList" array of the player, an Array of its own.
VQRenderActionArray* PlaybackNewLayoutList(VQActionPlayer* player) {
    VQRenderActionArray* list = VQRenderActionArray::Create(player);
    VQRenderActionObject arrayClass, arrayPrototype;
    if (player->GetGlobalObject() && player->GetGlobalObject()->GetMember(u"Array", arrayClass))
        arrayClass.Dereference()->GetMember(u"prototype", arrayPrototype);
    if (arrayPrototype.Dereference()->IsCounted()) list->SetMember(u"__proto__", arrayPrototype, kMemberHidden);
    return list;
}

void PlaybackInstallProperties(VQRenderActionObject* object) {
    for (const PlaybackScriptProperty& property : kPlaybackScriptProperties) {
        VQRenderActionObject accessor;
        accessor.SetNativeAccessor(property.getter, property.setter);
        object->SetMember(VQRenderActionObject(property.name), accessor, property.flags | kMemberOverrideReadOnly);
    }
}

}  // namespace

namespace {

void PlaybackGetLayoutList(VQRenderActionContext& context, VQRenderActionObject* object, VQRenderActionObject& result) {
    VQPresentationPlaybackPoint* point = PlaybackPointOfObject(object);
    VQRenderActionObject* list = point ? point->MakeLayoutListObject(context.GetPlayer()) : nullptr;
    if (list) result.SetReference(list);
    else result.SetUndefined();
}

void PlaybackGetMaxLayoutChildren(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    VQPresentationPlaybackPoint* point = PlaybackPointOfObject(object);
    if (point) result.SetInteger(point->GetMaxLayoutChildren());
    else result.SetUndefined();
}

}  // namespace

VQRenderActionObject* VQPresentationPlaybackPoint::GetScriptObject() const {
    return m_attached ? m_scriptObject.GetTarget() : nullptr;
}

VQPresentationPlaybackPoint* VQPresentationPlaybackPoint::FromScriptValue(const VQRenderActionObject& value) {
    return PlaybackPointOfObject(value.Dereference());
}

size_t VQPresentationPlaybackPoint::GetAttachedCount() { return PlaybackScriptTable().size(); }

VQRenderActionObject* VQPresentationPlaybackPoint::MakeLayoutListObject(VQActionPlayer* player) {
    if (!m_attached) return nullptr;
    if (!m_layoutList.GetTarget() && player) m_layoutList.SetReference(PlaybackNewLayoutList(player));
    return m_layoutList.GetTarget();
}

void VQPresentationPlaybackPoint::AttachToRenderer(VQActionPlayer* renderer, VQRenderActionObject* prototype) {
    if (!renderer) return;
    std::vector<VQPresentationPlaybackPoint*> points;
    ForEach([&points](VQPresentationPlaybackPoint* p) { points.push_back(p); });
    const uint64_t attachment = ++s_playbackAttachments;
    // The five members are installed once for the show, on a prototype of its own that
    // the points' objects share and whose own prototype is the theme's class (left as
    // the theme made it): a long show's points then hold one member each.
    VQRenderActionObject showPrototype;
    showPrototype.SetReference(VQRenderActionObject::NewObject(renderer));
    if (prototype)
        showPrototype.Dereference()->SetMember(u"__proto__", VQRenderActionObject(prototype->Dereference()),
                                               kMemberHidden);
    PlaybackInstallProperties(showPrototype.Dereference());
    // First every point gets its object, so that the lists below can refer to them all.
    for (VQPresentationPlaybackPoint* p : points) {
        if (p->m_attached) p->ForgetScriptSide();
        VQRenderActionObject* object = VQRenderActionObject::NewObject(renderer);
        p->m_scriptObject.SetReference(object);
        object->SetMember(u"__proto__", VQRenderActionObject(showPrototype.Dereference()), kMemberHidden);
        // A point without branches makes its (empty) array only when the theme asks.
        p->m_layoutList.SetUndefined();
        p->m_attached = true;
        p->m_attachment = attachment;
        p->m_showNext = p->m_next;
        p->m_showPrevious = p->m_previous;
        PlaybackScriptTable()[object] = p;
    }
    // The points of each line from each point on, counted once from the lines' ends: a
    // line's points follow one another in the visit, so a point's next comes after it.
    std::unordered_map<const VQPresentationPlaybackPoint*, int32_t> lineLength;
    lineLength.reserve(points.size());
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        const VQPresentationPlaybackPoint* p = *it;
        const auto next = p->m_next ? lineLength.find(p->m_next) : lineLength.end();
        lineLength[p] = 1 + (next == lineLength.end() ? 0 : next->second);
    }
    const auto lengthFrom = [&lineLength](const VQPresentationPlaybackPoint* p) {
        const auto found = p ? lineLength.find(p) : lineLength.end();
        return found == lineLength.end() ? 0 : found->second;
    };
    for (VQPresentationPlaybackPoint* p : points) {
        p->m_maxLayoutChildren = 0;
        if (p->m_branches.empty()) continue;
        auto* list = static_cast<VQRenderActionArray*>(p->MakeLayoutListObject(renderer));
        VQRenderActionObject entry;
        PlaybackSetPointValue(entry, p->m_next);
        list->SetAtGrow(0, entry);
        int32_t widest = lengthFrom(p->m_next);
        for (size_t k = 0; k < p->m_branches.size(); ++k) {
            PlaybackSetPointValue(entry, p->m_branches[k]);
            list->SetAtGrow(int(k + 1), entry);
            widest = std::max(widest, lengthFrom(p->m_branches[k]));
        }
        p->m_maxLayoutChildren = widest;
    }
}

void VQPresentationPlaybackPoint::DetachFromRenderer() {
    std::vector<VQPresentationPlaybackPoint*> points;
    ForEach([&points](VQPresentationPlaybackPoint* p) { points.push_back(p); });
    for (VQPresentationPlaybackPoint* p : points) p->ForgetScriptSide();
}

void VQPresentationPlaybackPoint::ForgetScriptSide() {
    if (VQRenderActionObject* object = m_scriptObject.GetTarget()) {
        PlaybackScriptTable().erase(object);
        object->RemoveAllMembers();
    }
    if (VQRenderActionObject* list = m_layoutList.GetTarget()) {
        if (auto* array = dynamic_cast<VQRenderActionArray*>(list)) array->SetSize(0);
        list->RemoveAllMembers();
    }
    m_scriptObject.SetUndefined();
    m_layoutList.SetUndefined();
    m_attached = false;
    m_attachment = 0;
    m_showNext = nullptr;
    m_showPrevious = nullptr;
    m_maxLayoutChildren = 0;
}

bool VQPresentationPlaybackPoint::SetShowNext(VQPresentationPlaybackPoint* next) {
    if (!m_attached || (next && next->m_attachment != m_attachment)) return false;
    // A link back to this point, directly or along the show's next links, is refused.
    const size_t limit = PlaybackScriptTable().size() + 1;
    size_t steps = 0;
    for (VQPresentationPlaybackPoint* p = next; p; p = p->m_showNext) {
        if (p == this || ++steps > limit) return false;
    }
    m_showNext = next;
    return true;
}

bool VQPresentationPlaybackPoint::SetShowPrevious(VQPresentationPlaybackPoint* previous) {
    if (!m_attached || (previous && previous->m_attachment != m_attachment)) return false;
    const size_t limit = PlaybackScriptTable().size() + 1;
    size_t steps = 0;
    for (VQPresentationPlaybackPoint* p = previous; p; p = p->m_showPrevious) {
        if (p == this || ++steps > limit) return false;
    }
    m_showPrevious = previous;
    return true;
}
