/*
 * Keeps the stage's selection and turns pointer and key input into edits of the presentation. The
 * selection is a clip path plus a reference-counted action; the path is resolved to a live clip on
 * each use, while mode flags say which gesture is running. A press selects an actor and can start
 * a handle drag, moves change only the live clip, and the release writes the result to the model
 * in one undo transaction and refreshes the stage. While a show plays, pointer and key events go
 * to the renderer instead.
 */
#include "studio/document/stage/VQStageEditor.h"

#include <cmath>
#include <cstdlib>

#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionTransformData.h"
#include "render/raster/VQRasterizer.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/stage/VQStageStrings.h"
#include "studio/document/stage/VQStageTextInput.h"

using namespace VQStageTransform;

VQStageEditor::VQStageEditor(VQAppThemeDoc& document, VQStageHost& host) : m_document(document), m_host(host) {
    m_document.AttachPendingEdits(this);
}

// The open changes are closed first, while the editor's state is still whole. Dropping the action
// last releases its reference and calls the host, so the host has to outlive the editor.
VQStageEditor::~VQStageEditor() {
    m_document.DetachPendingEdits(this);
    // No slider drag outlives the stage with its transaction open.
    CloseOpacityChange();
    CloseSoundChange();
    SetSelectedAction(nullptr);
}

VQCPresentation* VQStageEditor::GetPresentation() const { return m_document.GetPresentation(); }

VQPresentationRenderer* VQStageEditor::GetRenderer() const { return m_document.GetRenderer(); }

// Either flag is enough to count as playing, and without a presentation the answer is false.
bool VQStageEditor::IsPresentationPlaying() const {
    const VQCPresentation* p = GetPresentation();
    return p && (p->GetRunFlags() & (VQPresentation::kRunShowRunning | VQPresentation::kRunPlaying)) != 0;
}

bool VQStageEditor::HasPendingEdit() const { return m_textInput && m_textInput->HasPendingEdit(); }

bool VQStageEditor::IsEditingMode() const { return m_document.IsStageEditing(); }

// Reading the flag also clears it, so one request is reported to one caller only.
bool VQStageEditor::TakeRedraw() {
    const bool redraw = m_redraw;
    m_redraw = false;
    return redraw;
}

VQStageOverlay VQStageEditor::GetOverlay() {
    VQStageOverlay overlay;
    if (IsPresentationPlaying() || HasState(kActMapMode) || !GetSelectedActor()) return overlay;
    // Outside editing the handles are worked out afresh for each overlay. During editing they are
    // left alone, because m_localHandles and m_rotationCentre are the fixed base a drag measures
    // from; TransformDragStep moves only the view points.
    if (!HasState(kTransformEditing)) UpdateSelectionHandles();
    overlay.points = m_viewHandles;
    overlay.handles = HasState(kTransformEditing);
    overlay.style = !overlay.handles                           ? VQStageOverlay::kSelected
                    : HasState(kInitialPlacementEditing)      ? VQStageOverlay::kInitialPlacement
                                                              : VQStageOverlay::kEditing;
    return overlay;
}

// ---- the selection ----

VQPlayerDisplayObject* VQStageEditor::GetSelectedActor() const {
    // Looked up again on each call because only the path is stored. Once the clip is gone the
    // result is null even though m_selectedPath is still set, so callers must test it each time.
    VQPresentationRenderer* renderer = GetRenderer();
    if (!renderer || m_selectedPath.IsEmpty()) return nullptr;
    VQPlayerDisplayObject* last = nullptr;
    VQRenderActionMovieClipEx* clip = renderer->FindClipByPath(m_selectedPath, &last);
    if (clip) return clip;
    // A path that ends on a text field or a shape names that object itself.
    if (last) {
        // The last object reached may be only part of the way along the path, so it counts only
        // when its own path equals the stored one in full.
        VQString path;
        last->GetPath(path);
        if (path == m_selectedPath) return last;
    }
    return nullptr;
}

int32_t VQStageEditor::GetSelectedActorId() const {
    VQPlayerDisplayObject* selected = GetSelectedActor();
    // Gives the id of the outermost actor around the selection, so a nested clip reports its
    // top-level actor. The result is -1 when nothing is selected or no actor encloses it.
    if (!selected) return -1;
    return InstanceIdOf(ActorOf(selected, true));
}

VQPlayerDisplayObject* VQStageEditor::ActorOf(VQPlayerDisplayObject* object, bool outermost) {
    if (!object) return nullptr;
    // An enclosing VQActor wins over a VQSoundActor, even when the sound actor is the closer of
    // the two.
    if (VQPlayerDisplayObject* actor = object->FindAncestorWithMember(VQString(u"VQActor"), true, outermost))
        return actor;
    return object->FindAncestorWithMember(VQString(u"VQSoundActor"), true, outermost);
}

int32_t VQStageEditor::InstanceIdOf(VQPlayerDisplayObject* clip) {
    VQRenderActionMovieClipEx* ex = clip ? VQRenderActionMovieClipEx::From(clip) : nullptr;
    return ex ? ex->GetUniqueInstanceId() : -1;
}

