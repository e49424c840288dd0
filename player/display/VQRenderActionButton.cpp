#include "player/display/VQRenderActionButton.h"

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRectMath.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/video/VQRenderActionVideoStream.h"
#include "script/exec/VQActionCalls.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"
#include "swf/button/VQRenderButtonDef.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/timeline/VQRenderRemoveObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/text/VQRenderTextFieldDef.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {
// A timeline that places itself (directly or further down) stops growing here.
constexpr int kMaxNesting = 64;

int NestingOf(const VQPlayerDisplayObject* instance) {
    int depth = 0;
    for (const VQPlayerDisplayObject* o = instance; o; o = o->GetParent()) ++depth;
    return depth;
}

// Whether the instance or one that encloses it shows the definition.
bool EnclosingShows(const VQPlayerDisplayObject* instance, const VQRenderDefinition* definition) {
    for (const VQPlayerDisplayObject* o = instance; o; o = o->GetParent())
        if (o->GetDefinition() == definition) return true;
    return false;
}

bool IsRebuildingChain(const VQPlayerDisplayObject* instance) {
    for (const VQPlayerDisplayObject* o = instance; o; o = o->GetParent())
        if (o->HasFlag(VQPlayerDisplayObject::kRebuilding)) return true;
    return false;
}
}  // namespace

VQRenderActionButton::VQRenderActionButton(VQActionValueType type, VQRenderer* player)
    : VQPlayerDisplayObject(type, player), m_children(std::make_unique<VQRenderDisplayList>(player)) {
    m_children->SetNonEmptyFlag(&m_hasChildren);
}

namespace {
// Index kPropertyCount + 1 is a clip's tabChildren (VQPlayerMovieClip::kTabChildren).
constexpr int kTabChildrenValue = VQRenderActionButton::kPropertyCount + 1;

// What each stored value reads as before any write: enabled, tabEnabled and
// useHandCursor are true, and a clip's tabChildren; and once the instance is cleared.
const VQRenderActionObject& DefaultStoredValue(int which, bool cleared) {
    static const VQRenderActionObject kUndefined;
    static const VQRenderActionObject kTrue(true);
    switch (which) {
    case VQRenderActionButton::kEnabled:
    case VQRenderActionButton::kTabEnabled:
    case VQRenderActionButton::kUseHandCursor: return cleared ? kUndefined : kTrue;
    case kTabChildrenValue: return kTrue;
    default: return kUndefined;
    }
}
}  // namespace

const VQRenderActionObject& VQRenderActionButton::GetStoredValue(int which) const {
    return m_storedValues ? m_storedValues[size_t(which)] : DefaultStoredValue(which, m_storedValuesCleared);
}

VQRenderActionObject& VQRenderActionButton::StoredValue(int which) {
    if (!m_storedValues) {
        m_storedValues = std::make_unique<VQRenderActionObject[]>(size_t(kStoredValueCount));
        for (int i = 0; i < kStoredValueCount; ++i)
            m_storedValues[size_t(i)] = DefaultStoredValue(i, m_storedValuesCleared);
    }
    return m_storedValues[size_t(which)];
}

VQRenderActionButton* VQRenderActionButton::Create(VQRenderer* player, VQRenderActionButton* parent,
                                                   const VQRenderPlaceObject& placement,
                                                   VQRenderDictionary* dictionary) {
    auto* button = VQGetActionHeap().Adopt(new VQRenderActionButton(kActionButton, player), player);
    button->InitFromPlacement(parent, placement, dictionary);
    return button;
}

VQRenderActionButton::~VQRenderActionButton() { VQRenderActionButton::Clear(); }

void VQRenderActionButton::Clear() {
    if (m_previousChildren) m_previousChildren->RemoveAll();
    if (m_children) m_children->RemoveAll();
    if (m_storedValues)
        for (int i = 0; i < kStoredValueCount; ++i)
            if (i != kTabChildrenValue) m_storedValues[size_t(i)].SetUndefined();
    m_storedValuesCleared = true;
    VQPlayerDisplayObject::Clear();
}

void VQRenderActionButton::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQPlayerDisplayObject::VisitReferences(visitor);
    if (m_children) m_children->VisitReferences(visitor);
    if (m_previousChildren) m_previousChildren->VisitReferences(visitor);
    if (m_storedValues)
        for (int i = 0; i < kStoredValueCount; ++i) m_storedValues[size_t(i)].VisitReferences(visitor);
}

