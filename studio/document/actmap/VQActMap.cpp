/*
 * Runs an interactive map of a presentation's acts and scenes: panning, zooming, selection, drag
 * and drop, and commands that add or remove acts. Recalc builds a tree from the presentation, and
 * the hit tests turn a pointer position into node and scene indexes of that tree plus zone bits in
 * m_state, which the click, drop and command code reads. Those indexes hold only until the next
 * Recalc; the selection is found again through its layout pointer. Changes to the acts are made
 * inside an undo step and followed by AfterChange, which rebuilds previews and tree.
 */
#include "studio/document/actmap/VQActMap.h"

#include "foundation/undo/VQUndoManager.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/actmap/VQActMapHost.h"
#include "studio/document/actmap/VQActMapStrings.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/drag/VQDragPayloads.h"

using namespace VQActMapGeometry;

VQActMap::VQActMap(VQAppThemeDoc& doc, VQActMapHost& host) : m_doc(doc), m_host(host) {}

VQCPresentation* VQActMap::Presentation() const { return m_doc.GetPresentation(); }

// The preview size must be known before anything is rendered, so it is worked out first if still
// unset. Without a renderer the scene previews are skipped, but the layout previews are still
// rebuilt.
void VQActMap::RenderPreviews() {
    VQCPresentation* p = Presentation();
    if (!p) return;
    if (p->GetPreviewSize().x <= 0) p->UpdatePreviewSize();
    if (VQPresentationRenderer* renderer = m_doc.GetRenderer()) p->RenderPreviews(renderer, false, true);
    p->RebuildLayoutPreviews(false);
}

// Centres the map in the window when it is opened. Recalc has to run first, since it supplies both
// the bounds and the limits that SetPan clamps to. With a client width of 800 and bounds from 0 to
// 300, the horizontal pan asked for is 400 - 150 = 250. The sums are taken in 64 bits so that
// large coordinates cannot overflow.
void VQActMap::Enter(int32_t clientWidth, int32_t clientHeight) {
    RenderPreviews();
    Recalc(clientWidth, clientHeight);
    const VQRect bounds = m_tree.Bounds();
    if (!bounds.IsEmpty())
        SetPan(VQPoint(clientWidth / 2 - int32_t((int64_t(bounds.left) + bounds.right) / 2),
                       clientHeight / 2 - int32_t((int64_t(bounds.top) + bounds.bottom) / 2)));
}

// Rebuilds everything derived from the presentation, in order of dependence: layout positions,
// tree, pan limits, pan, selection. Call it after each change to the acts, the scale or the window
// size. With no presentation it still runs, so old nodes do not linger.
void VQActMap::Recalc(int32_t clientWidth, int32_t clientHeight) {
    m_clientWidth = clientWidth;
    m_clientHeight = clientHeight;
    if (VQCPresentation* p = Presentation()) {
        if (p->GetPreviewSize().x <= 0) p->UpdatePreviewSize();
        p->RebuildLayoutPreviews(true);
        VQPoint minCorner(INT32_MAX, INT32_MAX), maxCorner(INT32_MIN, INT32_MIN);
        // The corners are not read afterwards; the limits below come from the tree's bounds. The
        // call has to come before the tree is built from the presentation.
        p->ArrangeRootLayout(minCorner, maxCorner);
    }
    m_tree = VQActMapTree::FromPresentation(Presentation());
    m_limits = ComputePanLimits(clientWidth, clientHeight, m_tree.Bounds());
    m_pan = ClampPan(m_pan, m_limits);
    // The old index may now mean another act, so the selected act is looked up by its layout. If
    // it is no longer in the tree, the pointer is dropped as well, which keeps later commands from
    // using it.
    m_selectedNode = m_selectedLayout ? m_tree.FindLayout(m_selectedLayout) : -1;
    if (m_selectedNode < 0) m_selectedLayout = nullptr;
    m_hoverNode = m_hoverScene = -1;
    // The zones went with the places they were beside.
    m_state &= ~(kAfterZone | kBeforeZone | kAboveZone);
    m_dropNode = m_dropScene = -1;
}

// Returns whether the map really moved: a pan that the limits clamp back to the current position
// gives false.
bool VQActMap::SetPan(const VQPoint& pan) {
    const VQPoint clamped = ClampPan(pan, m_limits);
    if (clamped == m_pan) return false;
    m_pan = clamped;
    return true;
}