bool VQStageEditor::IsActorLocked(VQPlayerDisplayObject* object) const {
    const VQCPresentation* p = GetPresentation();
    if (!p || !object) return false;
    // Only the outermost VQActor is asked. An object with no such ancestor, such as one inside a
    // sound actor alone, gets id -1 and counts as unlocked.
    const int32_t id = InstanceIdOf(object->FindAncestorWithMember(VQString(u"VQActor"), true, true));
    return id != -1 && p->TestActorFlags(id, 2);
}

VQPlayerDisplayObject* VQStageEditor::FindActorAt(VQPoint point, bool outermost) const {
    VQPresentationRenderer* renderer = GetRenderer();
    if (!renderer) return nullptr;
    VQPlayerDisplayObject* hits[VQRasterizer::kMaxHitOwners];
    if (renderer->HitTestAt(point.x, point.y, hits) <= 0) return nullptr;
    // A locked actor in the first hit ends the search; the objects behind it are not tried.
    if (IsActorLocked(hits[0])) return nullptr;
    return ActorOf(hits[0], outermost);
}

void VQStageEditor::SetSelectedAction(VQPresentationPointAction* action) {
    if (action == m_selectedAction) return;
    // The new action is referenced before the old one is released, and the member is updated
    // before the host is told, so a host that asks back during the call already sees the new
    // action.
    if (action) action->AddRef();
    if (m_selectedAction) m_selectedAction->Release();
    m_selectedAction = action;
    m_host.SelectTimelineAction(action);
}

// The category is hidden first because HideSelectedActionCategory needs m_selectedAction, which
// the last line drops. Despite the name, m_selectedPath stays as it is, so the actor remains
// selected until a caller changes the path.
void VQStageEditor::ClearSelection() {
    HideSelectedActionCategory();
    EndTransformEditing();
    CloseSoundChange();
    if (HasState(kSoundActionSelected))
        for (int32_t category : {kCategorySoundTools, kCategorySoundVolumeTools, kCategorySoundBalanceTools})
            m_host.ShowContextCategory(category, false);
    SetState(kSoundActionSelected, false);
    SetSelectedAction(nullptr);
}

void VQStageEditor::SelectDisplayObject(VQPlayerDisplayObject* object, bool selectAction, bool dropAction,
                                        bool outermost) {
    // Selects a clip and, with selectAction, an action that belongs to it. dropAction matters only
    // when object is null and nothing resolves as selected: it then decides whether a leftover
    // action is cleared too.
    VQPlayerDisplayObject* old = GetSelectedActor();
    VQPlayerDisplayObject* actor = ActorOf(object, outermost);
    // A null object enters this block even when the old selection is null as well, because the
    // stored path may name a clip that no longer exists and its tools would otherwise stay up.
    if (object != old || !object) {
        if (object != old) ClearSelection();
        else if (m_selectedAction && dropAction) ClearSelection();
        // The tools of the actor selected before go with it (also when it is gone).
        HideActorCategory();
        if (object) object->GetPath(m_selectedPath);
        else m_selectedPath.Empty();
        // ClearSelection may not have run above, for instance when the old clip is gone and no
        // action was selected, so editing is ended here as well.
        if (!object) EndTransformEditing();
        m_host.HighlightTimelineActor(actor ? InstanceIdOf(actor) : -1);
        Invalidate();
    }
    ShowActorCategory(object);
    if (!selectAction) return;
    VQCPresentation* p = GetPresentation();
    const int32_t id = InstanceIdOf(actor);
    if (!p || !actor || id == -1) {
        ClearSelection();
        return;
    }
    VQPresentationPointAction* candidate = nullptr;
    // An action already selected for this actor is kept, so clicking the actor again does not jump
    // back to its add action. Next comes the add action, then the actor's first action.
    if (m_selectedAction && m_selectedAction->GetActorId() == id) candidate = m_selectedAction;
    if (!candidate) candidate = AddActionOfActor(id);
    if (!candidate) candidate = p->FindActorFirstAction(id, true);
    if (!candidate) {
        ClearSelection();
        return;
    }
    if (candidate != m_selectedAction) {
        // Clearing first takes down the old action's categories and ends transform editing before
        // the new action's controls go up. When the candidate is already selected, none of this is
        // repeated.
        ClearSelection();
        SetSelectedAction(candidate);
        ShowSoundControls();
        ShowSelectedActionCategory();
    }
}

void VQStageEditor::DeselectActor(int32_t actorId) {
    // GetSelectedActorId also returns -1 when nothing is selected, so without this test -1 would
    // match an empty selection.
    if (actorId == -1) return;
    // A match on the action alone is enough, since the actor of the selected action may have no
    // clip on the stage at the moment.
    if (GetSelectedActorId() != actorId && !(m_selectedAction && m_selectedAction->GetActorId() == actorId)) return;
    SelectDisplayObject(nullptr, false, true, true);
}