// ---- placement ----

VQRenderDisplayServices* VQRenderActionButton::CreateChild(VQRenderPlaceObject& placement, bool keepDepth,
                                                           bool absoluteDepth) {
    return PlaceChild(placement, keepDepth, absoluteDepth);
}

VQPlayerDisplayObject* VQRenderActionButton::MakeChild(VQRenderDefinition* definition,
                                                       const VQRenderPlaceObject& placement,
                                                       const VQRect* textFieldRect) {
    if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(definition)) {
        // The symbol's class is defined before its first instance exists.
        sprite->RunInitAction(GetMovieRoot());
        VQPlayerMovieClip* clip = m_player->CreateMovieClip(this, placement, m_dictionary);
        if (clip) clip->m_displayFlags |= kLoadPending;
        return clip;
    }
    if (VQDynamicCast<VQRenderButtonDef>(definition)) return Create(m_player, this, placement, m_dictionary);
    if (VQDynamicCast<VQRenderVideoStreamDef>(definition))
        return VQRenderActionVideoStream::Create(m_player, this, placement, m_dictionary);
    if (VQDynamicCast<VQRenderTextFieldDef>(definition))
        return VQRenderActionTextField::Create(m_player, this, placement, m_dictionary, nullptr);
    if (definition) return VQPlayerDisplayObject::Create(m_player, this, placement, m_dictionary);
    if (textFieldRect) return VQRenderActionTextField::Create(m_player, this, placement, m_dictionary, textFieldRect);
    VQPlayerMovieClip* clip = m_player->CreateMovieClip(this, placement, m_dictionary);
    if (clip) clip->m_displayFlags |= kLoadPending;
    return clip;
}

VQPlayerDisplayObject* VQRenderActionButton::PlaceChild(const VQRenderPlaceObject& placement, bool allowLowDepth,
                                                        bool absoluteDepth, const VQRect* textFieldRect,
                                                        VQRenderActionObject* initObject) {
    if (!m_player || IsRemoved()) return nullptr;
    int32_t depth = placement.GetDepth();
    if (!absoluteDepth) {
        // Tag depth 0 is a depth like the others (movies made by some tools place there,
        // and the standard player shows them); below it there is none.
        if (!allowLowDepth && depth < 0) return nullptr;
        depth -= kDepthOffset;
    }
    VQRenderDefinition* definition = nullptr;
    const bool hasCharacter = placement.HasFlag(VQRenderPlaceObject::flagHasCharacter);
    if (hasCharacter && placement.GetCharacterId() >= -3) definition = FindCharacterById(placement.GetCharacterId());

    VQRenderDisplayList::Entry* entry = m_children->FindDepth(depth);
    VQPlayerDisplayObject* existing = entry ? entry->instance : nullptr;
    if (existing) {
        // What script placed is not displaced by the timeline.
        if (!absoluteDepth && existing->HasFlag(kScriptControlled)) return existing;
        const bool move = placement.HasFlag(VQRenderPlaceObject::flagMove);
        if (!hasCharacter || existing->GetDictionary() != m_dictionary ||
            (definition && existing->GetDefinition() == definition) || move) {
            VQRenderActionObject hold(existing);
            existing->ApplyPlaceObject(placement, move && hasCharacter ? definition : nullptr);
            return existing;
        }
        existing->Remove(false, true);
    }
    if (NestingOf(this) >= kMaxNesting || !m_player->MayCreateInstance()) return nullptr;
    // A timeline (or button) never places what it or an enclosing one shows: no authoring
    // tool makes such a file, and each level would place the next without end (a sprite
    // placed twice in itself doubles at every level until the instance cap). Scripts may:
    // attachMovie of a clip's own symbol inside it makes trees, bounded by the caps above.
    if (!absoluteDepth && definition && EnclosingShows(this, definition)) return nullptr;

    VQRenderPlaceObject stored;
    stored.Assign(placement);
    stored.SetDepth(depth);
    stored.SetClipDepth(placement.GetClipDepth() - kDepthOffset);
    VQPlayerDisplayObject* child = MakeChild(definition, stored, textFieldRect);
    if (!child) return nullptr;
    VQRenderActionObject hold(child);
    child->SetDefinition(definition);
    if (child->IsClipLayerPlacement()) child->m_displayFlags |= kClipLayer;
    m_children->Insert(child);
    if (child->GetOwnerList() != m_children.get()) return nullptr;

    if (placement.GetInstanceName().IsEmpty()) {
        child->m_displayFlags |= kAutoNamed;
        NameInstance(child);
    } else {
        child->SetName(placement.GetInstanceName());
    }
    if (child->GetType() == kActionButton)
        static_cast<VQRenderActionButton*>(child)->ShowUpState(VQDynamicCast<VQRenderButtonDef>(definition));

    auto* clip = dynamic_cast<VQPlayerMovieClip*>(child);
    auto* sprite = clip ? VQDynamicCast<VQRenderSpriteDef>(definition) : nullptr;
    // The clips this one's first frame places join this placement's construction batch.
    VQRenderer::ConstructionBatch batch(sprite ? m_player : nullptr);
    if (sprite) {
        clip->AdoptRegisteredClass();
        if (absoluteDepth) child->m_displayFlags |= kScriptControlled;
        // The initialize actions run at once, with the clip as target, before the clips
        // of its first frame are made.
        if (const VQRenderDoAction* initialize = child->GetClipAction(9))
            const_cast<VQRenderDoAction*>(initialize)->Execute(child, 0, 0);
        if (child->GetOwnerList() != m_children.get()) return child;
        // During a backward rebuild the constructor waits for the merge (EndFrameUpdate).
        const bool rebuilding = IsRebuildingChain(this);
        if (rebuilding) clip->m_clipFlags |= VQPlayerMovieClip::kConstructPending;
        m_player->DeferConstruction(clip, !rebuilding);
    }

    child->UpdateAll();
    if (clip) clip->Step(true, sprite ? initObject : nullptr);
    // An init object's members are set once the first frame shows, so that a size set
    // through it (_width, _height) scales what the clip shows; its constructor, at the
    // end of the batch, sees them.
    if (sprite && initObject && child->GetOwnerList() == m_children.get())
        child->MergeMembersFrom(*initObject->Dereference(), false);
    MarkBoundsStale();
    child->UpdateAll();
    child->Invalidate(false);
    return child;
}

