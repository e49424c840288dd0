/*
 * Gives the take-away movie script objects for playback points and turns such objects back into
 * points. Attaching walks a tree of points and fills two tables, one from point to object and one
 * from object to point; the link getters and the window then go through these tables. The first
 * table holds the references that keep the objects alive, the second only raw addresses, so the
 * two have to change together. Points belong to the window and must be detached, or the player
 * destroyed, before they are deleted.
 */
#include "players/takeawaywindow/VQTakeAwayMoviePlayer.h"

#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQThemeProtocol.h"
#include "script/exec/VQRenderActionContext.h"

namespace {

// "mNext" and "mPrev" of a point object: the linked point's object, undefined at either end.
void TakeAwayPointNextGetter(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& out) {
    out.SetUndefined();
    VQTakeAwayMoviePlayer* player = object ? VQTakeAwayMoviePlayer::From(object->GetOwner()) : nullptr;
    VQPresentationPlaybackPoint* point = player ? player->PointOf(object) : nullptr;
    // A linked point that was never attached has no object, so the script reads undefined for it
    // just as at an end of the line.
    if (point && point->GetNext()) out = player->ObjectOf(point->GetNext());
}

void TakeAwayPointPrevGetter(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& out) {
    out.SetUndefined();
    VQTakeAwayMoviePlayer* player = object ? VQTakeAwayMoviePlayer::From(object->GetOwner()) : nullptr;
    VQPresentationPlaybackPoint* point = player ? player->PointOf(object) : nullptr;
    if (point && point->GetPrevious()) out = player->ObjectOf(point->GetPrevious());
}

// The take-away's points are only read: a script cannot rewire the audience's lines.
bool TakeAwayPointLinkSetter(VQRenderActionContext&, VQRenderActionObject*, const VQRenderActionObject&) {
    return true;
}

}  // namespace

VQTakeAwayMoviePlayer::VQTakeAwayMoviePlayer(VQTakeAwayWindowModel& window, int64_t timeBase)
    : VQRenderer(timeBase), m_window(window) {}

VQTakeAwayMoviePlayer::~VQTakeAwayMoviePlayer() {
    // The raw addresses go first, then the references that keep those objects alive, and both
    // before Shutdown, while the player the objects were made for is still up.
    m_points.clear();
    m_objects.clear();
    m_pointPrototype = VQRenderActionObject();
    Shutdown();
}

VQTakeAwayMoviePlayer* VQTakeAwayMoviePlayer::From(VQActionPlayer* player) {
    return dynamic_cast<VQTakeAwayMoviePlayer*>(player);
}

VQRenderActionObject* VQTakeAwayMoviePlayer::DefinePointClass() {
    // A prototype held from an earlier call is handed out again; a player that has none yet goes
    // on to define the class.
    if (VQRenderActionObject* known = m_pointPrototype.Dereference(); known && known->IsCounted()) return known;
    VQRenderActionObject* prototype = DefineNativeClass(GetGlobalObject(), VQThemeNames::kPointClass, nullptr, nullptr);
    if (!prototype) return nullptr;
    VQRenderActionObject next, previous;
    next.SetNativeAccessor(&TakeAwayPointNextGetter, &TakeAwayPointLinkSetter);
    previous.SetNativeAccessor(&TakeAwayPointPrevGetter, &TakeAwayPointLinkSetter);
    prototype->SetMember(u"mNext", next, kMemberHidden);
    prototype->SetMember(u"mPrev", previous, kMemberHidden);
    m_pointPrototype = VQRenderActionObject(prototype);
    return prototype;
}

void VQTakeAwayMoviePlayer::AttachPoints(VQPresentationPlaybackPoint* head) {
    if (!head) return;
    VQRenderActionObject* prototype = DefinePointClass();
    head->ForEach([&](VQPresentationPlaybackPoint* point) {
        // A point that already has an object keeps it, so a tree can be attached again without
        // changing what scripts hold.
        if (m_objects.count(point)) return;
        VQRenderActionObject* object = VQRenderActionObject::NewObject(this);
        VQRenderActionObject held(object);
        if (prototype) object->SetMember(u"__proto__", VQRenderActionObject(prototype), kMemberHidden);
        VQString id;
        point->GetId().Format(&id);
        object->SetMember(u"mPointID", VQRenderActionObject(id), kMemberReadOnly);
        m_points[object] = point;
        m_objects.emplace(point, std::move(held));
    });
}

void VQTakeAwayMoviePlayer::DetachPoints(VQPresentationPlaybackPoint* head) {
    if (!head) return;
    head->ForEach([&](VQPresentationPlaybackPoint* point) {
        auto found = m_objects.find(point);
        if (found == m_objects.end()) return;
        // The object's address is read out of the entry in m_objects, so the entry in m_points has
        // to be erased before that one.
        m_points.erase(found->second.Dereference());
        m_objects.erase(found);
    });
}

VQRenderActionObject VQTakeAwayMoviePlayer::ObjectOf(const VQPresentationPlaybackPoint* point) const {
    auto found = m_objects.find(point);
    return found == m_objects.end() ? VQRenderActionObject() : found->second;
}

VQPresentationPlaybackPoint* VQTakeAwayMoviePlayer::PointOf(VQRenderActionObject* value) const {
    if (!value) return nullptr;
    // The lookup goes by the object's address, not by its members: a script object with a copied
    // "mPointID" is still no point.
    auto found = m_points.find(value->Dereference());
    return found == m_points.end() ? nullptr : found->second;
}