void VQStageEditor::SelectActorById(int32_t actorId) {
    VQPresentationRenderer* renderer = GetRenderer();
    // With no renderer or no clip for the id, null is passed on and the current selection is
    // dropped.
    SelectDisplayObject(renderer ? renderer->FindActorClip(actorId) : nullptr, true, true, true);
}

void VQStageEditor::SelectSequenceAction(VQPresentationPointAction* action, bool selectActor, bool force) {
    // With force, an action that is already selected has its actor path and controls set up again,
    // without being cleared first.
    if (!force && action == m_selectedAction) return;
    if (action != m_selectedAction) ClearSelection();
    SetSelectedAction(action);
    if (!action) return;
    VQPresentationRenderer* renderer = GetRenderer();
    // If the actor has no clip, or selectActor is false, the stored path is left alone, so the
    // selected clip and the selected action can belong to different actors.
    if (VQPlayerDisplayObject* clip = renderer ? renderer->FindActorClip(action->GetActorId()) : nullptr;
        clip && selectActor) {
        clip->GetPath(m_selectedPath);
        Invalidate();
    }
    ShowSoundControls();
    ShowSelectedActionCategory();
}

VQPresentationPointAction* VQStageEditor::AddActionOfActor(int32_t actorId) const {
    const VQCPresentation* p = GetPresentation();
    if (!p || actorId == -1) return nullptr;
    // Looks for the action that put the actor on the stage. The sound variant is tried second, and
    // null means neither was found.
    if (VQPresentationPointAction* add = p->FindActorAction(actorId, u"VQAddActor", true)) return add;
    return p->FindActorAction(actorId, u"VQAddSound", true);
}

VQString VQStageEditor::ActorName(int32_t actorId) const {
    const VQCPresentation* p = GetPresentation();
    VQPresentationPointAction* first = p ? p->FindActorFirstAction(actorId, true) : nullptr;
    // The second lookup passes false to widen the search when the first finds nothing. An action
    // without an asset ends up with the fallback name.
    if (!first && p) first = p->FindActorFirstAction(actorId, false);
    if (auto* studio = dynamic_cast<VQCPresentationPointAction*>(first)) {
        if (studio->GetAsset()) return studio->GetAssetName();
    }
    return VQString(VQStageText::kNoAssetName);
}

void VQStageEditor::UpdateSelectionHandles() {
    VQPlayerDisplayObject* selected = GetSelectedActor();
    VQPresentationRenderer* renderer = GetRenderer();
    if (!selected || !renderer) return;
    // The bounds have to be current before the rectangles below are read from them.
    selected->EnsureBounds();
    const VQRect stage = selected->GetGlobalRect();
    const VQPoint a = renderer->StageToView(VQPoint(stage.left, stage.top));
    const VQPoint b = renderer->StageToView(VQPoint(stage.right, stage.bottom));
    // The centre is kept in view coordinates because ApplyRotateStep compares it with pointer
    // positions, which are in view coordinates too.
    m_rotationCentre = {double((a.x + b.x) / 2), double((a.y + b.y) / 2)};
    const VQRect local = selected->GetLocalBounds();
    // These handles stay in the object's own units; MapHandlePoints derives the view positions
    // from them after each change of the clip.
    m_localHandles = HandlePointsOf(local.left, local.top, local.right, local.bottom);
    MapHandlePoints();
}

void VQStageEditor::MapHandlePoints() {
    VQPlayerDisplayObject* selected = GetSelectedActor();
    VQPresentationRenderer* renderer = GetRenderer();
    if (!selected || !renderer) return;
    for (size_t i = 0; i < m_localHandles.size(); ++i) {
        const VQPoint local(int32_t(m_localHandles[i].x), int32_t(m_localHandles[i].y));
        // Each point goes from local to stage to view on its own, so the handles of a rotated clip
        // follow its turned outline instead of an upright box.
        const VQPoint view = renderer->StageToView(selected->LocalToGlobal(local));
        m_viewHandles[i] = {double(view.x), double(view.y)};
    }
}

int VQStageEditor::HitTestHandles(VQPoint point) const {
    // The handles are tested before the body, so a handle that overlaps the actor is the one that
    // gets the press.
    if (const int code = HitTestHandlePoints(m_viewHandles, point.x, point.y)) return code;
    VQPlayerDisplayObject* selected = GetSelectedActor();
    VQPresentationRenderer* renderer = GetRenderer();
    if (!selected || !renderer) return kHandleNone;
    const VQPoint local = selected->GlobalToLocal(renderer->ViewToStage(point));
    const VQRect bounds = selected->GetLocalBounds();
    // The point is in the clip's local units, so this holds for rotated clips as well. The right
    // and bottom edges are outside: with bounds 0 to 100, x = 99 hits and x = 100 does not.
    if (local.x >= bounds.left && local.x < bounds.right && local.y >= bounds.top && local.y < bounds.bottom)
        return kHandleInside;
    return kHandleNone;
}

// ---- the edited transform ----