int VQRenderActionButton::RemoveRecordInstance(VQRenderRemoveObject& tag, int flags) {
    VQRenderDisplayList::Entry* entry = m_children->FindDepth(tag.GetDepth() - kDepthOffset);
    if (!entry) return 0;
    VQPlayerDisplayObject* child = entry->instance;
    const bool skipping = flags != 0;
    if (child->HasFlag(kScriptControlled) && skipping) return 0;
    // A clip with unload handlers stays reachable for the rest of the tick: the frame's
    // scripts still see it.
    child->RemoveKeepingForUnload(skipping);
    MarkBoundsStale();
    return 1;
}

void VQRenderActionButton::NameInstance(VQPlayerDisplayObject* instance) {
    instance->m_displayFlags |= kAutoNamed;
    // What scripts cannot reach (shapes, static texts, bitmaps) takes no number, as in the
    // standard player, whose numbers count the clips, buttons and fields only.
    if (instance->GetType() == kActionDisplayObject) return;
    instance->SetName(VQString::Formatted(u"instance%u", m_player ? m_player->TakeInstanceNumber() : 1u));
}

VQPlayerDisplayObject* VQRenderActionButton::FindChildByName(const VQString& name) const {
    for (VQRenderDisplayList::Entry* e = m_children->GetHead(); e; e = e->next)
        if (e->instance->GetName() == name) return e->instance;
    return nullptr;
}

VQRenderActionObject VQRenderActionButton::FindHandler(int, const char16_t* name) {
    return name ? FindHandler(VQRenderActionObject(name)) : VQRenderActionObject();
}

VQRenderActionObject VQRenderActionButton::FindHandler(const VQRenderActionObject& name) {
    VQRenderActionObject found;
    if (!GetMember(name, found) || found.Dereference()->GetType() != kActionFunction) return VQRenderActionObject();
    return found;
}

// ---- the backward rebuild ----

