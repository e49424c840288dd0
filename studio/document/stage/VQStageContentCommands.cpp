// The selected actor's content and the theme's own tools for it: Add Content, the asset
// behind an actor, and the ribbon categories the theme made for the selected actor's
// design element and for the selected action.
#include <utility>

#include "assets/content/VQCAssetContentContainer.h"
#include "assets/core/VQAssetHandles.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/media/VQCAssetSound.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "studio/document/stage/VQStageActionControls.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/stage/VQStageStrings.h"

namespace {

constexpr const char16_t* kAddContentName = u"VQAddContent";
constexpr const char16_t* kPresentationClipPrefix = u"_level0.mPresentationMovieClip";

// A clip's path below the presentation's clip (the whole path when it is not below it).
VQString RelativePathOf(VQPlayerDisplayObject* object) {
    VQString path;
    object->GetPath(path);
    const VQString prefix(kPresentationClipPrefix);
    if (path.Left(prefix.GetLength()) != prefix) return path;
    int start = prefix.GetLength();
    if (start < path.GetLength() && path.c_str()[start] == u'.') ++start;
    return path.Mid(start);
}

// The sequence-action asset of a point action: the action of that name in the design
// element that made it.
VQCAsset* SequenceActionOf(VQPresentationPointAction* action) {
    auto* studio = dynamic_cast<VQCPresentationPointAction*>(action);
    auto* element = studio ? dynamic_cast<VQCAssetDesignElement*>(studio->GetAsset()) : nullptr;
    return element ? element->FindSequenceAction(action->GetActionName()) : nullptr;
}

bool HasOwnCategory(const VQPresentationPointAction* action) {
    const int32_t kind = action->GetKind();
    return (kind >= VQPresentationPointAction::kKindAddActor &&
            kind <= VQPresentationPointAction::kKindRemoveContent) ||
           kind == VQPresentationPointAction::kKindThemeDefined;
}

}  // namespace

VQCAsset* VQStageEditor::GetActorAsset(VQPlayerDisplayObject* actorClip) const {
    const VQCPresentation* p = GetPresentation();
    const int32_t id = InstanceIdOf(actorClip);
    if (!p || id == -1) return nullptr;
    auto* first = dynamic_cast<VQCPresentationPointAction*>(p->FindActorFirstAction(id, true));
    VQCAsset* asset = first ? dynamic_cast<VQCAsset*>(first->GetAsset()) : nullptr;
    if (VQDynamicCast<VQCAssetDesignElement>(asset) || VQDynamicCast<VQCAssetSound>(asset)) return asset;
    return nullptr;
}

VQCAssetDesignElement* VQStageEditor::GetSelectedDesignElement() const {
    const VQCPresentation* p = GetPresentation();
    const int32_t id = GetSelectedActorId();
    if (!p || id == -1 || !GetSelectedActor()->FindAncestorWithMember(VQString(u"VQActor"), true, true)) return nullptr;
    // The element that made the actor, whichever scene added it.
    auto* first = dynamic_cast<VQCPresentationPointAction*>(p->FindActorFirstAction(id, false));
    return first ? dynamic_cast<VQCAssetDesignElement*>(first->GetAsset()) : nullptr;
}

bool VQStageEditor::CanAddContent() const {
    VQPlayerDisplayObject* selected = GetSelectedActor();
    if (!selected || !VQRenderActionMovieClipEx::From(selected)) return false;
    VQPlayerDisplayObject* actor = selected->FindAncestorWithMember(VQString(u"VQActor"), true, true);
    const auto* element = actor ? VQDynamicCast<VQCAssetDesignElement>(GetActorAsset(actor)) : nullptr;
    return element && element->FindSequenceAction(VQString(kAddContentName));
}

void VQStageEditor::OnAddContent() {
    VQCPresentation* p = GetPresentation();
    VQPresentationRenderer* renderer = GetRenderer();
    if (!p || !renderer || !CanAddContent()) return;
    VQPlayerDisplayObject* selected = GetSelectedActor();
    VQCAssetDesignElement* element = GetSelectedDesignElement();
    const int32_t id = GetSelectedActorId();
    if (!element) return;
    if (id == -1) return;
    const VQString relativePath = RelativePathOf(selected);
    FlushPendingUpdates();
    VQUndoTransaction step(VQStageString(VQStageText::kCreateAddContent).c_str());
    VQPresentationPointAction* action = p->AddActorAction(id, element, VQString(kAddContentName), VQString(), 0);
    if (!action) return;
    if (!relativePath.IsEmpty()) action->SetTargetPath(relativePath);
    {
        // The stage shows the new action; nothing of that is an edit.
        VQUndoRecordingSuspender quiet;
        RefreshStage(true);
        UpdateSelectionHandles();
    }
    // The new action is the selected one, with its actor selected.
    VQPlayerDisplayObject* actor = renderer->FindActorClip(id);
    ClearSelection();
    if (actor) actor->GetPath(m_selectedPath);
    SetSelectedAction(action);
    ShowSelectedActionCategory();
    m_host.HighlightTimelineActor(id);
    Invalidate();
    // The actor's content containers get their data for the new action.
    if (auto* clip = dynamic_cast<VQPlayerMovieClip*>(actor))
        VQCAssetContentContainer::CreateContainerActionData(false, clip, id, action, p);
}

// ---- the ribbon's categories of the selection ----

VQCAssetDesignElement* VQStageEditor::ElementOfActorClip(VQPlayerDisplayObject* clip) const {
    // Only an actor clip itself has its design element's tools, not what is inside it.
    if (!clip || ActorOf(clip, true) != clip) return nullptr;
    return VQDynamicCast<VQCAssetDesignElement>(GetActorAsset(clip));
}

void VQStageEditor::ShowActorCategory(VQPlayerDisplayObject* actorClip) {
    VQCAssetDesignElement* element = ElementOfActorClip(actorClip);
    if (!element) return;
    if (element->GetHandle() != m_shownElement) HideActorCategory();
    // Shown again when it is up already: it becomes the active one.
    if (m_host.ShowAssetCategory(*element, true)) m_shownElement = element->GetHandle();
}

void VQStageEditor::HideActorCategory() {
    if (VQCAsset* element = VQAssetHandles::Find(std::exchange(m_shownElement, 0u)))
        m_host.ShowAssetCategory(*element, false);
}

void VQStageEditor::FollowSelectionCategories() {
    if (!m_shownElement) return;
    const VQCAssetDesignElement* element = ElementOfActorClip(GetSelectedActor());
    if (!element || element->GetHandle() != m_shownElement) HideActorCategory();
}

void VQStageEditor::ShowSelectedActionCategory() {
    if (!m_selectedAction || !HasOwnCategory(m_selectedAction)) return;
    VQCAsset* asset = SequenceActionOf(m_selectedAction);
    if (!asset || !m_host.ShowAssetCategory(*asset, true)) return;
    SetState(kActionCategoryShown, true);
    if (m_actionControls) m_actionControls->OnActionCategoryShown(true);
}

void VQStageEditor::RefreshActionControls() {
    if (m_actionControls) m_actionControls->OnActionRefreshed();
}

void VQStageEditor::HideSelectedActionCategory() {
    if (!HasState(kActionCategoryShown)) return;
    SetState(kActionCategoryShown, false);
    if (m_actionControls) m_actionControls->OnActionCategoryShown(false);
    if (VQCAsset* asset = m_selectedAction ? SequenceActionOf(m_selectedAction) : nullptr)
        m_host.ShowAssetCategory(*asset, false);
}