VQStageEditor::ClipTransform VQStageEditor::TransformOf(VQPlayerDisplayObject* object) {
    const VQRenderMatrix& m = object->GetMatrix();
    ClipTransform t;
    t.x = object->GetX();
    t.y = object->GetY();
    // In the matrix 65536 stands for 1.0, and a scale is the length of its column in percent. With
    // a = 0 and b = 131072, xscale is 200 and the rotation below is 90 degrees.
    t.xscale = std::hypot(double(m.a), double(m.b)) / 65536.0 * 100.0;
    t.yscale = std::hypot(double(m.c), double(m.d)) / 65536.0 * 100.0;
    // A negative determinant means the clip is mirrored, and the sign is put on yscale alone. A
    // horizontal flip, a = -65536 and d = 65536, therefore reads as xscale 100, yscale -100 and
    // rotation 180, which describes the same matrix.
    if (double(m.a) * m.d - double(m.b) * m.c < 0) t.yscale = -t.yscale;
    t.rotation = std::atan2(double(m.b), double(m.a)) * 180.0 / M_PI;
    return t;
}

void VQStageEditor::ApplyTransform(VQPlayerDisplayObject* object, const ClipTransform& t) {
    // The two arrays are paired by position, so 10 goes with the rotation and 0 and 1 with x and
    // y. Reordering one without the other would write values to the wrong properties.
    static const int kNumbers[] = {2, 3, 10, 0, 1};
    const double values[] = {t.xscale, t.yscale, t.rotation, t.x, t.y};
    object->SetTransformProperties(kNumbers, values, 5);
}

bool VQStageEditor::BeginTransformEditing() {
    const int32_t id = GetSelectedActorId();
    VQPlayerDisplayObject* selected = GetSelectedActor();
    // Only a top-level actor clip has a transform of its own.
    if (!selected || id == -1 || !VQRenderActionMovieClipEx::From(selected) || ActorOf(selected, true) != selected) {
        EndTransformEditing();
        return false;
    }
    // An existing transform to edit takes precedence; otherwise the actor's add action is edited
    // as its initial placement. With neither there is nothing to store a result in, and editing is
    // refused.
    if (GetEditedTransform()) {
        SetState(kInitialPlacementEditing, false);
    } else if (AddActionOfActor(id)) {
        SetState(kInitialPlacementEditing, true);
    } else {
        EndTransformEditing();
        return false;
    }
    SetState(kTransformEditing, true);
    // Needed once here, since GetOverlay stops refreshing the handles as soon as kTransformEditing
    // is set.
    UpdateSelectionHandles();
    // A transform action's tools; an actor's placement has its opacity tools, in the
    // category of its add action when the theme made one, else in their own. The
    // controls take their values once their category shows.
    if (!HasState(kInitialPlacementEditing)) m_host.ShowContextCategory(kCategoryTransformTools, true);
    ShowInitialTransformTools(HasState(kInitialPlacementEditing) && !HasState(kActionCategoryShown));
    ShowTransformControls();
    Invalidate();
    return true;
}

void VQStageEditor::ShowInitialTransformTools(bool show) {
    // The host is called only on a change, so callers may repeat the same request freely.
    if (show == HasState(kInitialToolsShown)) return;
    SetState(kInitialToolsShown, show);
    m_host.ShowContextCategory(kCategoryInitialTransformTools, show);
}

void VQStageEditor::EndTransformEditing() {
    // These two run before the test below, so an open opacity change and the initial tools are
    // closed even when no transform editing is on.
    CloseOpacityChange();
    ShowInitialTransformTools(false);
    if (!HasState(kTransformEditing)) return;
    // Must come before the flags are cleared, because kInitialPlacementEditing tells whether the
    // transform category was put up at all.
    if (!HasState(kInitialPlacementEditing)) m_host.ShowContextCategory(kCategoryTransformTools, false);
    SetState(kTransformEditing | kInitialPlacementEditing | kTransformChangeMask | kHandleDragStarted, false);
    m_handleCode = 0;
    Invalidate();
}

bool VQStageEditor::BeginTransformDrag(VQPoint point) {
    m_dragMoved = false;
    if (!HasState(kTransformEditing)) return false;
    VQPlayerDisplayObject* selected = GetSelectedActor();
    if (!selected) return false;
    const int code = HitTestHandles(point);
    // A press off the clip ends editing and drops the selection. OnLButtonDown then goes on to
    // treat it as an ordinary press.
    if (code == kHandleNone) {
        EndTransformEditing();
        SelectDisplayObject(nullptr, false, true, true);
        return false;
    }
    // A second press during a drag keeps the first start transform and press point.
    if (m_handleCode != 0) return true;
    CloseOpacityChange();
    // Each step of the drag is computed from this snapshot and not from the clip's latest state,
    // so rounding does not add up and moving the pointer back restores the start.
    m_startTransform = TransformOf(selected);
    m_handleCode = code;
    m_handlePressPoint = point;
    SetState(kHandleDragStarted, true);
    SetState(code == kHandleInside     ? kBodyDrag
             : IsResizeHandle(code)   ? kResizeDrag
             : IsRotateZone(code)     ? kRotateDrag
                                      : kEdgeZoneDrag,
             true);
    Capture(true);
    return true;
}

