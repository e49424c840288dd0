// The edited transform's ribbon: a new transform action, its duration, the opacity and
// Clear Opacity. The initial placement of an actor (its add action at the current
// scene) keeps its opacity in the add action's initial alpha.
#include <cmath>
#include <cstdint>

#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/stage/VQStageStrings.h"

namespace {

// Names the action, the lookup of its data and the data that OnTransformActor creates, so all
// three have to change together.
constexpr const char16_t* kTransformName = u"VQTransformActor";

// Null covers a missing action, an action of another name and data that is absent or of another
// type, so callers need only one test.
VQActionTransformData* TransformDataOf(VQPresentationPointAction* action) {
    if (!action || action->GetActionName() != VQString(kTransformName)) return nullptr;
    return VQDynamicCast<VQActionTransformData>(action->FindActionData(kTransformName));
}

}  // namespace

VQActionTransformData* VQStageEditor::GetEditedTransform() const { return TransformDataOf(m_selectedAction); }

// A selected transform comes first, then the add action's initial alpha, and 100 stands for
// neither. The transform keeps a fraction and the alpha a percentage, hence the factor: 0.5 reads
// as 50.
int32_t VQStageEditor::GetEditedOpacity() const {
    if (const VQActionTransformData* data = GetEditedTransform()) return int32_t(data->GetOpacity() * 100.0);
    if (HasState(kInitialPlacementEditing)) {
        if (VQPresentationPointAction* add = AddActionOfActor(GetSelectedActorId())) return add->GetInitialAlpha();
    }
    return 100;
}

// Without a selected transform the duration box keeps its text, while the opacity control is still
// set, because GetEditedOpacity has a value for that case. Durations are stored in milliseconds,
// so 1500 is shown as 1.5 seconds.
void VQStageEditor::ShowTransformControls() {
    if (const VQActionTransformData* data = GetEditedTransform())
        m_host.SetControlText(kControlDuration,
                              VQFormatSeconds(data->GetTransformDuration() / 1000.0, VQNumberSeparators()));
    m_host.SetControlValue(kControlOpacity, GetEditedOpacity());
}

// Adds a transform action for the selected actor that starts from its present look, so adding it
// does not by itself change how the actor appears. All refusals come before the undo step opens
// and before the selection is touched.
void VQStageEditor::OnTransformActor() {
    VQCPresentation* p = GetPresentation();
    VQPlayerDisplayObject* selected = GetSelectedActor();
    if (!p || !selected || !VQRenderActionMovieClipEx::From(selected)) return;
    // The selection may lie inside an actor, while actions belong to the actor's instance id, so
    // the id is taken from the ancestor found here.
    VQPlayerDisplayObject* actor = selected->FindAncestorWithMember(VQString(u"VQActor"), true, true);
    const int32_t id = InstanceIdOf(actor);
    if (id == -1) return;
    if (p->FindActorAction(id, u"VQAddActor", true)) {
        m_host.ShowOneTimeNotice(VQStageText::kNoticeTransformOnAddScene, VQStageText::kNoticeBitTransformOnAddScene,
                                 VQStageString(VQStageText::kNoticeTransformOnAddScene));
        return;
    }
    if (p->FindActorAction(id, kTransformName, true)) {
        m_host.ShowOneTimeNotice(VQStageText::kNoticeSecondTransform, VQStageText::kNoticeBitSecondTransform,
                                 VQStageString(VQStageText::kNoticeSecondTransform));
        return;
    }
    // The check above found no add action with true, so passing false can only find one outside
    // that narrower search. It supplies the asset for the new action, or null if there is none.
    auto* added = dynamic_cast<VQCPresentationPointAction*>(p->FindActorAction(id, u"VQAddActor", false));
    // Comes before the clip is looked up, so that its position and alpha are read after the flush.
    FlushPendingUpdates();
    // The transform starts from the actor as it stands here.
    VQPlayerDisplayObject* clip = GetRenderer()->FindActorClip(id);
    const ClipTransform look = clip ? TransformOf(clip) : ClipTransform();
    const double opacity = clip ? clip->GetAlpha() / 100.0 : 1.0;
    {
        // The block ends the undo step before the stage is refreshed and transform editing begins.
        VQUndoTransaction step(VQStageString(VQStageText::kAddTransformAction).c_str());
        VQPresentationPointAction* action =
            p->AddActorAction(id, added ? added->GetAsset() : nullptr, VQString(kTransformName), VQString(), 0);
        if (!action) return;
        // Creates the data only if the new action came without it. The local reference keeps the
        // object alive across AddActionData and is then given up; from there on the data is
        // reached through the action again.
        if (!TransformDataOf(action)) {
            auto* data = new VQActionTransformData;
            data->SetRefCounted();
            data->AddRef();
            data->SetName(kTransformName);
            data->SetContentName(kTransformName);
            action->AddActionData(data);
            data->Release();
        }
        VQActionTransformData* data = TransformDataOf(action);
        if (data) {
            // Opacity and scales are fractions here but percentages on the clip, so an alpha of 80
            // is stored as 0.8. Position and rotation are taken over unconverted.
            data->SetOpacity(opacity);
            data->SetScaleX(look.xscale / 100.0);
            data->SetScaleY(look.yscale / 100.0);
            data->SetX(look.x);
            data->SetY(look.y);
            data->SetRotation(look.rotation);
        }
        ClearSelection();
        SetSelectedAction(action);
    }
    RefreshStage(false);
    BeginTransformEditing();
}

