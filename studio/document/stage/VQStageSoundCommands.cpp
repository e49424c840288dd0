// The sound tools of the stage: volume and balance actions, loops, the volume and
// balance sliders and the effect durations of the selected sound action.
#include <cstdint>

#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionDataList.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/stage/VQStageStrings.h"

namespace {

// The lookup, the test before adding and the new data in AddSoundEffectAction share this name; if
// they differed, an action could be given a second sound data.
constexpr const char16_t* kSoundDataName = u"VQSoundActor";

// The "%s" of the sound undo texts: the action's name as the author sees it.
VQString SoundActionName(const VQPresentationPointAction* action) {
    if (!action) return VQString();
    // The caption wins when there is one; otherwise the action's own name is used.
    return action->GetCaption().IsEmpty() ? action->GetActionName() : action->GetCaption();
}

// The initial and the final slider both edit the one volume of the selected sound data; they
// differ in the kind of action that shows them. Balance works the same way.
bool IsVolumeControl(uint32_t id) {
    return id == VQStageEditor::kControlInitialVolume || id == VQStageEditor::kControlFinalVolume;
}

bool IsBalanceControl(uint32_t id) {
    return id == VQStageEditor::kControlInitialBalance || id == VQStageEditor::kControlFinalBalance;
}

}  // namespace

VQActionSoundData* VQStageEditor::GetSelectedSoundData() const {
    // Null covers both no selection and a selected action that is not a sound action, so callers
    // test the result before using it. No reference is added for the caller.
    if (!m_selectedAction || !m_selectedAction->IsSoundAction()) return nullptr;
    if (auto* named = VQDynamicCast<VQActionSoundData>(m_selectedAction->FindActionData(kSoundDataName))) return named;
    // A show built outside the Studio names its sound data after its container.
    const VQActionDataList& list = m_selectedAction->GetActionDataList();
    // GetNext moves position on as it returns an entry, so the loop has no step of its own. The
    // first entry of the right type is taken.
    for (VQPosition position = list.GetHeadPosition(); position;) {
        if (auto* data = VQDynamicCast<VQActionSoundData>(list.GetNext(position))) return data;
    }
    return nullptr;
}

void VQStageEditor::ShowSoundControls() {
    const VQActionSoundData* data = GetSelectedSoundData();
    if (!data) return;
    // Set for every sound action with data, including kinds that show no tools in the switch
    // below.
    SetState(kSoundActionSelected, true);
    const VQNumberSeparators plain;
    switch (m_selectedAction->GetKind()) {
        case 20:  // add sound: loops and the initial values
            m_host.ShowContextCategory(kCategorySoundTools, true);
            m_host.SetControlText(kControlLoopCount, VQString::Formatted(u"%d", int(data->GetLoops())));
            m_host.SetControlValue(kControlInitialVolume, data->GetVolume());
            m_host.SetControlValue(kControlInitialBalance, data->GetBalance());
            break;
        case 22:  // volume
            m_host.ShowContextCategory(kCategorySoundVolumeTools, true);
            m_host.SetControlValue(kControlFinalVolume, data->GetVolume());
            // The duration is stored in milliseconds and shown in seconds: 1500 becomes "1.50".
            m_host.SetControlText(kControlVolumeDuration, VQFormatSeconds(data->GetEffectDuration() / 1000.0, plain));
            break;
        case 23:  // balance
            m_host.ShowContextCategory(kCategorySoundBalanceTools, true);
            m_host.SetControlValue(kControlFinalBalance, data->GetBalance());
            m_host.SetControlText(kControlBalanceDuration, VQFormatSeconds(data->GetEffectDuration() / 1000.0, plain));
            break;
        default:
            break;
    }
}

// Adds a volume or balance action to the sound actor found from the selected object, then selects
// it and shows its tools. Nothing is added without a presentation, a selected actor or a sound
// actor's id.
void VQStageEditor::AddSoundEffectAction(const char16_t* actionName, uint32_t undoText) {
    VQCPresentation* p = GetPresentation();
    VQPlayerDisplayObject* selected = GetSelectedActor();
    if (!p || !selected) return;
    const int32_t id = InstanceIdOf(selected->FindAncestorWithMember(VQString(u"VQSoundActor"), true, false));
    if (id == -1) return;
    // The new action takes its asset from the actor's add-sound action. When there is none the
    // cast gives null and the action is added without an asset.
    auto* added = dynamic_cast<VQCPresentationPointAction*>(p->FindActorAction(id, u"VQAddSound", false));
    // Done before the transaction opens, so the pending work does not become part of this undo
    // step.
    FlushPendingUpdates();
    VQPresentationPointAction* action = nullptr;
    {
        // The inner block ends the transaction before the selection and the ribbon change, so the
        // step holds just the action and its data.
        VQUndoTransaction step(VQStageString(undoText).c_str());
        action = p->AddActorAction(id, added ? added->GetAsset() : nullptr, VQString(actionName), VQString(), 0);
        // Sound data is made here only if the added action has none under this name; without it
        // ShowSoundControls could have nothing to show.
        if (action && !action->FindActionData(kSoundDataName)) {
            auto* data = new VQActionSoundData;
            data->SetRefCounted();
            // This reference holds the data while it is named and handed over; Release gives it
            // back, and the data is not used here after that.
            data->AddRef();
            data->SetName(kSoundDataName);
            data->SetContentName(kSoundDataName);
            action->AddActionData(data);
            data->Release();
        }
    }
    if (!action) return;
    ClearSelection();
    // The action has to be selected before ShowSoundControls, which reads the selected action to
    // choose the tools.
    SetSelectedAction(action);
    ShowSoundControls();
}