void VQStageEditor::TransformDragStep(uint32_t keyFlags, VQPoint point) {
    if (!HasState(kHandleDragMask)) {
        // Hovering: the cursor of the handle under the pointer.
        m_cursor = HasState(kHandleDragStarted) ? kCursorArrow : CursorOfHandle(HitTestHandles(point));
        return;
    }
    VQPlayerDisplayObject* selected = GetSelectedActor();
    if (!m_dragMoved) {
        // Nothing changes until one axis reaches the threshold. After that m_dragMoved stays set,
        // so returning to the press point still counts as a drag.
        if (!selected || (std::abs(point.x - m_handlePressPoint.x) < kHandleDragThreshold &&
                          std::abs(point.y - m_handlePressPoint.y) < kHandleDragThreshold))
            return;
        m_dragMoved = true;
    }
    if (!selected) return;
    // The live clip follows the pointer; the model takes the result once, at the end.
    VQUndoRecordingSuspender quiet;
    // A body drag takes the resize path too, with kHandleInside as its handle code.
    if (m_handleCode == kHandleInside || IsResizeHandle(m_handleCode)) ApplyResizeStep(m_handleCode, keyFlags, point);
    else if (IsRotateZone(m_handleCode)) ApplyRotateStep(keyFlags, point);
    MapHandlePoints();
    Invalidate();
}

namespace {

// The start transform's matrix without its translation: local units to parent units.
struct LinearPart {
    // Columns (a, b) and (c, d) are the images of the local x and y axes. With xscale 200 and
    // rotation 90, a is about 0 and b is 2, so Apply turns (1, 0) into about (0, 2).
    double a, b, c, d;
    LinearPart(double xscale, double yscale, double rotation) {
        const double r = rotation * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
        a = xscale / 100.0 * cs;
        b = xscale / 100.0 * sn;
        c = -yscale / 100.0 * sn;
        d = yscale / 100.0 * cs;
    }
    VQStagePoint Apply(double x, double y) const { return {a * x + c * y, b * x + d * y}; }
    // False for a singular matrix (a scale of 0).
    bool Invert(double x, double y, VQStagePoint& out) const {
        const double det = a * d - b * c;
        // Written as a negated comparison so that a NaN determinant is rejected too; out is then
        // left untouched.
        if (!(std::fabs(det) > 1e-12)) return false;
        out = {(d * x - c * y) / det, (-b * x + a * y) / det};
        return true;
    }
};

}  // namespace

// Turns the pointer's travel into a scale and position. The travel is taken back through the start
// matrix into local units, Resize derives factors and an origin shift from it, and the shift is
// mapped forward into parent units.
void VQStageEditor::ApplyResizeStep(int handle, uint32_t keyFlags, VQPoint point) {
    VQPlayerDisplayObject* selected = GetSelectedActor();
    VQPresentationRenderer* renderer = GetRenderer();
    VQRenderActionButton* parent = selected ? selected->GetParent() : nullptr;
    if (!selected || !renderer || !parent) return;
    const ClipTransform& start = m_startTransform;
    const LinearPart m(start.xscale, start.yscale, start.rotation);
    // The pointer's movement in the object's own units at the start of the drag.
    const VQPoint now = parent->GlobalToLocal(renderer->ViewToStage(point));
    // The press point is converted anew at each step, the same way as the current point, so their
    // difference is a pure movement in the parent's units.
    const VQPoint press = parent->GlobalToLocal(renderer->ViewToStage(m_handlePressPoint));
    VQStagePoint delta;
    if (!m.Invert(double(now.x - press.x), double(now.y - press.y), delta)) return;
    // Handles 0 and 4 supply the box's two x and two y limits, taken as they were when
    // UpdateSelectionHandles last ran.
    const ResizeResult r = Resize(handle, m_localHandles[0].x, m_localHandles[4].y, m_localHandles[4].x,
                                  m_localHandles[0].y, std::trunc(delta.x), std::trunc(delta.y),
                                  (keyFlags & kKeyControl) != 0, (keyFlags & kKeyShift) != 0);
    if (!r.applies) return;
    ClipTransform next = start;
    next.xscale = start.xscale * r.factorX;
    next.yscale = start.yscale * r.factorY;
    const VQStagePoint origin = m.Apply(std::trunc(r.originX), std::trunc(r.originY));
    // The matrix works in twentieths of the units of x and y, so an origin shift of 100 moves x by
    // 5.
    next.x = start.x + origin.x / 20.0;
    next.y = start.y + origin.y / 20.0;
    ApplyTransform(selected, next);
}

void VQStageEditor::ApplyRotateStep(uint32_t keyFlags, VQPoint point) {
    double delta = 0;
    // No angle can be taken from this pointer position, so the clip keeps the rotation of the last
    // step.
    if (!DragRotation({double(m_handlePressPoint.x), double(m_handlePressPoint.y)}, {double(point.x), double(point.y)},
                      m_rotationCentre, delta))
        return;
    double rotation = m_startTransform.rotation + delta;
    // The total angle is snapped, not the change, so a clip that starts at an odd angle still
    // lands on a multiple. Shift selects the step when both keys are down.
    if (keyFlags & (kKeyShift | kKeyControl)) rotation = SnapRotation(rotation, RotationStep(keyFlags & kKeyShift));
    RotateSelectedActor(rotation);
}

