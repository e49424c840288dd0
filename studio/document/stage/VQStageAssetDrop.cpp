#include "studio/document/stage/VQStageAssetDrop.h"

#include <cmath>
#include <optional>

#include "assets/content/VQCAssetContentContainer.h"
#include "assets/content/VQContentSlots.h"
#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAsset.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/media/VQCAssetImage.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRectMath.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/document/VQPresentationReports.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/renderer/VQThemeProtocol.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/document/stage/VQStageContainerData.h"
#include "studio/document/stage/VQStageEditor.h"

namespace {

// The undo steps' descriptions (string ids 12200 and 12230).
constexpr const char16_t* kAddActorStep = u"Add Actor: %s";
constexpr const char16_t* kAddSoundStep = u"Add Sound: %s";
// Media put into a container (string ids 12210 and 12211).
constexpr const char16_t* kExchangeContentStep = u"Exchange Content: %s";
constexpr const char16_t* kReplaceContentStep = u"Replace Content: %s";
// Where a sound actor waits: off the stage.
constexpr int32_t kOffStage = -100000;

// The theme's actor that carries media of a kind on the stage; none for other kinds.
const char16_t* PlayerActorOf(int32_t type) {
    switch (type) {
    case VQAssetType::kVideo: return u"_VQMediaPlayer";
    case VQAssetType::kImage: return u"_VQImageActor";
    case VQAssetType::kMovieClip: return u"_VQSWFPlayer";
    default: return nullptr;
    }
}

void Hold(VQCAsset*& slot, VQCAsset* asset) {
    if (asset) asset->AddRef();
    if (slot) slot->Release();
    slot = asset;
}

VQPlayerDisplayObject* OutermostActor(VQPlayerDisplayObject* object) {
    return object ? object->FindAncestorWithMember(VQString(VQThemeNames::kActor), true, true) : nullptr;
}

bool IsMovieClip(VQPlayerDisplayObject* object) { return dynamic_cast<VQPlayerMovieClip*>(object) != nullptr; }

// The name an actor's script attaches media by: an image's linkage name (already in its
// "__%s__" form), under which the theme's dictionary gets the sprite that shows the
// picture (a bitmap alone cannot be attached), sized for the box given; else the asset's
// own name.
VQString MediaNameOf(VQCAsset* media, const VQRect& box) {
    if (auto* image = dynamic_cast<VQCAssetImage*>(media)) {
        VQString linkage;
        image->GetLinkageName(linkage);
        if (!linkage.IsEmpty()) image->BuildWrapperSprite(linkage, box, false);
        return linkage;
    }
    return media->GetName();
}

// The box the container fits its media into: the "mContentBounds" clip beside the
// placeholder (or one level up), in the coordinates of the clip that holds it, in twips.
VQRect ContainerBounds(VQPlayerDisplayObject* target) {
    VQPlayerDisplayObject* parent = target ? target->GetParent() : nullptr;
    for (VQPlayerDisplayObject* level :
         {parent, parent ? static_cast<VQPlayerDisplayObject*>(parent->GetParent()) : nullptr}) {
        VQRenderActionObject value;
        if (!level || !level->GetMember(VQRenderActionObject(VQString(VQThemeNames::kContentBounds)), value)) continue;
        if (VQPlayerDisplayObject* box = VQAsPlayerObject(&value)) {
            box->EnsureBounds();
            return VQMapRect(box->GetMatrix(), box->GetBounds());
        }
    }
    return VQRect::Unset();
}

// A new media record of the action for the element's container (null for none or a text
// container): the one the analysis makes for an empty slot.
VQActionData* AddMediaRecord(VQPresentationPointAction* action, const VQCAssetContentContainer* container) {
    if (!container || container->GetKind() != VQCAssetContentContainer::kKindMedia) return nullptr;
    auto* media = new VQActionGeneralData;
    media->SetRefCounted();
    media->AddRef();
    media->SetContentName(container->GetName().c_str());
    media->SetName(container->GetTargetName().c_str());
    action->AddActionData(media);
    media->Release();
    return media;
}

// The element's media or text container whose target clip has that name, or null.
const VQCAssetContentContainer* ContainerTargeting(const VQCAsset* element, const VQString& name) {
    const VQCAsset* folder = element ? VQContentSlots::ContainersFolder(element) : nullptr;
    if (!folder) return nullptr;
    for (VQUndoObject* child : *folder->GetChildren()) {
        auto* container = VQDynamicCast<VQCAssetContentContainer>(static_cast<VQCAsset*>(child));
        if (container && container->GetTargetName() == name) return container;
    }
    return nullptr;
}

int32_t InstanceIdOf(VQPlayerDisplayObject* clip) {
    VQRenderActionMovieClipEx* ex = clip ? VQRenderActionMovieClipEx::From(clip) : nullptr;
    return ex ? ex->GetUniqueInstanceId() : -1;
}

}  // namespace

