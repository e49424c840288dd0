// The ribbon's boxes and sliders of the stage's transform and sound tools: the editor
// shows its values in them, and a value entered in one reaches the editor.
#include "studio/document/text/VQCustomPropertyControls.h"
#include "studio/shell/stage/VQStageWindow.h"

void VQStageWindow::SetControlText(uint32_t id, const VQString& text) {
    if (VQPropertyControlHost* ribbon = m_parent.GetRibbonControls()) ribbon->SetText(id, text);
}

void VQStageWindow::SetControlValue(uint32_t id, int32_t value) {
    if (VQPropertyControlHost* ribbon = m_parent.GetRibbonControls()) ribbon->SetPosition(id, value);
}

bool VQStageWindow::RunValueControl(uint32_t command) {
    VQPropertyControlHost* ribbon = m_parent.GetRibbonControls();
    if (!ribbon || !m_editor->IsValueControlEnabled(command)) return false;
    // The shown one first: the opacity slider is in more than one category.
    VQPropertyControl control;
    if (!ribbon->GetControl(command, true, control) && !ribbon->GetControl(command, false, control)) return false;
    m_editor->OnValueControl(command, control.text, control.position, control.thumbHeld);
    return true;
}