// Returns false if the scale stays as it was, including when a request past the end of the range
// is clamped back to the current scale. In that case nothing is recalculated.
bool VQActMap::SetScale(double scale) {
    VQCPresentation* p = Presentation();
    if (!p || !IsScaleChange(p->GetPreviewScale(), scale)) return false;
    const double from = p->GetPreviewScale();
    p->SetPreviewScale(ClampScale(scale));
    const double to = p->GetPreviewScale();
    if (to == from) return false;
    // The place the author looked at stays in the middle of the window, as far as the
    // new limits let it.
    const VQPoint pan = ZoomedPan(m_pan, m_clientWidth, m_clientHeight, from, to);
    // The new pan was computed above from the old one, because Recalc clamps m_pan to its new
    // limits. SetPan must follow Recalc, or it would clamp to the limits of the old scale.
    Recalc(m_clientWidth, m_clientHeight);
    SetPan(pan);
    return true;
}

// ---- hover and selection ----

void VQActMap::ClearHover() {
    // The above zone bit is left alone, since only DropHitTest sets it. The other two bits are
    // shared by hovering and dropping.
    m_hoverNode = m_hoverScene = -1;
    m_hoverOnLink = false;
    m_state &= ~(kAfterZone | kBeforeZone);
}

void VQActMap::ClearSelection() {
    m_selectedNode = -1;
    m_selectedOnLink = false;
    m_selectedLayout = nullptr;
}

// Leaves its result in m_hoverNode, m_hoverScene, m_hoverOnLink and the zone bits. For each node
// the zones are tried first, then the thumbnails, then the box, so the box counts only where
// nothing more exact was hit.
void VQActMap::HoverHitTest(const VQPoint& view) {
    ClearHover();
    const VQPoint p = ToMap(view);
    // Boxes, zones and thumbnails of different acts do not overlap: the first node that
    // answers wins, in the tree's order.
    for (size_t i = 0; i < m_tree.nodes.size(); ++i) {
        const VQActMapNode& node = m_tree.nodes[i];
        const int index = int(i);
        const bool inBox = Contains(node.box, p);
        if (index != m_tree.root && Contains(BeforeZone(node.box), p)) {
            m_hoverNode = index;
            // The before zone stands for the link that leads to the act. A press here therefore
            // selects the link, and SelectionFrame then frames linkRect instead of the box.
            m_hoverOnLink = true;
            m_state |= kBeforeZone;
            return;
        }
        // Only an act with no next act offers its after zone to the hover; DropHitTest tries it on
        // every act it considers.
        if (node.next < 0 && Contains(AfterZone(node.box), p)) {
            m_hoverNode = index;
            m_state |= kAfterZone;
            return;
        }
        for (size_t s = 0; s < node.scenes.size(); ++s) {
            if (Contains(m_tree.SceneRect(index, int(s)), p)) {
                m_hoverNode = index;
                m_hoverScene = int(s);
                return;
            }
        }
        if (inBox) {
            m_hoverNode = index;
            return;
        }
    }
}

// Gives the frame in window coordinates: the map rectangle grown by 4 on each side and moved by
// the pan. A box from x = 10 to 110 with a pan of 20 gives 26 to 134. Without a selection all four
// values are -1.
VQRect VQActMap::SelectionFrame() const {
    if (m_selectedNode < 0) return VQRect(-1, -1, -1, -1);
    const VQActMapNode& node = m_tree.nodes[size_t(m_selectedNode)];
    VQRect frame = m_selectedOnLink && !node.linkRect.IsEmpty() ? node.linkRect : node.box;
    frame.Inflate(4, 4);
    frame.Offset(m_pan);
    return frame;
}

// A menu needs a scene or a zone under the pointer; the bare box of an act is not enough.
bool VQActMap::WantsContextMenu() const {
    return m_hoverNode >= 0 && (m_hoverScene >= 0 || (m_state & (kAfterZone | kBeforeZone)) != 0);
}

// ---- pointer ----