// Reads the start position, scale and rotation from m_startTransform, so that snapshot has to be
// taken before the call. A rotation that is not finite is ignored.
void VQStageEditor::RotateSelectedActor(double degrees) {
    VQPlayerDisplayObject* selected = GetSelectedActor();
    if (!selected || !std::isfinite(degrees)) return;
    const ClipTransform& start = m_startTransform;
    const VQRect local = selected->GetLocalBounds();
    // The middle of the box is scaled but not yet rotated: local bounds of 0 to 200 at xscale 50
    // give a centre x of 50. The clip turns about its own origin, so x and y have to be shifted
    // along with the angle.
    const VQStagePoint centre{(local.left + local.right) / 2.0 * start.xscale / 100.0,
                              (local.top + local.bottom) / 2.0 * start.yscale / 100.0};
    const VQStagePoint shift = RotationOriginShift(centre, start.rotation, degrees);
    ClipTransform next = start;
    next.rotation = degrees;
    next.x = start.x + shift.x / 20.0;
    next.y = start.y + shift.y / 20.0;
    ApplyTransform(selected, next);
}

void VQStageEditor::FinishTransformDrag() {
    // Read before the flags are cleared. A press and release without a real drag stops at the
    // return below and leaves no undo step.
    const bool moved = HasState(kHandleDragMask) && m_dragMoved;
    m_handleCode = 0;
    m_dragMoved = false;
    SetState(kHandleDragStarted | kHandleDragMask | kPointerPressed, false);
    Capture(false);
    if (!moved) return;
    VQCPresentation* p = GetPresentation();
    VQPlayerDisplayObject* selected = GetSelectedActor();
    const int32_t id = GetSelectedActorId();
    VQPresentationPointAction* action = AddActionOfActor(id);
    // An initial placement is stored as a whole matrix in the add action, while a transform action
    // gets separate values. Each transaction lives only in its own branch, so it is closed before
    // the stage is refreshed.
    if (p && selected && action && HasState(kInitialPlacementEditing)) {
        const VQRenderMatrix placement = selected->GetMatrix();
        VQUndoTransaction step(VQStageStringWith(VQStageText::kTransformActor, ActorName(id)).c_str());
        action->SetPlacement(placement);
    } else if (VQActionTransformData* data = selected ? GetEditedTransform() : nullptr) {
        const ClipTransform t = TransformOf(selected);
        VQUndoTransaction step(VQStageString(VQStageText::kChangeActorTransform).c_str());
        // The data holds factors and the clip percentages, so 150 is stored as 1.5.
        data->SetScaleX(t.xscale / 100.0);
        data->SetScaleY(t.yscale / 100.0);
        data->SetRotation(t.rotation);
        data->SetX(t.x);
        data->SetY(t.y);
    }
    RefreshStage(false);
    UpdateSelectionHandles();
    Invalidate();
}

// ---- pointer and keys ----

void VQStageEditor::OnMouseMove(uint32_t keyFlags, VQPoint point) {
    VQPresentationRenderer* renderer = GetRenderer();
    if (!renderer || HasState(kActMapMode)) return;
    // Text editing gets the event first and can consume it, but not while a show is playing.
    if (m_textInput && !IsPresentationPlaying() && m_textInput->OnMouseMove(keyFlags, point)) return;
    if (IsPresentationPlaying()) {
        m_cursor = CursorOfKind(renderer->OnMouse(point, 3, (keyFlags & kKeyLeftButton) != 0, false, nullptr));
        Invalidate();
        return;
    }
    if (!IsEditingMode()) return;
    // The order settles which gesture owns the move: a running actor move first, then transform
    // editing, then a press that may still become a move.
    if (HasState(kMoveDragActive)) {
        renderer->DragTo(point);
        m_cursor = kCursorDragging;
        Invalidate();
    } else if (HasState(kTransformEditing)) {
        TransformDragStep(keyFlags, point);
    } else if (HasState(kPointerPressed)) {
        // The distance must exceed the threshold, so a movement of exactly that size does not
        // start a move.
        if (std::abs(point.x - m_pressPoint.x) > kMoveThreshold || std::abs(point.y - m_pressPoint.y) > kMoveThreshold) {
            if (VQPlayerDisplayObject* selected = GetSelectedActor()) {
                SetState(kMoveDragActive, true);
                // The start is kept in twentieths, so x = 12.5 becomes 250. FinishMove takes its
                // difference in the same units.
                m_moveStart = VQPoint(int32_t(std::lround(selected->GetX() * 20)),
                                      int32_t(std::lround(selected->GetY() * 20)));
                // The offset is taken from the press point, not the present one, so the actor
                // stays held where it was grabbed.
                renderer->SetDragOffset(selected, m_pressPoint.x, m_pressPoint.y, VQActionDragRect());
                renderer->DragTo(point);
                Invalidate();
            }
            m_cursor = kCursorDragging;
        }
    } else {
        VQPlayerDisplayObject* hit = renderer->HitTestButton(point.x, point.y);
        m_cursor = hit && !IsActorLocked(hit) ? kCursorOverActor : kCursorArrow;
    }
}

