/*
 * Turns the named nested clips of an actor instance into content containers, and containers or
 * live slots into data records for the presentation. Creating, updating and making point action
 * records share one walk: each leaf's dotted path is tried from its shortest prefix,
 * ClassifyContainerClip judges the clip found there, and the visitor's result says whether to go
 * one segment deeper. The classification fills a SlotData, which SetContainerData copies into the
 * asset and NewActionData later draws on. The path is the container's name and the record's
 * content name, while the target name is the field or clip inside the slot.
 */
#include "assets/content/VQCAssetContentContainer.h"

#include <vector>

#include "assets/content/VQContentSlots.h"
#include "assets/core/VQAssetStrings.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoData.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRectMath.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionDataList.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/section/VQPresentationPoint.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderTextFieldDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetContentContainer, VQCAsset, VQCAssetContentContainer::kClassId,
                   VQSchemaVersionable | VQCAssetContentContainer::kVersion)

namespace {
// Looked up in the movie: a child whose rectangle becomes the content rectangle, a numeric member
// of a text field, and a boolean member that takes a child clip out of the sprite count.
constexpr const char16_t* kContentBoundsName = u"mContentBounds";
constexpr const char16_t* kMaximumPointSizeName = u"VQMaximumPointSize";
constexpr const char16_t* kActorMarkerName = u"VQActor";

// The bounds of an instance in its parent's space.
VQRect BoundsInParent(VQPlayerDisplayObject& instance) { return VQMapRect(instance.GetMatrix(), instance.GetBounds()); }

// A name the movie gave (the player's own "instance%u" names do not count).
bool HasGivenName(const VQPlayerDisplayObject& instance) {
    return !instance.GetName().IsEmpty() && !instance.HasFlag(VQPlayerDisplayObject::kAutoNamed);
}

// Both names are needed: a linkage name on the sprite definition and a given name on the instance.
// An instance with no sprite definition fails the cast and gives false.
bool IsNamedLibrarySprite(VQPlayerDisplayObject& instance) {
    auto* sprite = dynamic_cast<VQRenderSpriteDef*>(instance.GetDefinition());
    return sprite && !sprite->GetLinkageName().IsEmpty() && HasGivenName(instance);
}

// A null parent gives null, so the parent of a clip can be passed unchecked. The walk runs on
// after a match, and the test on found keeps the first child visited when a name occurs twice.
VQPlayerDisplayObject* FindChildNamed(VQRenderActionButton* parent, const VQString& name) {
    if (!parent) return nullptr;
    VQPlayerDisplayObject* found = nullptr;
    parent->GetChildren().ForEachByDepth([&](VQPlayerDisplayObject& child) {
        if (!found && !child.IsRemoved() && child.GetName() == name) found = &child;
    });
    return found;
}

bool IsEditableField(VQPlayerDisplayObject& child) {
    auto* field = dynamic_cast<VQRenderActionTextField*>(&child);
    if (!field) return false;
    // The read-only flag is taken from the field's definition, not from the live field.
    auto* definition = dynamic_cast<VQRenderTextFieldDef*>(field->GetDefinition());
    return definition && (definition->GetEditFlags() & VQRenderTextFieldDef::flagReadOnly) == 0;
}

// A media candidate's own children decide whether it is the slot's content: a candidate
// holding named library sprites is a group of slots, one holding unnamed sprites is
// nothing the author can fill.
int32_t ClassifyMediaCandidate(VQPlayerMovieClip& candidate) {
    int sprites = 0, named = 0;
    candidate.GetChildren().ForEachByDepth([&](VQPlayerDisplayObject& child) {
        if (child.IsRemoved() || !dynamic_cast<VQPlayerMovieClip*>(&child)) return;
        VQRenderActionObject marker;
        // Only the member's type counts: a marker set to false excludes the child just as true
        // does.
        if (child.GetMember(kActorMarkerName, marker) && marker.Dereference()->GetType() == kActionBoolean) return;
        ++sprites;
        if (IsNamedLibrarySprite(child)) ++named;
    });
    // Three counted clips with one named give kLookDeeper, three with none named give kNotSlot.
    // Text fields and shapes are not counted, so a candidate holding only those is still a media
    // slot.
    if (sprites == 0) return VQCAssetContentContainer::kMediaSlot;
    return named == 0 ? VQCAssetContentContainer::kNotSlot : VQCAssetContentContainer::kLookDeeper;
}

// Null for a null asset or one of another class, so the result of a child lookup can be passed
// straight in.
VQCAssetContentContainer* AsContainer(VQCAsset* asset) {
    return asset && asset->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetContentContainer))
               ? static_cast<VQCAssetContentContainer*>(asset)
               : nullptr;
}