void VQActMap::OnMouseMove(const VQPoint& point, bool buttonDown) {
    // A button that is held but was not pressed on this map also counts as plain hovering, so a
    // drag coming from elsewhere does not pan the map.
    if (!buttonDown || !m_buttonDown) {
        HoverHitTest(point);
        m_cursor = m_hoverNode >= 0 ? kCursorHover : kCursorArrow;
        return;
    }
    if (!m_dragging) {
        // Until the pointer has left the slop around the press, the gesture can still become a
        // click. The hover is not updated meanwhile, so below it still tells what was pressed.
        if (!IsBeyondClickSlop(m_press, point)) return;
        m_dragging = true;
        // A press on an act drags the act; anywhere else it pans the map.
        const bool loading = (m_doc.GetState() & VQAppThemeDoc::kLoadingDocument) != 0;
        if (m_selectedLayout && m_hoverNode >= 0 && !loading) {
            m_draggedLayout = m_selectedLayout;
            m_dragged = Dragged{nullptr, m_draggedLayout, false};
            m_state &= ~kOwnDragLeft;
            // Only a request: the drag begins when the caller collects it through TakeDragStart.
            m_dragStartPending = true;
            return;
        }
    }
    if (m_draggedLayout) return;
    // The pan is worked out from the press and the pan at that moment, not from the previous move.
    // Clamping at a limit thus adds up no error, and the map follows the pointer again when it
    // comes back.
    SetPan(DragPan(m_panAtPress, m_press, point, m_limits));
    m_cursor = kCursorPan;
}

// Selects at the press, because a drag needs to know its act before the button comes up. A press
// on empty ground keeps the selection, so panning does not lose it; OnButtonUp clears it if the
// press turns out to be a click.
void VQActMap::OnButtonDown(const VQPoint& point) {
    m_buttonDown = true;
    m_dragging = false;
    m_press = point;
    m_panAtPress = m_pan;
    HoverHitTest(point);
    if (m_hoverNode >= 0) {
        m_selectedNode = m_hoverNode;
        m_selectedOnLink = m_hoverOnLink;
        m_selectedLayout = m_tree.nodes[size_t(m_hoverNode)].layout;
    } else {
        m_cursor = kCursorPan;
    }
}

// Acts on a click only, and on what lies under the point of release.
void VQActMap::OnButtonUp(const VQPoint& point) {
    if (m_buttonDown && !m_dragging) {
        HoverHitTest(point);
        if (m_hoverNode >= 0 && m_hoverScene >= 0) GoToScene(m_hoverNode, m_hoverScene);
        else if (m_hoverNode < 0) ClearSelection();
    }
    m_buttonDown = false;
    // While an act is being dragged, the gesture stays open until EndOwnDrag closes it.
    if (!m_draggedLayout) m_dragging = false;
    m_cursor = kCursorArrow;
}

// Reports a pending drag once and clears the request, so one gesture cannot start two drags.
bool VQActMap::TakeDragStart() {
    const bool pending = m_dragStartPending;
    m_dragStartPending = false;
    return pending;
}

// Closes a drag of the map's own act; effect is what the drop target answered. kOwnDragLeft is set
// by OnDropLeave and cleared when the drag returns or drops here, so both conditions together mean
// that the act ended outside the map with no taker.
void VQActMap::EndOwnDrag(uint32_t effect) {
    const bool droppedNowhere = effect == kEffectNone && (m_state & kOwnDragLeft) != 0;
    m_dragging = false;
    m_buttonDown = false;
    m_draggedLayout = nullptr;
    m_dragged = Dragged{};
    ClearHover();
    // An act dragged out of the map and let go where nothing takes it is removed.
    if (droppedNowhere && m_selectedLayout) DeleteSelectedAct();
    m_state &= ~kOwnDragLeft;
}

void VQActMap::OnDeleteKey() {
    if (m_selectedLayout) DeleteSelectedAct();
}

// Both indexes must be valid in the current tree; they are used unchecked. The undo step is opened
// only after the pointers are checked, so a refused call opens none.
bool VQActMap::GoToScene(int node, int scene) {
    VQCPresentation* p = Presentation();
    const VQActMapNode& n = m_tree.nodes[size_t(node)];
    VQPresentationPoint* point = n.scenes[size_t(scene)].point;
    if (!p || !n.layout || !point) return false;
    VQUndoTransaction step(VQActMapString(VQActMapText::kChangeScene).c_str());
    p->SetCurrentPoint(n.layout, point);
    return true;
}

// ---- drops ----

void VQActMap::ClearDrop() {
    m_dropNode = m_dropScene = -1;
    m_state &= ~(kAfterZone | kBeforeZone | kAboveZone);
}