void VQStageEditor::OnAddSoundVolumeAction() { AddSoundEffectAction(u"VQSoundVolume", VQStageText::kAddSoundVolume); }

void VQStageEditor::OnAddSoundBalanceAction() {
    AddSoundEffectAction(u"VQSoundPan", VQStageText::kAddSoundBalance);
}

// The state alone is not enough: OnLoopInfinitely needs the data itself.
bool VQStageEditor::CanLoopInfinitely() const { return HasState(kSoundActionSelected) && GetSelectedSoundData(); }

bool VQStageEditor::IsLoopingInfinitely() const {
    const VQActionSoundData* data = GetSelectedSoundData();
    return data && data->GetLoopFlag();
}

void VQStageEditor::OnLoopInfinitely() {
    VQActionSoundData* data = GetSelectedSoundData();
    if (!data) return;
    VQUndoTransaction step(VQStageStringWith(VQStageText::kModifySoundLoops, SoundActionName(m_selectedAction)).c_str());
    // The flag is flipped and the loop count left alone, so turning endless looping off brings the
    // former count back into use.
    data->SetLoopFlag(!data->GetLoopFlag());
}

void VQStageEditor::OnLoopCount(const VQString& text, const VQNumberSeparators& separators) {
    VQActionSoundData* data = GetSelectedSoundData();
    if (!data) return;
    int64_t count = 0;
    // The upper bound makes the cast to 32 bits below lossless. An unchanged count opens no undo
    // step.
    if (VQParseCount(text, separators, 1, INT32_MAX, count) && count != data->GetLoops()) {
        VQUndoTransaction step(
            VQStageStringWith(VQStageText::kModifySoundLoops, SoundActionName(m_selectedAction)).c_str());
        data->SetLoops(int32_t(count));
        return;
    }
    // Reached by refused and by unchanged input: with 3 loops stored, "0", "2.5" and "3" all beep
    // and put "3" back in the box.
    m_host.Beep();
    m_host.SetControlText(kControlLoopCount, VQString::Formatted(u"%d", int(data->GetLoops())));
}

void VQStageEditor::CloseSoundChange() {
    // Keeps a call without an open slider change from ending a transaction that was not begun by a
    // slider.
    if (!HasState(kVolumeChangeOpen | kBalanceChangeOpen)) return;
    // Cleared before the transaction ends, so a call back into this method during the end would
    // find nothing left to close.
    SetState(kVolumeChangeOpen | kBalanceChangeOpen, false);
    VQEndUndoTransaction();
}

// Called for each thumb movement and for its release. From a stored 30, calls with 40 held, 55
// held and 55 released open one transaction, write 40 and then 55, skip the equal value and close,
// which leaves a single undo step.
void VQStageEditor::OnSoundSlider(uint32_t controlId, int32_t position, bool thumbHeld) {
    VQActionSoundData* data = GetSelectedSoundData();
    const bool volume = IsVolumeControl(controlId);
    if (!data || (!volume && !IsBalanceControl(controlId))) return;
    const uint32_t bit = volume ? kVolumeChangeOpen : kBalanceChangeOpen;
    if (!HasState(bit)) {
        // One drag is one undo step: the transaction stays open until the thumb is let go.
        CloseSoundChange();
        const uint32_t text = volume ? VQStageText::kModifySoundVolume : VQStageText::kModifySoundBalance;
        // If no transaction can be opened, the value is not written and the bit stays clear, so no
        // change escapes undo and no end is owed.
        if (!VQBeginUndoTransaction(VQStageStringWith(text, SoundActionName(m_selectedAction)).c_str())) return;
        SetState(bit, true);
    }
    const int32_t stored = volume ? data->GetVolume() : data->GetBalance();
    // The last position is stored before the transaction closes below, so the release still
    // belongs to the same step.
    if (position != stored) {
        if (volume) data->SetVolume(position);
        else data->SetBalance(position);
    }
    if (!thumbHeld) CloseSoundChange();
}

void VQStageEditor::OnSoundDuration(uint32_t controlId, const VQString& text, const VQNumberSeparators& separators) {
    VQActionSoundData* data = GetSelectedSoundData();
    if (!data || (controlId != kControlVolumeDuration && controlId != kControlBalanceDuration)) return;
    double seconds = 0;
    int64_t milliseconds = 0;
    // "1.5" is stored as 1500 and "1.2345" as 1234. The limit of UINT32_MAX milliseconds makes the
    // cast below lossless.
    if (VQParseDurationSeconds(text, separators, UINT32_MAX, seconds, milliseconds) &&
        milliseconds != int64_t(data->GetEffectDuration())) {
        const uint32_t undoText =
            controlId == kControlVolumeDuration ? VQStageText::kModifySoundVolume : VQStageText::kModifySoundBalance;
        VQUndoTransaction step(VQStageStringWith(undoText, SoundActionName(m_selectedAction)).c_str());
        data->SetEffectDuration(uint32_t(milliseconds));
        return;
    }
    // Text that is no number, a duration not above 0 or too long, and an unchanged one all end
    // here. The box then shows the number that was read: "-2" becomes "-2.00" with a decimal
    // point, and letters become "0.00".
    m_host.Beep();
    // A number of hundreds of digits can still be finite and would be written out in full by
    // "%.2f", so anything this large shows as 0. The negated test would catch a NaN too.
    if (!(seconds > -1e15 && seconds < 1e15)) seconds = 0;
    m_host.SetControlText(controlId, VQFormatSeconds(seconds, separators));
}