void MakeContainer(VQCAsset* folder, const VQCAsset* element, const VQString& name, int32_t kind,
                   const VQCAssetContentContainer::SlotData& data) {
    auto* container = new VQCAssetContentContainer;
    container->SetRefCounted();
    container->AddRef();
    container->SetSourceId(element->GetSourceId());
    // Filled before AddChild, so the change from kKindNone is recorded and notified while the
    // container is still outside the folder.
    container->SetContainerData(name, kind, data);
    folder->AddChild(container, true);
    // Gives back the reference taken above; from here the folder keeps the container alive.
    container->Release();
}

// Walks the accumulated paths of one named leaf: "a", "a.b", "a.b.c".
template <typename Visit>
void ForEachAccumulatedPath(const std::vector<VQString>& segments, Visit&& visit) {
    VQString path;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i) path += u".";
        path += segments[i];
        // False ends the walk of this leaf only, so longer paths below a settled clip are not
        // visited for it.
        if (!visit(path)) return;
    }
}
}  // namespace

VQCAssetContentContainer::VQCAssetContentContainer() {
    m_type = VQAssetType::kContentContainer;
    // The same text SetKind picks for kKindNone, the initial kind.
    m_kindText = VQAssetString(VQAssetText::kContentContainer);
}

void VQCAssetContentContainer::SetKind(int32_t kind) {
    if (kind != m_kind) {
        // Must come before the assignment, because the undo record needs the old value.
        RecordIntChange(m_kind, kChangeKind);
        m_kind = kind;
        NotifyChange(kChangeKind, nullptr);
    }
    // Set even when the kind is unchanged. kKindNone and kKindNoData share the general text.
    const uint32_t text = kind == kKindText    ? VQAssetText::kTextContentContainer
                          : kind == kKindMedia ? VQAssetText::kMediaContentContainer
                                               : VQAssetText::kContentContainer;
    m_kindText = VQAssetString(text);
}

void VQCAssetContentContainer::SetContainerData(const VQString& name, int32_t kind, const SlotData& data) {
    SetName(name.c_str());
    // Callers pass a Slot value here. That works because the enums agree on the numbers in use:
    // text is 2 and media is 3 in both. Renumbering one alone would give containers the wrong
    // kind.
    SetKind(kind);
    // From here on the fields are plain assignments without an undo record of their own. The depth
    // and maximum point size in data have no field in the container.
    m_contentRect = data.contentRect;
    m_bounds = data.bounds;
    m_targetName = data.targetName;
    m_mediaName = data.mediaName;
    m_textFormat = data.textFormat;
}