// Finds the drop place and leaves it in m_dropNode, m_dropScene and the zone bits. The zones
// differ from those of the hover: before applies only to an act without a parent, after to every
// act considered, and above only to acts nested in a scene.
void VQActMap::DropHitTest(const VQPoint& view) {
    ClearDrop();
    const VQPoint p = ToMap(view);
    const int draggedNode = m_dragged.ownLayout ? m_tree.FindLayout(m_dragged.ownLayout) : -1;
    for (size_t i = 0; i < m_tree.nodes.size(); ++i) {
        const int index = int(i);
        // An act is never dropped on itself or on what hangs from it.
        if (draggedNode >= 0 && m_tree.IsInSubtree(index, draggedNode)) continue;
        const VQActMapNode& node = m_tree.nodes[i];
        // A box hit is only noted here, because a zone or a scene of the same node may still
        // refine it. If none does, the search ends below with a node but neither scene nor zone,
        // which PerformDrop refuses once there is a root act.
        if (Contains(node.box, p)) m_dropNode = index;
        if (node.parent < 0 && Contains(BeforeZone(node.box), p)) {
            m_dropNode = index;
            m_state |= kBeforeZone;
            return;
        }
        if (Contains(AfterZone(node.box), p)) {
            m_dropNode = index;
            m_state |= kAfterZone;
            return;
        }
        if (node.nestedInScene && Contains(AboveZone(node.box), p)) {
            m_dropNode = index;
            m_state |= kAboveZone;
            return;
        }
        for (size_t s = 0; s < node.scenes.size(); ++s) {
            if (!Contains(m_tree.SceneRect(index, int(s)), p)) continue;
            // An act does not branch into one of its own scenes.
            const VQPresentationSection* draggedAct =
                m_dragged.act ? m_dragged.act : (m_dragged.ownLayout ? m_dragged.ownLayout->GetSection() : nullptr);
            // A theme asset may go on a scene of any act. For an act the sections are compared, so
            // another layout of the same section is refused as well.
            if (m_dragged.themeAsset || draggedAct != node.section) {
                m_dropNode = index;
                m_dropScene = int(s);
                return;
            }
        }
        if (m_dropNode == index) return;
    }
}

// Reads the payload into m_dragged and returns whether the map knows the format and could read the
// data. On false, m_dragged stays as it was.
bool VQActMap::OnDropEnter(std::string_view format, const void* data, size_t size) {
    if (format == VQDragPayloads::kSectionFormat) {
        VQPresentationSection* act = VQDragPayloads::ReadSection(data, size);
        if (!act) return false;
        OnDropEnter(Dragged{act, nullptr, false});
        return true;
    }
    if (format == VQDragPayloads::kLayoutFormat) {
        VQPresentationLayout* layout = VQDragPayloads::ReadLayout(data, size);
        // Only the act this map is dragging: no other window offers a layout.
        if (!layout || layout != m_draggedLayout) return false;
        OnDropEnter(Dragged{nullptr, layout, false});
        return true;
    }
    if (format == VQDragPayloads::kThemeAssetFormat) {
        if (!VQDragPayloads::ReadThemeAsset(data, size)) return false;
        OnDropEnter(Dragged{nullptr, nullptr, true});
        return true;
    }
    return false;
}

// Gives the caller ownership of the payload, or null when no act of the map is being dragged.
std::unique_ptr<VQDragTokenEntry> VQActMap::OfferDragPayload() const {
    return m_draggedLayout ? VQDragPayloads::OfferLayout(m_draggedLayout) : nullptr;
}

void VQActMap::OnDropEnter(const Dragged& dragged) {
    if (dragged.ownLayout && dragged.ownLayout == m_draggedLayout) m_state &= ~kOwnDragLeft;
    m_dragged = dragged;
    if (!dragged.ownLayout && m_draggedLayout) m_dragged.ownLayout = nullptr;
}

// The map's own act is remembered even after it leaves, as the drag may come back. The mark set
// here is what lets EndOwnDrag treat a drop without a taker as a removal.
void VQActMap::OnDropLeave() {
    ClearDrop();
    const bool ownDrag = m_draggedLayout != nullptr;
    m_dragged = Dragged{};
    if (ownDrag) {
        m_dragged.ownLayout = m_draggedLayout;
        m_state |= kOwnDragLeft;
    }
}

