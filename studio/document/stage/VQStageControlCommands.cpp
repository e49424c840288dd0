// The ribbon's boxes and sliders of the transform and sound tools: a value entered in
// one reaches its handler, and each says when it takes a value.
#include <cstdint>

#include "presentation/data/VQActionSoundData.h"
#include "studio/document/stage/VQStageEditor.h"

namespace {

using Editor = VQStageEditor;

// What an entered value is: a box's text, or a slider's position.
enum class ValueKind { kText, kPosition };

struct ValueControl {
    uint32_t id;
    ValueKind kind;
    bool (Editor::*enabled)() const;
};

constexpr ValueControl kValueControls[] = {
    {Editor::kControlDuration, ValueKind::kText, &Editor::HasEditedTransform},
    {Editor::kControlOpacity, ValueKind::kPosition, &Editor::CanChangeOpacity},
    {Editor::kControlLoopCount, ValueKind::kText, &Editor::CanSetLoopCount},
    // The sound sliders and durations are always on: their categories show only with a
    // sound action, and without its data a value changes nothing.
    {Editor::kControlInitialVolume, ValueKind::kPosition, &Editor::AlwaysEnabled},
    {Editor::kControlInitialBalance, ValueKind::kPosition, &Editor::AlwaysEnabled},
    {Editor::kControlFinalVolume, ValueKind::kPosition, &Editor::AlwaysEnabled},
    {Editor::kControlFinalBalance, ValueKind::kPosition, &Editor::AlwaysEnabled},
    {Editor::kControlVolumeDuration, ValueKind::kText, &Editor::AlwaysEnabled},
    {Editor::kControlBalanceDuration, ValueKind::kText, &Editor::AlwaysEnabled},
};

const ValueControl* FindValueControl(uint32_t id) {
    for (const ValueControl& control : kValueControls)
        if (control.id == id) return &control;
    return nullptr;
}

}  // namespace

bool VQStageEditor::IsValueControl(uint32_t id) { return FindValueControl(id) != nullptr; }

bool VQStageEditor::IsValueControlEnabled(uint32_t id) const {
    const ValueControl* control = FindValueControl(id);
    return control && (this->*control->enabled)();
}

bool VQStageEditor::HasEditedTransform() const { return GetEditedTransform() != nullptr; }

bool VQStageEditor::CanChangeOpacity() const {
    // The slider starts the placement's editing itself when the actor has none yet.
    return HasState(kTransformEditing) || GetSelectedActorId() != -1;
}

bool VQStageEditor::CanSetLoopCount() const {
    const VQActionSoundData* data = HasState(kSoundActionSelected) ? GetSelectedSoundData() : nullptr;
    return data && !data->GetLoopFlag();
}

void VQStageEditor::OnValueControl(uint32_t id, const VQString& text, int32_t position, bool thumbHeld) {
    if (!IsValueControlEnabled(id)) return;
    // The boxes read what the program writes into them ("%.2f" with a point).
    const VQNumberSeparators plain;
    switch (id) {
    case kControlDuration: OnTransformDuration(text, plain); break;
    case kControlOpacity: OnOpacitySlider(position, thumbHeld); break;
    case kControlLoopCount: OnLoopCount(text, plain); break;
    case kControlVolumeDuration:
    case kControlBalanceDuration: OnSoundDuration(id, text, plain); break;
    default: OnSoundSlider(id, position, thumbHeld); break;
    }
}