int32_t VQCAssetContentContainer::ClassifyContainerClip(VQPlayerMovieClip* clip, SlotData& out) {
    // Callers pass the result of FindChildClip unchecked, so a path that leads to no clip counts
    // as no slot.
    if (!clip) return kNotSlot;
    VQRenderActionTextField* field = nullptr;
    VQPlayerMovieClip* candidate = nullptr;
    int candidates = 0;
    clip->GetChildren().ForEachByDepth([&](VQPlayerDisplayObject& child) {
        if (child.IsRemoved()) return;
        // The first editable field and the first named library sprite in depth order are kept.
        // Further fields are ignored, but further sprites are counted, because more than one
        // changes the result.
        if (IsEditableField(child)) {
            if (!field) field = static_cast<VQRenderActionTextField*>(&child);
        } else if (dynamic_cast<VQPlayerMovieClip*>(&child) && IsNamedLibrarySprite(child)) {
            if (!candidate) candidate = static_cast<VQPlayerMovieClip*>(&child);
            ++candidates;
        }
    });
    // A named sprite outranks a field. A field alone gives a text slot, a field beside one named
    // sprite is judged by the sprite, and a field beside two gives kLookDeeper.
    if (!candidate) {
        if (!field) return kNotSlot;
        out.depth = field->GetDepth();
        out.targetName = field->GetName();
        out.bounds = BoundsInParent(*field);
        field->ExportTextData(&out.textFormat, false);
        VQRenderActionObject size;
        // Stays -1 when the field has no such member or the member is not a number.
        out.maximumPointSize = field->GetMember(kMaximumPointSizeName, size) && size.Dereference()->IsNumber()
                                   ? size.Dereference()->GetInteger()
                                   : -1;
        return kTextSlot;
    }
    // One candidate with a positive character id is required; otherwise the slots are looked for
    // further down the path.
    if (candidates != 1 || candidate->GetCharacterId() <= 0) return kLookDeeper;
    const int32_t kind = ClassifyMediaCandidate(*candidate);
    // The candidate's own verdict is passed up as it is, and out is left untouched in that case.
    if (kind != kMediaSlot) return kind;
    // Classifying has a side effect: the option is set on the clip's sprite definition, not just
    // on this instance. Repeating the pass changes nothing more, since the bit is or-ed in.
    if (auto* own = dynamic_cast<VQRenderSpriteDef*>(clip->GetDefinition()))
        own->SetOptions(own->GetOptions() | VQRenderSpriteDef::kOptionPlayerFlag);
    out.depth = candidate->GetDepth();
    out.targetName = candidate->GetName();
    // The definition cannot be null here, because IsNamedLibrarySprite accepted the candidate only
    // with a sprite definition.
    out.mediaName = candidate->GetDefinition()->GetLinkageName();
    VQPlayerDisplayObject* marker = FindChildNamed(clip, kContentBoundsName);
    // The clip's own marker wins over one lying beside the clip. A marker beside it gives its
    // rectangle in the space of the clip's parent.
    if (!marker) marker = FindChildNamed(clip->GetParent(), kContentBoundsName);
    if (marker) {
        out.contentRect = BoundsInParent(*marker);
        out.bounds = BoundsInParent(*candidate);
    } else {
        // An unset rectangle records that no marker was found.
        out.contentRect = VQRect::Unset();
        out.bounds = BoundsInParent(*candidate);
    }
    return kMediaSlot;
}

void VQCAssetContentContainer::CreateContentContainers(VQCAsset* element, VQPlayerMovieClip* instance) {
    VQCAsset* folder = VQContentSlots::ContainersFolder(element);
    auto* actor = VQRenderActionMovieClipEx::From(instance);
    if (!folder || !actor) return;
    // Keeps a script value on the actor for the whole walk, since the paths and clips below are
    // reached through it.
    VQRenderActionObject hold(actor);
    for (const std::vector<VQString>& segments : VQContentSlots::NamedLeafPaths(actor)) {
        VQCAsset* level = folder;
        ForEachAccumulatedPath(segments, [&](const VQString& path) {
            if (VQCAsset* existing = AsContainer(level->FindChildByName(path))) {
                level = existing;
                return true;
            }
            SlotData data;
            const int32_t kind = ClassifyContainerClip(actor->FindChildClip(path), data);
            // Only kLookDeeper lengthens the path. If "frame" gives kLookDeeper and
            // "frame.caption" is a text slot, one container named "frame.caption" is made. A clip
            // that is no slot ends the leaf without a container.
            if (kind == kLookDeeper) return true;
            if (kind == kTextSlot || kind == kMediaSlot) MakeContainer(folder, element, path, kind, data);
            return false;
        });
    }
}

void VQCAssetContentContainer::UpdateContentContainers(VQPlayerMovieClip* instance, VQCAsset* element) {
    VQCAsset* folder = VQContentSlots::ContainersFolder(element);
    auto* actor = VQRenderActionMovieClipEx::From(instance);
    if (!folder || !actor) return;
    VQRenderActionObject hold(actor);
    // Stale containers first: a slot that is gone, no slot any more, or targets another
    // field or clip.
    std::vector<VQCAssetContentContainer*> stale;
    // Stale containers are only collected here and removed after the loop, because removing one
    // now would change the list being walked.
    for (VQUndoObject* child : *folder->GetChildren()) {
        VQCAssetContentContainer* container = AsContainer(static_cast<VQCAsset*>(child));
        if (!container) continue;
        SlotData data;
        const int32_t kind = ClassifyContainerClip(actor->FindChildClip(container->GetName()), data);
        // A slot that turned from text to media but kept its target name passes this test; the
        // second walk replaces its container.
        if ((kind != kTextSlot && kind != kMediaSlot) || data.targetName != container->GetTargetName())
            stale.push_back(container);
    }
    for (VQCAssetContentContainer* container : stale) folder->RemoveChild(container);

    for (const std::vector<VQString>& segments : VQContentSlots::NamedLeafPaths(actor)) {
        ForEachAccumulatedPath(segments, [&](const VQString& path) {
            SlotData data;
            const int32_t kind = ClassifyContainerClip(actor->FindChildClip(path), data);
            VQCAssetContentContainer* existing = AsContainer(folder->FindChildByName(path));
            // Leaves can share a prefix: with "frame.a" and "frame.b", both visit "frame". If the
            // first visit made a container there, the second finds it with the same kind and
            // merely refreshes it, so no duplicate arises. Refreshing also keeps the same object
            // and its children.
            if (existing && existing->GetKind() == kind) {
                existing->SetContainerData(path, kind, data);
                return false;
            }
            // A slot whose kind changed (text to media, say) gets its new container in
            // the same pass, so that no second update is needed.
            if (existing) folder->RemoveChild(existing);
            if (kind == kLookDeeper) return true;
            if (kind == kTextSlot || kind == kMediaSlot) MakeContainer(folder, element, path, kind, data);
            return false;
        });
    }
}