VQStageAssetDrop::VQStageAssetDrop(VQStageEditor& editor) : m_editor(editor) {}

VQStageAssetDrop::~VQStageAssetDrop() {
    // The preview belongs to the renderer, which the document may have made anew.
    m_preview = nullptr;
    Hold(m_dragged, nullptr);
    Hold(m_wrapped, nullptr);
}

bool VQStageAssetDrop::CanDropOnCurrentScene() const {
    const VQCPresentation* p = m_editor.GetPresentation();
    if (!p || !p->GetCurrentLayout() || !p->GetCurrentPoint()) return false;
    // The act's own first entry is the act itself, which holds no actors of its own.
    return p->GetCurrentPoint() != p->GetCurrentLayout()->GetPointByIndex(0);
}

uint32_t VQStageAssetDrop::OnDragEnter(std::string_view format, const void* data, size_t size, const VQPoint& point) {
    if (m_editor.IsPresentationPlaying()) m_editor.OnStopPlayback();
    Clear();
    if (!CanDropOnCurrentScene() || format != VQDragPayloads::kThemeAssetFormat) return kEffectNone;
    VQCAsset* asset = VQDragPayloads::ReadThemeAsset(data, size);
    VQPresentationRenderer* renderer = m_editor.GetRenderer();
    VQCPresentation* p = m_editor.GetPresentation();
    if (!asset || !renderer || !p) return kEffectNone;
    Hold(m_dragged, asset);
    const int32_t type = asset->GetType();
    if (type != VQAssetType::kDesignElement && type != VQAssetType::kSound) {
        // The actors may show where media can go while it is dragged.
        renderer->NotifyBeginDragMedia();
        m_dragMedia = true;
        renderer->RenderAll();
    }
    // A media asset is carried by the theme's player actor of its kind, when it has one.
    if (const char16_t* player = PlayerActorOf(type)) {
        VQCAssetTheme* theme = m_editor.GetDocument().GetTheme();
        // Named so by the theme, or shown under a display name with that symbol.
        VQCAsset* carrier = theme ? theme->FindByName(VQString(player)) : nullptr;
        if (!carrier && theme) carrier = theme->FindBySymbolName(VQString(player));
        if (carrier && carrier->GetType() == VQAssetType::kDesignElement) {
            Hold(m_wrapped, asset);
            Hold(m_dragged, carrier);
        }
    }
    m_previewId = int32_t(p->TakeNextID());
    m_preview = m_dragged->CreateStageInstance(renderer, &point, nullptr);
    if (!m_preview) {
        EndMediaDrag();
        Clear();
        return kEffectNone;
    }
    renderer->SetDragOffset(m_preview, point.x, point.y, VQActionDragRect());
    renderer->DragTo(point);
    return kEffectCopy;
}

uint32_t VQStageAssetDrop::OnDragOver(const VQPoint& point) {
    if (m_editor.IsPresentationPlaying() || !CanDropOnCurrentScene() || !m_dragged) return kEffectNone;
    if (m_preview) {
        if (VQPresentationRenderer* renderer = m_editor.GetRenderer()) renderer->DragTo(point);
    }
    return HitTestDropTarget(point);
}

uint32_t VQStageAssetDrop::HitTestDropTarget(const VQPoint& point) {
    VQPresentationRenderer* renderer = m_editor.GetRenderer();
    if (!m_preview || !renderer) return kEffectNone;
    // The preview is not its own target: it steps aside for the hit test.
    const bool visible = m_preview->IsVisible();
    m_preview->SetVisible(false);
    VQRect bounds;
    VQPlayerDisplayObject* hit = renderer->HitTestWithBounds(point.x, point.y, &bounds);
    m_preview->SetVisible(visible);
    VQPlayerDisplayObject* actor = OutermostActor(hit);
    if (actor && hit != actor) hit = ContainerAround(hit, actor);
    VQPlayerDisplayObject* const shown = m_target;
    if (hit && actor && actor != hit && hit != m_target) {
        // A container inside an actor clip.
        m_target = hit;
        const VQPoint topLeft = renderer->StageToView(VQPoint(bounds.left, bounds.top));
        const VQPoint bottomRight = renderer->StageToView(VQPoint(bounds.right, bounds.bottom));
        m_targetRect = VQRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    } else if (!hit || !actor || actor == hit) {
        m_target = nullptr;
        m_targetRect = VQRect(0, 0, 0, 0);
    }
    // A locked actor's containers take nothing.
    if (m_target && m_editor.IsActorLocked(m_target)) {
        m_target = nullptr;
        m_targetRect = VQRect(0, 0, 0, 0);
        VQPresentationReports::ContentTargetChanged(shown, m_target);
        return kEffectNone;
    }
    VQPresentationReports::ContentTargetChanged(shown, m_target);
    const int32_t type = (m_wrapped ? m_wrapped : m_dragged)->GetType();
    const bool placeable =
        type == VQAssetType::kDesignElement || type == VQAssetType::kImage || type == VQAssetType::kSound;
    return m_target || placeable ? kEffectCopy : kEffectNone;
}