// Answers which effect a drop at this point would have. Acts from outside are linked, or copied
// with Ctrl. The map's own act is moved by default, linked with Shift and copied with Ctrl, and
// Ctrl wins if both keys are down.
uint32_t VQActMap::OnDropOver(uint32_t keyState, const VQPoint& point, bool themeLoading) {
    if (themeLoading) return kEffectNone;
    const bool ctrl = (keyState & kKeyControl) != 0;
    const bool shift = (keyState & kKeyShift) != 0;
    DropHitTest(point);
    if (m_dragged.act) {
        // Scene 0 is the act's own entry and takes no branch, so over it the answer is none.
        if (m_dropScene >= 0) return m_dropScene == 0 ? kEffectNone : (ctrl ? kEffectCopy : kEffectLink);
        if (m_dropNode >= 0 && (m_state & (kAfterZone | kAboveZone | kBeforeZone)))
            return ctrl ? kEffectCopy : kEffectLink;
        // With no root act there is nothing to aim at, so the whole map accepts the act.
        if (!Presentation() || !Presentation()->GetRootLayout()) return kEffectCopy;
        return kEffectNone;
    }
    if (m_dragged.ownLayout && m_dragged.ownLayout == m_draggedLayout) {
        const uint32_t effect = ctrl ? kEffectCopy : (shift ? kEffectLink : kEffectMove);
        if (m_dropNode >= 0 && (m_state & (kAboveZone | kAfterZone))) return effect;
        if (m_dropScene > 0) return effect;
        return kEffectNone;  // the before zone does not take the map's own acts
    }
    if (m_dragged.themeAsset) {
        // Hovering over a scene is enough here: the current scene changes and the map is left
        // before anything is dropped. Scene 0 and places without a scene are refused.
        if (m_dropScene <= 0) return kEffectNone;
        // The asset goes on that scene's stage: the map hands the drag over.
        GoToScene(m_dropNode, m_dropScene);
        m_host.LeaveActMap();
        return kEffectCopy;
    }
    return kEffectNone;
}

// Tests the point again, so the result does not depend on the last OnDropOver.
bool VQActMap::OnDropData(uint32_t effect, const VQPoint& point) {
    DropHitTest(point);
    // The act ended on the map, so even a refused drop must not be taken by EndOwnDrag as one let
    // go outside.
    m_state &= ~kOwnDragLeft;
    const bool changed = PerformDrop(effect);
    // The drop place can be cleared only now, since PerformDrop reads it, and it must go before
    // AfterChange replaces the tree its indexes belong to.
    ClearDrop();
    if (!m_draggedLayout) m_dragged = Dragged{};
    if (changed) AfterChange(false);
    return changed;
}

namespace {

VQString ActName(const VQPresentationSection* section) { return section ? section->GetName() : VQString(); }

}  // namespace