void VQStageEditor::OnLButtonDown(uint32_t keyFlags, VQPoint point) {
    VQPresentationRenderer* renderer = GetRenderer();
    VQCPresentation* p = GetPresentation();
    if (!renderer || !p || HasState(kActMapMode)) return;
    if (IsPresentationPlaying()) {
        const bool clicksStop = (p->GetOptions() & VQCPresentation::kOptionClicksStopPlayback) != 0;
        const bool publishShow = p->GetOperatingMode() == VQCPresentation::kModePublish &&
                                 (p->GetRunFlags() & VQPresentation::kRunShowRunning);
        // The show handles the press itself unless the option makes clicks stop playback. A
        // running show in publish mode is not stopped even then. After a stop, the same press
        // carries on as an editing click.
        if (!clicksStop || publishShow) {
            m_cursor = CursorOfKind(renderer->OnMouse(point, 4, true, false, nullptr));
            Capture(true);
            Invalidate();
            return;
        }
        OnStopPlayback();
    }
    if (!IsEditingMode()) return;
    if (m_textInput && m_textInput->OnLButtonDown(keyFlags, point)) return;
    VQPlayerDisplayObject* hits[VQRasterizer::kMaxHitOwners];
    const int count = renderer->HitTestAt(point.x, point.y, hits);
    const bool ctrl = (keyFlags & kKeyControl) != 0;
    VQPlayerDisplayObject* hit = count > 0 ? hits[0] : nullptr;
    // A plain click takes the outermost actor and a Ctrl-click the nearest one, which reaches
    // actors nested in others.
    VQPlayerDisplayObject* actor = hit ? hit->FindAncestorWithMember(VQString(u"VQActor"), true, !ctrl) : nullptr;
    // A locked actor is treated like empty stage, so a press on it clears the selection.
    if (hit && IsActorLocked(hit)) hit = actor = nullptr;
    VQPlayerDisplayObject* selected = GetSelectedActor();
    if (HasState(kTransformEditing)) {
        const int code = HitTestHandles(point);
        if ((actor == selected || code > 0) && BeginTransformDrag(point)) return;
        if (ctrl) {
            EndTransformEditing();
            SelectDisplayObject(actor, hit != nullptr, true, hit == nullptr);
            Invalidate();
            return;
        }
        // The failed BeginTransformDrag may have dropped the selection, so the earlier pointer is
        // not reused.
        selected = GetSelectedActor();
    }
    if (!hit) {
        SelectDisplayObject(nullptr, false, true, true);
    } else if (ctrl) {
        // Ctrl-clicks walk down through stacked objects.
        if (selected && count >= 2) {
            // With hits A, B, C and B selected, C comes next. When the last one is selected, or
            // none of them is, hit stays at hits[0] and the walk starts from the front again.
            for (int i = 0; i + 1 < count; ++i) {
                if (hits[i] == selected) {
                    hit = hits[i + 1];
                    break;
                }
            }
        }
        VQPlayerDisplayObject* nearest = hit->FindAncestorWithMember(VQString(u"VQActor"), true, false);
        if (nearest && nearest != selected) SelectDisplayObject(nearest, true, true, false);
    } else if (actor) {
        SelectDisplayObject(actor, true, false, true);
        // The press that selects an actor also starts its drag, so selecting and dragging take one
        // gesture.
        if (BeginTransformEditing()) BeginTransformDrag(point);
    } else if (VQPlayerDisplayObject* sound = hit->FindAncestorWithMember(VQString(u"VQSoundActor"), true, true)) {
        SelectDisplayObject(sound, true, false, true);
    }
    m_cursor = kCursorArrow;
    if (hit) {
        // Also set when a transform drag has just begun; OnMouseMove tests kTransformEditing
        // earlier, so the plain move does not start beside it.
        SetState(kPointerPressed, true);
        m_pressPoint = point;
        m_cursor = kCursorOverActor;
    }
    Invalidate();
    Capture(true);
}

void VQStageEditor::OnLButtonUp(uint32_t keyFlags, VQPoint point) {
    VQPresentationRenderer* renderer = GetRenderer();
    if (!renderer || HasState(kActMapMode)) return;
    if (IsPresentationPlaying()) {
        m_cursor = CursorOfKind(renderer->OnMouse(point, 5, false, false, nullptr));
        Capture(false);
        Invalidate();
        return;
    }
    if (m_textInput && m_textInput->OnLButtonUp(keyFlags, point)) return;
    // A drag ends where the button comes up, even where no move was reported there (a
    // busy program's pointer moves can be merged into fewer).
    if (HasState(kTransformEditing)) {
        // Applies the release position before the result is stored. FinishTransformDrag also
        // clears the pressed state and gives up the capture, which is why this branch can return.
        if (HasState(kHandleDragMask)) TransformDragStep(keyFlags, point);
        FinishTransformDrag();
        return;
    }
    if (HasState(kMoveDragActive)) {
        renderer->DragTo(point);
        FinishMove();
    }
    SetState(kPointerPressed | kMoveDragActive, false);
    Capture(false);
}

