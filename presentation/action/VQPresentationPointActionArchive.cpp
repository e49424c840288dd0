// The stored forms of a point action: the full form (in a scene's action list) and the
// compact form without the caption (in a playback point's list).

#include <memory>

#include "foundation/archive/VQArchive.h"
#include "presentation/action/VQPresentationPointAction.h"

namespace {
// Never returns, so the code after a failed check may rely on what was checked.
[[noreturn]] void RefuseStoredAction(const char16_t* what) {
    VQThrowArchiveException(VQArchiveException::badFormat, VQString(u"point action: ") + what);
}
}  // namespace

void VQPresentationPointAction::Serialize(VQArchive& archive) { SerializeBody(archive, true); }

void VQPresentationPointAction::SerializeCompact(VQArchive& archive) { SerializeBody(archive, false); }

// Both branches must keep the same field order. The stream doesn't record whether a caption was
// written, so a reader must use the same form as the writer. The actor rectangle, the timeline
// layout and the kind are not stored.
void VQPresentationPointAction::SerializeBody(VQArchive& ar, bool withCaption) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        VQNamedUndoObject::Serialize(ar);
        ar.WriteU32(m_stateFlags);
        ar.WriteS32(m_duration);
        ar.WriteS32(m_actionId);
        ar.WriteS32(m_startTime);
        if (withCaption) ar << m_caption;
        ar << m_actionName;
        ar.WriteS32(m_predecessorActionId);
        ar << m_targetPath;
        ar << m_symbolName;
        ar.WriteS32(m_actorId);
        ar.WriteObject(m_placement.get());
        m_variables.Serialize(ar);
        m_data->Serialize(ar);
        ar.WriteS32(m_predecessorActorId);
        return;
    }

    const uint32_t version = ar.ReadU32();
    if (version != 1 && version != 2)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"point action: unknown version"));
    VQNamedUndoObject::Serialize(ar);
    m_stateFlags = ar.ReadU32();
    m_duration = ar.ReadS32();
    m_actionId = ar.ReadS32();
    m_startTime = ar.ReadS32();
    // The compact form clears any earlier caption, because the kind derived at the end depends on
    // it.
    if (withCaption) ar >> m_caption;
    else m_caption.Empty();
    ar >> m_actionName;
    m_predecessorActionId = ar.ReadS32();
    ar >> m_targetPath;
    ar >> m_symbolName;
    m_actorId = ar.ReadS32();

    std::unique_ptr<VQRenderPlaceObject> placement(VQRenderPlaceObject::ReadSWFPlaceObject(ar));
    if (!placement) RefuseStoredAction(u"no placement");
    placement->SetPlaceFlags(placement->GetPlaceFlags() | VQRenderPlaceObject::flagHasColorTransform);
    // A stored alpha of 250 becomes 100 and -5 becomes 0. The identity flag depends on the
    // multiplier, so it is refreshed after the clamp.
    VQRenderColorTransform transform = placement->GetColorTransform();
    // The initial alpha is a percentage.
    transform.alphaMult = transform.alphaMult > 100 ? 100 : transform.alphaMult < 0 ? 0 : transform.alphaMult;
    transform.UpdateIdentityFlag();
    placement->SetColorTransform(transform);
    m_placement = std::move(placement);

    {
        // Variables come from other people: a function or native object in them is refused.
        VQActionStrictStoredValues strict;
        // Read into a local first, so that a read that throws leaves the present variables as they
        // were.
        VQRenderActionObject variables;
        variables.Serialize(ar);
        m_variables = std::move(variables);
    }

    m_data->RemoveAll(false);
    m_data->Serialize(ar);

    m_predecessor = nullptr;
    // Version 1 lacks this field, so the predecessor is taken to be on the same actor: action 7 of
    // actor 3 with predecessor 5 gets the pair 5, 3.
    m_predecessorActorId = version >= 2 ? ar.ReadS32() : m_actorId;
    // The test for -1 comes first because an action that has no id yet and no predecessor would
    // otherwise match itself. Longer cycles can't be seen here, since they involve other actions.
    if (m_predecessorActionId != -1 && m_predecessorActionId == m_actionId && m_predecessorActorId == m_actorId)
        RefuseStoredAction(u"an action that waits for itself");
    ResetArguments();
    m_kind = KindOfName(m_actionName, m_caption);
}
