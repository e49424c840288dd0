/*
 * Implements a scene that carries one extra stored setting and creates actions bound to an asset.
 * AddActionTo does the work for these scenes and for a layout's own point alike: it adds the
 * action, links it to an add action of the same actor if there is one, and sends the change. Later
 * changes that an action reports to its scene are passed on by OnChange. Serialize both saves and
 * loads, so its two branches must keep the same order of fields.
 */
#include "presentation/studio/VQCPresentationPoint.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/studio/VQCPresentationPointAction.h"

VQ_IMPLEMENT_CLASS(VQCPresentationPoint, VQPresentationPoint, VQCPresentationPoint::kClassId, VQSchemaDefault)

VQCPresentationPoint::VQCPresentationPoint(const VQCPresentationPoint& other)
    : VQPresentationPoint(other), m_setting(other.m_setting) {}

// The copy takes the setting along and is returned with one reference, which the caller must
// release.
VQPresentationPoint* VQCPresentationPoint::Duplicate() {
    auto* copy = new VQCPresentationPoint(*this);
    copy->SetRefCounted();
    copy->AddRef();
    return copy;
}

VQCPresentationPointAction* VQCPresentationPoint::AddAction(VQPresentationAsset* asset, int32_t actorId,
                                                            int32_t actionId, const VQString& actionName,
                                                            const VQString& targetPath, uint32_t flags) {
    return AddActionTo(*this, asset, actorId, actionId, actionName, targetPath, flags);
}

VQCPresentationPointAction* VQCPresentationPoint::AddActionTo(VQPresentationPoint& point, VQPresentationAsset* asset,
                                                              int32_t actorId, int32_t actionId,
                                                              const VQString& actionName,
                                                              const VQString& targetPath, uint32_t flags) {
    VQPresentationPointActionList* actions = point.GetActions();
    if (!actions) return nullptr;
    auto* action = new VQCPresentationPointAction(asset, actorId, actionId, actionName, targetPath, flags);
    action->SetRefCounted();
    action->AddRef();
    // The actor's first add action in the scene is the one the new action waits for.
    VQPresentationPointAction* adds = nullptr;
    // The search runs before the new action joins the list, so an add action cannot end up waiting
    // for itself; an actor's first one gets no predecessor.
    for (VQUndoObject* element : *actions) {
        auto* other = static_cast<VQPresentationPointAction*>(element);
        if (other->GetActorId() != actorId) continue;
        if (other->GetActionName() == VQString(u"VQAddActor") || other->GetActionName() == VQString(u"VQAddSound")) {
            adds = other;
            break;
        }
    }
    point.AddAction(action);
    if (adds) action->SetPredecessor(adds);
    // Sent after the link is made, so listeners find the action in the scene with its predecessor
    // set.
    point.NotifyChange(kChangeActionMoved, action);
    action->Release();
    return action;
}

VQCPresentationPointAction* VQCPresentationPoint::FindActorAction(int32_t actorId) const {
    if (!m_actions) return nullptr;
    // Actions of another class or without a timeline are passed over, even when they belong to the
    // actor.
    for (VQPosition pos = m_actions->GetTailPosition(); pos;) {
        auto* action = VQDynamicCast<VQCPresentationPointAction>(m_actions->GetPrev(pos));
        if (action && action->GetActorId() == actorId && action->HasTimeline()) return action;
    }
    return nullptr;
}

void VQCPresentationPoint::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kStudioVersion);
        SerializePoint(ar);
        ar.WriteS32(m_setting);
        return;
    }
    // A different version ends the load before the scene's data is read or the setting is changed.
    if (ar.ReadU32() != kStudioVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializePoint(ar);
    m_setting = ar.ReadS32();
}

void VQCPresentationPoint::ApplyUndo(VQUndoData* entry) {
    if (entry && entry->GetPropertyId() == kIgnoredUndoProperty) return;
    VQPresentationPoint::ApplyUndo(entry);
}

void VQCPresentationPoint::OnChange(VQChangeObject* sender, int code, void* parameter) {
    VQPresentationPoint::OnChange(sender, code, parameter);
    // Changes of the list itself and of variables stop here, after the base class has handled
    // them.
    if (!m_actions || sender == m_actions || code == VQPresentationPointAction::kChangeVariable) return;
    // A change of one of the scene's actions is a change of the scene.
    if (auto* action = VQDynamicCast<VQPresentationPointAction>(sender))
        if (m_actions->Find(action)) NotifyChange(code, parameter);
}