void VQCAssetContentContainer::CreateContainerActionData(bool layout, VQPlayerMovieClip* instance, int32_t actorId,
                                                         VQPresentationPointAction* action,
                                                         VQPresentation* presentation) {
    auto* actor = VQRenderActionMovieClipEx::From(instance);
    if (!actor || !action || !presentation) return;
    VQRenderActionObject hold(actor);
    for (const std::vector<VQString>& segments : VQContentSlots::NamedLeafPaths(actor)) {
        ForEachAccumulatedPath(segments, [&](const VQString& path) {
            SlotData data;
            const int32_t kind = ClassifyContainerClip(actor->FindChildClip(path), data);
            // Here kNotSlot goes one segment deeper as well as kLookDeeper.
            if (kind != kTextSlot && kind != kMediaSlot) return true;
            VQActionData* existing = nullptr;
            // With layout set the current layout is searched, otherwise the current point. Without
            // a current point nothing is found and a record is made.
            if (layout) {
                existing = presentation->FindActionDataInCurrentLayout(actorId, path.c_str());
            } else if (VQPresentationPoint* point = presentation->GetCurrentPoint()) {
                existing = point->FindActionData(actorId, path.c_str(), nullptr, nullptr);
            }
            // A record that is already there is left as it is, so content it holds is not
            // overwritten.
            if (existing) return false;
            VQActionData* record = nullptr;
            if (kind == kTextSlot) {
                auto* text = new VQActionTextFieldData;
                // The format, like the media name below, is copied only for a layout; otherwise
                // the record starts without it.
                if (layout) text->SetTextFormat(data.textFormat);
                text->SetFieldId(data.maximumPointSize);
                record = text;
            } else {
                auto* media = new VQActionGeneralData;
                if (layout) media->SetMedia(data.mediaName.c_str());
                record = media;
            }
            record->SetRefCounted();
            record->AddRef();
            // The content name is the slot's path, the name is the instance inside it: a field
            // "caption" in the clip "frame" gives "frame" and "caption".
            record->SetContentName(path.c_str());
            record->SetName(data.targetName.c_str());
            action->AddActionData(record);
            record->Release();
            return false;
        });
    }
}

// ---- virtual operations ----

void VQCAssetContentContainer::ApplyUndo(VQUndoData* entry) {
    if (entry && entry->GetPropertyId() == kChangeKind && entry->GetKind() == VQUndoKindInt) {
        // Going through SetKind records the value being replaced in its turn and brings the kind
        // text along. Entries of another property or value type go to the base class.
        SetKind(entry->GetInt());
        return;
    }
    VQCAsset::ApplyUndo(entry);
}

void VQCAssetContentContainer::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        // The version comes first, and the fields follow in the order in which the loading branch
        // reads them. A change to one branch needs the same change in the other.
        ar.WriteU32(kVersion);
        SerializeAsset(ar);
        // Written back just as it was read, so saving a loaded container preserves the word.
        ar.WriteU32(m_reserved);
        ar.WriteU32(uint32_t(m_kind));
        ar << m_contentRect;
        ar << m_mediaName;
        m_textFormat.Serialize(ar);
        ar << m_bounds;
        ar << m_targetName;
        return;
    }
    // Only the exact version is accepted. The exception leaves before a member has been changed.
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeAsset(ar);
    m_reserved = ar.ReadU32();
    // Assigned directly instead of through SetKind, so this step makes no undo record and sends no
    // notification.
    m_kind = int32_t(ar.ReadU32());
    ar >> m_contentRect;
    ar >> m_mediaName;
    m_textFormat.Serialize(ar);
    ar >> m_bounds;
    ar >> m_targetName;
}