void VQRenderActionButton::BeginFrameUpdate() {
    if (m_previousChildren) return;
    // The flag follows the list that is the children now.
    m_previousChildren = std::move(m_children);
    m_previousChildren->SetNonEmptyFlag(nullptr);
    m_children = std::make_unique<VQRenderDisplayList>(m_player);
    m_children->SetNonEmptyFlag(&m_hasChildren);
}

bool VQRenderActionButton::EndFrameUpdate() {
    if (!m_previousChildren) return false;
    std::unique_ptr<VQRenderDisplayList> previous = std::move(m_previousChildren);
    bool changed = false;
    previous->ForEachByDepth([&](VQPlayerDisplayObject& old) {
        VQRenderActionObject hold(&old);
        const int32_t depth = old.GetDepth();
        if (depth >= 0) {
            // Placed by script: moved over unchanged.
            previous->Unlink(static_cast<VQRenderDisplayList::Entry*>(old.m_ownerEntry));
            m_children->Insert(&old);
            return;
        }
        VQRenderDisplayList::Entry* entry = m_children->FindDepth(depth);
        VQPlayerDisplayObject* fresh = entry ? entry->instance : nullptr;
        const bool sameCharacter =
            fresh && (fresh->GetCharacterId() == old.GetCharacterId() || old.GetCharacterId() == -1);
        if (fresh && sameCharacter && fresh->GetClipDepth() == old.GetClipDepth() &&
            fresh->GetPlacement().GetRatio() == old.GetPlacement().GetRatio()) {
            VQRenderActionObject holdFresh(fresh);
            const VQRenderPlaceObject placement(fresh->GetPlacement());
            bool replaced = false;
            if (placement.HasFlag(VQRenderPlaceObject::flagHasFilters) ||
                old.m_placement.HasFlag(VQRenderPlaceObject::flagHasFilters)) {
                old.m_placement.CopyFilters(placement);
                old.ComputeFilterMargin();
                replaced = true;
            }
            fresh->Remove(false, false);
            previous->Unlink(static_cast<VQRenderDisplayList::Entry*>(old.m_ownerEntry));
            m_children->Insert(&old);
            // A survivor keeps its name, an automatic one too.
            old.SetName(old.GetName());
            if (!old.HasFlag(kScriptControlled)) {
                VQRenderColorTransform transform = placement.GetColorTransform();
                transform.UpdateIdentityFlag();
                if (placement.GetMatrix() != old.GetMatrix() || replaced) {
                    old.Invalidate(false);
                    old.SetPlacementMatrix(placement.GetMatrix());
                    old.m_colorTransform = transform;
                    old.m_placement.SetColorTransform(transform);
                    old.m_placement.SetRatio(placement.GetRatio());
                    old.UpdateAll();
                    old.UpdateCachedProperties();
                    old.Invalidate(false);
                    changed = true;
                } else if (!VQRenderColorTransformEqual(transform, old.m_colorTransform)) {
                    old.m_colorTransform = transform;
                    old.m_placement.SetColorTransform(transform);
                    old.m_placement.SetRatio(placement.GetRatio());
                    old.UpdateCachedProperties();
                    old.Invalidate(false);
                    changed = true;
                }
            }
            return;
        }
        // What the jump leaves out goes as a RemoveObject would take it.
        old.RemoveKeepingForUnload(false);
        changed = true;
    });
    previous->RemoveAll();
    MarkBoundsStale();
    // Clips made by the replay get their registered class's constructor now, whether
    // they replaced an old instance or took a depth that was empty before the jump.
    m_children->ForEachByDepth([&](VQPlayerDisplayObject& child) {
        if (auto* clip = dynamic_cast<VQPlayerMovieClip*>(&child);
            clip && (clip->m_clipFlags & VQPlayerMovieClip::kConstructPending)) {
            clip->m_clipFlags &= ~VQPlayerMovieClip::kConstructPending;
            clip->RunRegisteredConstructor();
            changed = true;
        }
    });
    return changed;
}

// ---- the button's up state ----

void VQRenderActionButton::ShowUpState(VQRenderButtonDef* button) {
    if (!button) return;
    m_displayState = VQRenderButtonRecord::stateUp;
    for (const VQRenderButtonRecord& record : button->GetRecords()) {
        if (!(record.flags & VQRenderButtonRecord::stateUp)) continue;
        VQRenderPlaceObject placement(record.placement);
        placement.SetPlaceFlags(placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasCharacter);
        PlaceChild(placement, true, false);
    }
}