// Carries out the drop that DropHitTest and m_dragged describe, and returns whether the
// presentation changed. The caller refreshes the map afterwards.
bool VQActMap::PerformDrop(uint32_t effect) {
    VQCPresentation* p = Presentation();
    if (!p) return false;
    VQPresentationSection* act = m_dragged.act;
    VQPresentationLayout* own =
        (m_dragged.ownLayout && m_dragged.ownLayout == m_draggedLayout) ? m_draggedLayout : nullptr;
    if (!act && !own) return false;

    VQPresentationPoint* scene = nullptr;
    VQPresentationLayout* target = m_dropNode >= 0 ? m_tree.nodes[size_t(m_dropNode)].layout : nullptr;
    if (m_dropScene >= 0) {
        scene = m_tree.nodes[size_t(m_dropNode)].scenes[size_t(m_dropScene)].point;
        // No branch can be taken from a scene that plays on by itself.
        if (scene && scene->GetAutoPlayDelay() == 0) {
            if (m_host.IsNoticeShown(VQActMapText::kNoticeBitAutoPlayBranch))
                m_host.ShowOneTimeNotice(VQActMapText::kNoticeAutoPlayBranch, VQActMapText::kNoticeBitAutoPlayBranch,
                                         VQActMapString(VQActMapText::kNoticeAutoPlayBranch),
                                         VQActMapString(VQActMapText::kErrorCaption));
            else m_host.Beep();
            return false;
        }
    }

    // The first act of an empty presentation.
    if (!p->GetRootLayout()) {
        if (!act) return false;
        VQUndoTransaction step(VQActMapStringWith(VQActMapText::kAddAct, ActName(act)).c_str());
        VQPresentationLayout* first = p->CreateLayout(act, true);
        if (!first) return false;
        // The first act is the root of the map and of the playback chain: only listed,
        // it was shown nowhere and could not be played.
        p->SetRootLayout(first);
        p->RebuildPlaybackChain(nullptr, nullptr, false);
        return true;
    }
    if (!target) return false;
    const bool onScene = scene != nullptr;
    const bool after = (m_state & kAfterZone) != 0;
    const bool inPlace = (m_state & (kAboveZone | kBeforeZone)) != 0;
    // A hit on the bare box names an act but no place beside it, so it is refused.
    if (!onScene && !after && !inPlace) return false;
    // The after zone hangs the act below the target; the above and before zones put it in the
    // target's place.
    const bool asChild = after;

    VQPresentationLayout* made = nullptr;
    // Shared by the four copy and clone cases, which differ only in the undo text and the insert
    // call. The insert, the chain rebuild and the closing of actors fall within one undo step.
    auto copyOrClone = [&](uint32_t textId, auto insert) {
        VQUndoTransaction step(VQActMapStringWith(textId, ActName(act ? act : own->GetSection())).c_str());
        p->SetRunFlags(p->GetRunFlags() | VQPresentation::kRunNoChainRebuild);
        made = insert();
        // The flag holds back chain rebuilds during the insert, so that one explicit rebuild can
        // follow. It is cleared before the null check, or a failed insert would leave rebuilding
        // switched off.
        p->SetRunFlags(p->GetRunFlags() & ~VQPresentation::kRunNoChainRebuild);
        if (!made) return false;
        p->RebuildPlaybackChain(nullptr, nullptr, true);
        p->CloseActorsAtLayoutStart(made, true);
        made->ClearPreviews();
        return true;
    };

    if (act) {
        if (effect == kEffectLink)
            return copyOrClone(VQActMapText::kCloneAct,
                               [&] { return target->InsertLayoutForSection(act, scene, asChild); });
        if (effect == kEffectCopy)
            return copyOrClone(VQActMapText::kCopyAct,
                               [&] { return target->InsertLayoutFromSection(act, scene, asChild); });
        return false;  // an act of the act windows is never moved
    }
    if (effect == kEffectLink)
        return copyOrClone(VQActMapText::kCloneOwnAct, [&] { return target->InsertClonedLayout(own, scene, asChild); });
    if (effect == kEffectCopy)
        return copyOrClone(VQActMapText::kCopyOwnAct,
                           [&] { return target->InsertDuplicatedLayout(own, scene, asChild); });
    if (effect != kEffectMove) return false;
    bool moved = false;
    {
        VQUndoTransaction step(VQActMapStringWith(VQActMapText::kMoveAct, ActName(own->GetSection())).c_str());
        if (onScene) {
            // The act has to leave its old parent before the scene's context takes it. The other
            // two moves hand it to the target while still attached.
            own->DetachFromParent(true);
            moved = target->AddLayoutToContext(scene, own);
        } else if (after) {
            moved = target->SetChildLayout(own);
        } else {
            moved = target->InsertLayoutBefore(own);
        }
        own->ClearPreviews();
        if (moved && !onScene) p->RebuildPlaybackChain(nullptr, nullptr, false);
    }
    return moved;
}

// Refreshes the map after an edit, with the last known window size. Playback data comes first,
// then previews, then the tree. Afterwards node indexes and references into the old tree are no
// longer valid.
void VQActMap::AfterChange(bool rebuildChain) {
    VQCPresentation* p = Presentation();
    if (!p) return;
    if (rebuildChain) p->RebuildPlaybackChain(nullptr, nullptr, false);
    p->RefreshPlaybackStates(false);
    RenderPreviews();
    Recalc(m_clientWidth, m_clientHeight);
}

// ---- commands ----

bool VQActMap::CanRun(int command) const {
    // Both commands need the pointer over an act, even removal, which then works on the selected
    // act and not on the hovered one.
    if (m_hoverNode < 0) return false;
    const VQActMapNode& node = m_tree.nodes[size_t(m_hoverNode)];
    switch (command) {
    case kInsertNewAct:
        if (m_hoverScene == 0) return false;  // the act's own first entry
        return m_hoverScene > 0 || (m_state & kAfterZone) || ((m_state & kBeforeZone) && node.parent >= 0);
    case kRemoveSelectedAct:
        // The root act is never removed.
        return m_selectedNode >= 0 && m_tree.nodes[size_t(m_selectedNode)].parent >= 0;
    default: return false;
    }
}