VQActionData* VQCAssetContentContainer::NewActionData() const {
    VQActionData* record = nullptr;
    if (m_kind == kKindText) {
        auto* text = new VQActionTextFieldData;
        text->SetTextFormat(m_textFormat);
        record = text;
    } else if (m_kind == kKindMedia) {
        auto* media = new VQActionGeneralData;
        media->SetMedia(m_mediaName.c_str());
        record = media;
    } else {
        // Leaves before a reference is taken, so a caller that gets null has nothing to release.
        return nullptr;
    }
    record->SetRefCounted();
    record->AddRef();
    record->SetContentName(m_name.c_str());
    record->SetName(m_targetName.c_str());
    return record;
}

void VQCAssetContentContainer::AddActionData(VQActionDataList* list, const VQString& actionName) {
    // Children go first, so their records precede this container's own. They are called even when
    // list is null.
    for (VQUndoObject* child : *m_children) static_cast<VQCAsset*>(child)->AddActionData(list, actionName);
    if (!list) return;
    if (VQActionData* record = NewActionData()) {
        list->AddTail(record);
        record->Release();
    }
}

void VQCAssetContentContainer::UpdateActionData(VQActionDataList* list, VQPresentationPoint* point,
                                                bool onlyExisting) {
    for (VQUndoObject* child : *m_children) static_cast<VQCAsset*>(child)->UpdateActionData(list, point, onlyExisting);
    // kKindNoData leaves the list alone. kKindNone goes on and can still drop records that do not
    // fit, but NewActionData makes none for it.
    if (!list || m_kind == kKindNoData) return;
    VQActionData* record = nullptr;
    if (VQPosition at = list->FindByName(m_name.c_str())) {
        record = list->GetDataAt(at);
        // A record of this slot that names another target is made again below, in the
        // same pass.
        if (record->GetName() != m_targetName) {
            list->RemoveAt(at);
            // Removing the entry may free the record, so the pointer must not be used again.
            record = nullptr;
        }
    }
    if (!record) {
        // Without a record under the slot's name, one with the same target name is taken over,
        // ignoring case. The break means that only the first match is considered.
        for (VQPosition at = list->GetHeadPosition(); at;) {
            // GetNext moves at forward, so the position of the candidate is kept for RemoveAt.
            const VQPosition here = at;
            VQActionData* candidate = static_cast<VQActionData*>(list->GetNext(at));
            if (candidate->GetName().CompareNoCase(m_targetName.c_str()) != 0) continue;
            const bool general = candidate->IsKindOf(VQ_RUNTIME_CLASS(VQActionGeneralData));
            const bool text = candidate->IsKindOf(VQ_RUNTIME_CLASS(VQActionTextFieldData));
            // The record's class must fit the kind. For a media container, a text record of the
            // same target is removed and a general record is appended below, unless onlyExisting
            // is set.
            if ((general && m_kind != kKindMedia) || (text && m_kind != kKindText)) {
                list->RemoveAt(here);
            } else {
                candidate->SetContentName(m_name.c_str());
                record = candidate;
            }
            break;
        }
    }
    if (!record) {
        if (onlyExisting) return;
        record = NewActionData();
        if (!record) return;
        list->AddTail(record);
        record->Release();
    }
    // A record taken over may differ in case, so it gets the exact spelling; the test above
    // compares case-sensitively on the next update.
    record->SetName(m_targetName.c_str());
    auto* media = dynamic_cast<VQActionGeneralData*>(record);
    // Text records are finished here; the rest concerns media.
    if (!media) return;
    VQRenderDefinition* definition = GetThemeDictionary() ? GetThemeDictionary()->FindByName(media->GetMedia()) : nullptr;
    if (auto* sprite = dynamic_cast<VQRenderSpriteDef*>(definition)) {
        VQRect content;
        sprite->GetBounds(content);
        // Receives the sprite's own bounds and the slot's content rectangle, which is unset when
        // the slot had no marker.
        sprite->FitFirstPlacement(content, m_contentRect);
    } else {
        // Media that is not a sprite in the theme dictionary is cleared, also when there is no
        // dictionary. This applies to a record made just above too.
        media->SetMedia(u"");
    }
}