void VQStageAssetDrop::RemovePreview() {
    if (!m_preview) return;
    if (VQPresentationRenderer* renderer = m_editor.GetRenderer()) renderer->StopDrag();
    if (!m_preview->IsRemoved()) m_preview->Remove(false, false);
    m_preview = nullptr;
}

void VQStageAssetDrop::EndMediaDrag() {
    if (!m_dragMedia) return;
    m_dragMedia = false;
    // A full render undoes what the actors showed for the media.
    if (VQPresentationRenderer* renderer = m_editor.GetRenderer()) renderer->RenderAll();
}

void VQStageAssetDrop::Clear() {
    m_preview = nullptr;
    m_previewId = -1;
    m_target = nullptr;
    m_targetRect = VQRect(0, 0, 0, 0);
    Hold(m_dragged, nullptr);
    Hold(m_wrapped, nullptr);
}

void VQStageAssetDrop::OnDragLeave() {
    RemovePreview();
    EndMediaDrag();
    Clear();
    if (VQPresentationRenderer* renderer = m_editor.GetRenderer()) renderer->RenderAll();
}

uint32_t VQStageAssetDrop::OnDrop(const VQPoint& point) {
    if (m_editor.IsPresentationPlaying() || !CanDropOnCurrentScene() || !m_dragged || !m_preview) {
        OnDragLeave();
        return kEffectNone;
    }
    // A drop lands only where the drag is taken: let go over a locked actor's container,
    // or with media that needs a container and finds none, it changes nothing.
    if (VQPresentationRenderer* renderer = m_editor.GetRenderer()) renderer->DragTo(point);
    if (HitTestDropTarget(point) == kEffectNone) {
        OnDragLeave();
        return kEffectNone;
    }
    m_editor.FlushPendingUpdates();
    m_editor.SelectDisplayObject(nullptr, false, false, true);
    if (VQPresentationRenderer* renderer = m_editor.GetRenderer()) renderer->DragTo(point);
    EndMediaDrag();
    const int32_t type = m_dragged->GetType();
    VQCAsset* media = m_wrapped ? m_wrapped : m_dragged;
    const bool containable = media->GetType() == VQAssetType::kImage || media->GetType() == VQAssetType::kMovieClip;
    bool added = false;
    if (m_target && containable) added = PutIntoContainer(media);
    else if (type == VQAssetType::kDesignElement && IsMovieClip(m_preview)) added = AddActor(point);
    else if (type == VQAssetType::kSound && IsMovieClip(m_preview)) added = AddSound();
    RemovePreview();
    Clear();
    if (!added) {
        m_editor.RefreshStage(false);
        return kEffectNone;
    }
    return kEffectCopy;
}

bool VQStageAssetDrop::AddActor(const VQPoint&) {
    VQCPresentation* p = m_editor.GetPresentation();
    VQPresentationRenderer* renderer = m_editor.GetRenderer();
    if (!p || !renderer) return false;
    const int32_t id = m_previewId;
    // Where the preview was let go, in twips, before the stage is drawn again.
    const double droppedX = m_preview->GetX(), droppedY = m_preview->GetY();
    VQUndoTransaction step(VQString::Formatted(kAddActorStep, m_dragged->GetName().c_str()).c_str());
    RemovePreview();
    VQCPresentationPointAction* action = p->AddActorAction(id, m_dragged, VQString(VQThemeNames::kAddActor),
                                                           VQString::Formatted(VQThemeNames::kActorNameFormat, id), 0);
    if (!action) return false;
    {
        VQUndoRecordingSuspender quiet;
        m_editor.RefreshStage(false);
    }
    VQPlayerMovieClip* actor = renderer->FindActorClip(id);
    if (actor) {
        VQCAssetContentContainer::CreateContainerActionData(false, actor, id, action, p);
        // The actor stands where it was dropped.
        action->OffsetPosition(std::llround((droppedX - actor->GetX()) * 20),
                               std::llround((droppedY - actor->GetY()) * 20));
    }
    if (m_wrapped) {
        // The player actor names the media it shows.
        auto* media = new VQActionGeneralData;
        media->SetRefCounted();
        media->AddRef();
        media->SetName(u"mLibraryMediaName");
        media->SetMedia(MediaNameOf(m_wrapped, m_dragged->GetMediaRect()).c_str());
        action->AddActionData(media);
        media->Release();
    }
    m_editor.RefreshStage(false);
    m_editor.SelectActorById(id);
    return true;
}