bool VQActMap::Run(int command) {
    if (!CanRun(command)) return false;
    // CanRun lets only two commands through, so anything other than kInsertNewAct is the removal
    // here.
    return command == kInsertNewAct ? InsertNewAct() : RemoveSelectedAct();
}

bool VQActMap::InsertNewAct() {
    VQCPresentation* p = Presentation();
    if (!p || m_hoverNode < 0) return false;
    // This reference points into m_tree and is good only until AfterChange rebuilds the tree, so
    // it must not be used after that call.
    const VQActMapNode& node = m_tree.nodes[size_t(m_hoverNode)];
    VQPresentationLayout* made = nullptr;
    // With a scene hovered, the new act branches off from that scene. Otherwise it is appended to
    // the act that the hovered zone points to.
    if (m_hoverScene > 0) {
        VQPresentationPoint* scene = node.scenes[size_t(m_hoverScene)].point;
        VQUndoTransaction step(VQActMapStringWith(VQActMapText::kAddAct, VQActMapText::kNewSectionName).c_str());
        VQPresentationSection* section = p->AddNewSection();
        made = section ? node.layout->AddNewLayoutToContext(scene, section) : nullptr;
        if (made) p->CloseActorsAtLayoutStart(made, true);
    } else {
        // The after zone appends to the hovered act; the before zone of an act with a
        // parent appends to the parent.
        VQPresentationLayout* onto = nullptr;
        if (m_state & kAfterZone) onto = node.layout;
        else if ((m_state & kBeforeZone) && node.parent >= 0) onto = m_tree.nodes[size_t(node.parent)].layout;
        // Checked before the undo step opens, so a hover with no usable zone adds nothing to the
        // undo history.
        if (!onto) return false;
        VQUndoTransaction step(
            VQActMapStringWith(VQActMapText::kAddNextAct, VQActMapText::kNewActName, ActName(onto->GetSection()))
                .c_str());
        VQPresentationSection* section = p->AddNewSection();
        made = section ? onto->AppendChildForSection(section) : nullptr;
        if (made) p->CloseActorsAtLayoutStart(made, true);
    }
    if (!made) return false;
    AfterChange(true);
    return true;
}

// Takes the act out through its parent layout, whereas DeleteSelectedAct removes it through the
// presentation. An act without a parent is refused, which protects the root.
bool VQActMap::RemoveSelectedAct() {
    // The selected act, whatever the pointer is over when the command runs.
    VQCPresentation* p = Presentation();
    if (!p || m_selectedNode < 0) return false;
    VQPresentationLayout* layout = m_selectedLayout;
    VQPresentationLayout* parent = layout ? layout->GetParentLayout() : nullptr;
    if (!parent) return false;
    {
        VQUndoTransaction step(VQActMapStringWith(VQActMapText::kDeleteAct, ActName(layout->GetSection())).c_str());
        // Asked before the removal, because afterwards the layout is no longer part of the path.
        // The current point moves to the parent only if it was in this branch.
        const bool onPath = p->IsLayoutInCurrentPath(layout);
        // The extra reference keeps the layout alive through the removal, even if the parent held
        // the last one.
        layout->AddRef();
        parent->RemoveLayout(layout, true);
        if (onPath) p->SetCurrentPoint(parent, parent);
        layout->Release();
    }
    // Must come before AfterChange: Recalc would otherwise search the new tree for a layout that
    // may already be gone.
    ClearSelection();
    ClearHover();
    AfterChange(true);
    return true;
}

// Serves the Delete key and an act dragged off the map. Returns false without changes when nothing
// is selected or the act has no parent.
bool VQActMap::DeleteSelectedAct() {
    VQCPresentation* p = Presentation();
    VQPresentationLayout* layout = m_selectedLayout;
    VQPresentationLayout* parent = layout ? layout->GetParentLayout() : nullptr;
    if (!p || !parent) return false;
    {
        VQUndoTransaction step(VQActMapStringWith(VQActMapText::kDeleteAct, ActName(layout->GetSection())).c_str());
        // The acts that follow it and hang below it go with it: a current scene in any of
        // them moves to the act before within the step, so that its undo brings it back.
        if (p->IsLayoutInCurrentPath(layout)) p->SetCurrentPoint(parent, parent);
        layout->AddRef();
        p->RemoveLayout(layout);
        layout->Release();
    }
    ClearSelection();
    ClearHover();
    AfterChange(true);
    return true;
}