// ---- display object overrides ----

bool VQRenderActionButton::ChildListHoldsAny() const { return m_children && m_children->GetHead(); }

void VQRenderActionButton::OnEnterFrame() {
    if (HasChildren()) m_children->ForEachNewestFirst([](VQPlayerDisplayObject& child) { child.OnEnterFrame(); });
}

VQRect VQRenderActionButton::ChildrenBounds(VQRect VQPlayerDisplayObject::*field) {
    // The own content and every child from the lowest timeline depth up, each brought up
    // to date.
    VQRect bounds = GetOwnBounds(field == &VQPlayerDisplayObject::m_parentEdgeBounds);
    if (!HasChildren()) return bounds;
    for (VQRenderDisplayList::Entry* e = m_children->GetHead(); e; e = e->next) {
        e->instance->EnsureBounds();
        if (e->instance->GetDepth() >= -kDepthOffset) bounds.UnionWith(e->instance->*field);
    }
    return bounds;
}

VQRect VQRenderActionButton::GetBounds() { return ChildrenBounds(&VQPlayerDisplayObject::m_parentBounds); }
VQRect VQRenderActionButton::GetEdgeBounds() { return ChildrenBounds(&VQPlayerDisplayObject::m_parentEdgeBounds); }

void VQRenderActionButton::Remove(bool keepQueued, bool fireUnload) {
    VQRenderActionObject hold(this);
    m_children->RemoveAllWith(keepQueued, fireUnload);
    VQPlayerDisplayObject::Remove(keepQueued, fireUnload);
}

void VQRenderActionButton::Detach() {
    if (m_previousChildren) m_previousChildren->RemoveAll();
    m_children->RemoveAll();
    VQPlayerDisplayObject::Detach();
}

void VQRenderActionButton::UpdateGlobalMatrix() {
    VQPlayerDisplayObject::UpdateGlobalMatrix();
    if (!HasChildren()) return;
    for (VQRenderDisplayList::Entry* e = m_children->GetHead(); e; e = e->next) e->instance->UpdateGlobalMatrix();
}

void VQRenderActionButton::ComputeDrawBounds(VQPlayerDisplayObject* origin) {
    // The children's draw bounds, without the layers (they draw nothing of their own).
    VQRect local = GetOwnBounds(false);
    for (VQRenderDisplayList::Entry* e = HasChildren() ? m_children->GetHead() : nullptr; e; e = e->next)
        if (!e->instance->HasFlag(kClipLayer) && e->instance->GetDepth() >= -kDepthOffset)
            local.UnionWith(e->instance->m_parentDrawBounds);
    if (local.IsEmpty()) local = m_localBounds;
    if (m_mask) m_mask->EnsureBounds();
    if (m_mask && !VQRectIsDegenerate(m_mask->m_globalRect) && !local.IsEmpty()) {
        VQRect cut;
        cut.SetIntersection(VQMapRect(m_inverseGlobalMatrix, m_mask->m_globalRect), local);
        local = cut;
    }
    m_localDrawBounds = local;
    m_parentDrawBounds = VQMapRect(m_matrix, local);
    if (this != origin) m_invalidBounds = VQMapRect(m_globalMatrix, local);
    MarkAncestorsStale();
}

void VQRenderActionButton::UpdateInvalidBounds() {
    VQPlayerDisplayObject::UpdateInvalidBounds();
    if (!HasChildren()) return;
    for (VQRenderDisplayList::Entry* e = m_children->GetHead(); e; e = e->next) e->instance->UpdateInvalidBounds();
}

void VQRenderActionButton::OnTransformChanged(bool propagate) {
    VQPlayerDisplayObject::OnTransformChanged(propagate);
    if (!propagate || !HasChildren()) return;
    for (VQRenderDisplayList::Entry* e = m_children->GetHead(); e; e = e->next) e->instance->OnTransformChanged(true);
}

void VQRenderActionButton::RenderCaches() {
    if (!m_visible) return;
    // The deepest pictures first: a picture shows the pictures inside it.
    if (HasChildren())
        for (VQRenderDisplayList::Entry* e = m_children->GetHead(); e; e = e->next) e->instance->RenderCaches();
    VQPlayerDisplayObject::RenderCaches();
}