bool VQStageAssetDrop::AddSound() {
    VQCPresentation* p = m_editor.GetPresentation();
    if (!p) return false;
    const int32_t id = m_previewId;
    RemovePreview();
    VQCPresentationPointAction* action = nullptr;
    {
        VQUndoTransaction step(VQString::Formatted(kAddSoundStep, m_dragged->GetName().c_str()).c_str());
        action = p->AddActorAction(id, m_dragged, VQString(VQThemeNames::kAddSound),
                                   VQString::Formatted(VQThemeNames::kActorNameFormat, id), 0);
        if (!action) return false;
        action->SetPosition(kOffStage, kOffStage);
        p->SendActorToBack(id);
    }
    m_editor.RefreshStage(false);
    // The sound's own action is the selection (with its actor), and the action's controls
    // show its values.
    m_editor.SelectSequenceAction(action, true, true);
    m_editor.RefreshActionControls();
    return true;
}

bool VQStageAssetDrop::PutIntoContainer(VQCAsset* media) {
    VQCPresentation* p = m_editor.GetPresentation();
    VQPresentationRenderer* renderer = m_editor.GetRenderer();
    VQPlayerDisplayObject* actor = OutermostActor(m_target);
    const int32_t id = InstanceIdOf(actor);
    if (!p || !renderer || id == -1) return false;
    const VQString name = m_target->GetName();
    const VQRect bounds = ContainerBounds(m_target);
    // The media held while the drag's members are cleared.
    VQRenderActionObject holdActor(actor);
    media->AddRef();
    RemovePreview();
    VQPresentationPointAction* action = nullptr;
    VQPresentationPoint* scene = nullptr;
    std::optional<VQUndoTransaction> step;
    VQActionData* data = VQStageContainerData::InCurrentScene(*p, id, name, &action);
    if (data) {
        scene = p->GetCurrentPoint();
        step.emplace(VQString::Formatted(kReplaceContentStep, name.c_str()).c_str());
    } else if (VQCAssetDesignElement* element = DesignElementOf(id)) {
        // The actor takes new content in this scene through its own exchange action.
        step.emplace(VQString::Formatted(kExchangeContentStep, element->GetName().c_str()).c_str());
        action = p->AddActorAction(id, element, VQString(VQThemeNames::kExchange), VQString(), 0);
        if (action) {
            {
                VQUndoRecordingSuspender quiet;
                m_editor.RefreshStage(false);
            }
            VQCAssetContentContainer::CreateContainerActionData(false, renderer->FindActorClip(id), id, action, p);
            // The exchange is a new action of the actor: its controls take it.
            m_editor.RefreshActionControls();
            data = VQStageContainerData::InAction(action, name);
            // A container already showing media is no empty slot to the analysis of the
            // live actor: its record is made from the element's own description of it.
            if (!data) data = AddMediaRecord(action, ContainerTargeting(element, name));
        }
    } else if ((data = VQStageContainerData::InEarlierScenes(*p, id, name, &action, &scene))) {
        step.emplace(VQString::Formatted(kReplaceContentStep, name.c_str()).c_str());
    }
    auto* general = VQDynamicCast<VQActionGeneralData>(data);
    if (general) {
        // What followed the old content inside the container goes with it.
        if (scene) scene->RemoveDependentActions(action);
        if (!bounds.IsEmpty()) general->SetBounds(bounds.left, bounds.top, bounds.right, bounds.bottom);
        general->SetMedia(MediaNameOf(media, bounds).c_str());
        p->InvalidateActorPreviews(id, true);
    }
    media->Release();
    step.reset();
    m_editor.RefreshStage(false);
    if (general) m_editor.SelectActorById(id);
    return general != nullptr;
}

VQPlayerDisplayObject* VQStageAssetDrop::ContainerAround(VQPlayerDisplayObject* hit,
                                                         VQPlayerDisplayObject* actor) const {
    const VQCAssetDesignElement* element = ElementOfActor(InstanceIdOf(actor));
    for (VQPlayerDisplayObject* at = hit; element && at && at != actor; at = at->GetParent())
        if (ContainerTargeting(element, at->GetName())) return at;
    return hit;
}

VQCAssetDesignElement* VQStageAssetDrop::ElementOfActor(int32_t actorId) const {
    const VQCPresentation* p = m_editor.GetPresentation();
    auto* first = p ? dynamic_cast<VQCPresentationPointAction*>(p->FindActorFirstAction(actorId, false)) : nullptr;
    return first ? dynamic_cast<VQCAssetDesignElement*>(first->GetAsset()) : nullptr;
}

VQCAssetDesignElement* VQStageAssetDrop::DesignElementOf(int32_t actorId) const {
    VQCAssetDesignElement* element = ElementOfActor(actorId);
    return element && element->FindSequenceAction(VQString(VQThemeNames::kExchange)) ? element : nullptr;
}