void VQStageEditor::FinishMove() {
    VQPresentationRenderer* renderer = GetRenderer();
    renderer->StopDrag();
    SetState(kMoveDragActive, false);
    VQPlayerDisplayObject* selected = GetSelectedActor();
    // The id is read before the refresh, because the actor is found again by it afterwards.
    const int32_t id = GetSelectedActorId();
    VQPresentationPointAction* action = AddActionOfActor(id);
    if (selected && action) {
        // Only the difference is recorded, in twentieths: from a start of 250 to x = 15, which is
        // 300, dx is 50.
        const int64_t dx = std::llround(selected->GetX() * 20) - m_moveStart.x;
        const int64_t dy = std::llround(selected->GetY() * 20) - m_moveStart.y;
        VQUndoTransaction step(VQStageStringWith(VQStageText::kMoveActor, ActorName(id)).c_str());
        action->OffsetPosition(dx, dy);
    }
    // The stage shows the model again (a move that recorded nothing puts the actor back).
    RefreshStage(false);
    if (id != -1) SelectActorById(id);
    Invalidate();
}

void VQStageEditor::OnKeyDown(uint16_t keyCode, uint16_t character, uint32_t keyFlags) {
    VQPresentationRenderer* renderer = GetRenderer();
    VQCPresentation* p = GetPresentation();
    if (!renderer || !p || HasState(kActMapMode)) return;
    const bool playing = IsPresentationPlaying();
    if (!playing && !IsEditingMode()) return;
    // Text editing comes before the Delete test, so a Delete it consumes does not remove the
    // actor.
    if (!playing && m_textInput && m_textInput->OnKeyDown(keyCode, character, keyFlags)) return;
    if (!playing && keyCode == kVirtualKeyDelete) {
        // Plain Delete with a selected clip removes the selection. With Shift or Control, or with
        // no clip selected, the key goes to OnDeleteActor instead.
        if (!(keyFlags & (kKeyShift | kKeyControl)) && GetSelectedActor()) OnRemoveSelection();
        else OnDeleteActor();
        return;
    }
    VQRect drawn;
    renderer->OnKey(keyCode, character, 6, &drawn);
    Invalidate();
}

void VQStageEditor::OnKeyUp(uint16_t keyCode, uint16_t character) {
    VQPresentationRenderer* renderer = GetRenderer();
    if (!renderer || HasState(kActMapMode)) return;
    // Offered to text editing first, like the key press, so that both halves of a keystroke can be
    // consumed there.
    if (!IsPresentationPlaying() && m_textInput && m_textInput->OnKeyUp(keyCode, character)) return;
    VQRect drawn;
    renderer->OnKey(keyCode, character, 7, &drawn);
    Invalidate();
}

void VQStageEditor::OnLButtonDblClk(uint32_t keyFlags, VQPoint point) {
    if (m_textInput) m_textInput->OnDoubleClick(keyFlags, point);
}

VQStageEditor::ContextMenu VQStageEditor::OnContextMenu(VQPoint point) {
    VQPresentationRenderer* renderer = GetRenderer();
    VQCPresentation* p = GetPresentation();
    if (!renderer || !p || HasState(kActMapMode)) return kNoMenu;
    // A right-click ends playback only in presentation mode with the option on. Otherwise the show
    // goes on and the test below returns no menu.
    if (IsPresentationPlaying() && (p->GetOptions() & VQCPresentation::kOptionClicksStopPlayback) &&
        p->GetOperatingMode() == VQCPresentation::kModePresentation)
        OnStopPlayback();
    // Playback is tested again because OnStopPlayback may just have ended it. No menu opens in the
    // middle of a handle drag.
    if (IsPresentationPlaying() || HasState(kTransformChangeMask) || !IsEditingMode()) return kNoMenu;
    VQPlayerDisplayObject* hit = renderer->HitTestButton(point.x, point.y);
    if (hit && IsActorLocked(hit)) hit = nullptr;
    if (!hit) {
        SelectDisplayObject(nullptr, false, true, true);
        return kMenuClipboard;
    }
    if (VQPlayerDisplayObject* actor = hit->FindAncestorWithMember(VQString(u"VQActor"), true, true)) {
        // The clicked actor is selected before the menu is returned, so the menu's commands apply
        // to it; an action of that actor that is already selected is kept.
        SelectDisplayObject(actor, true, false, true);
        return kMenuSelection;
    }
    if (VQPlayerDisplayObject* sound = hit->FindAncestorWithMember(VQString(u"VQSoundActor"), true, true)) {
        SelectDisplayObject(sound, true, false, true);
        return kMenuSoundActor;
    }
    return kNoMenu;
}