// Only a valid duration that differs from the stored one makes an undo step. Retyping the stored
// value goes the same way as a refused entry, with a beep and the box rewritten.
void VQStageEditor::OnTransformDuration(const VQString& text, const VQNumberSeparators& separators) {
    VQActionTransformData* data = GetEditedTransform();
    if (!data) return;
    double seconds = 0;
    int64_t milliseconds = 0;
    const bool valid = VQParseDurationSeconds(text, separators, INT32_MAX, seconds, milliseconds);
    if (valid && milliseconds != int64_t(data->GetTransformDuration())) {
        VQUndoTransaction step(VQStageText::kChangeTransformDuration);
        // The limit of INT32_MAX given to the parser keeps the number within the unsigned 32-bit
        // field.
        data->SetDuration(uint32_t(milliseconds));
        return;
    }
    // Refused: the box shows the number it was read as (within the range it can show).
    m_host.Beep();
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) seconds = 0;
    m_host.SetControlText(kControlDuration, VQFormatSeconds(seconds, separators));
}

// The state flag pairs the one begin in OnOpacitySlider with one end, so calling this with nothing
// open does nothing. It is cleared first, so a nested call while the transaction ends would return
// at once.
void VQStageEditor::CloseOpacityChange() {
    if (!HasState(kOpacityChangeOpen)) return;
    SetState(kOpacityChangeOpen, false);
    VQEndUndoTransaction();
}

// During a drag each call with thumbHeld true updates the clip and the transform and leaves the
// transaction open. The call with thumbHeld false finishes the step; a single such call opens and
// closes it by itself.
void VQStageEditor::OnOpacitySlider(int32_t position, bool thumbHeld) {
    // Must come first, because the selection and the placement state are read after it.
    if (!HasState(kTransformEditing)) BeginTransformEditing();
    VQPlayerDisplayObject* selected = GetSelectedActor();
    VQActionTransformData* data = GetEditedTransform();
    VQPresentationPointAction* add = HasState(kInitialPlacementEditing) ? AddActionOfActor(GetSelectedActorId()) : nullptr;
    if (!selected || (!data && !add)) return;
    const int32_t percent = position < 0 ? 0 : position > 100 ? 100 : position;
    if (!HasState(kOpacityChangeOpen)) {
        // One slider drag is one undo step: the transaction stays open until the thumb
        // is let go.
        if (!VQBeginUndoTransaction(VQStageText::kChangeTransformOpacity)) return;
        SetState(kOpacityChangeOpen, true);
    }
    // The clip takes the percentage and the transform a fraction, so position 40 sets 40 and 0.4.
    selected->SetAlpha(percent);
    if (data) data->SetOpacity(percent / 100.0);
    Invalidate();
    if (thumbHeld) return;
    // The initial alpha is written only at the end of the drag; until then only the clip shows the
    // new value.
    if (add) add->SetInitialAlpha(percent);
    CloseOpacityChange();
    RefreshStage(true);
}

// During an initial placement whose add action cannot be found, GetEditedOpacity gives 100, so
// this is false and OnClearOpacity has a target whenever it goes on.
bool VQStageEditor::CanClearOpacity() const {
    return HasState(kTransformEditing) && (GetEditedTransform() || HasState(kInitialPlacementEditing)) &&
           GetEditedOpacity() < 100;
}

void VQStageEditor::OnClearOpacity() {
    if (!CanClearOpacity()) return;
    VQActionTransformData* data = GetEditedTransform();
    {
        VQUndoTransaction step(VQStageText::kClearTransformOpacity);
        if (data) data->SetOpacity(1.0);
        else if (VQPresentationPointAction* add = AddActionOfActor(GetSelectedActorId())) add->SetInitialAlpha(100);
    }
    RefreshStage(true);
    // Read back from the model rather than set to 100, so the control shows what was stored.
    m_host.SetControlValue(kControlOpacity, GetEditedOpacity());
    Invalidate();
}
