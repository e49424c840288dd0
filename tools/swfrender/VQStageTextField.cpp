/*
 * Answers the drawing code from the field's definition alone; background and border both follow
 * the border flag, so the two appear together, and one text colour serves for every index.
 */
#include "VQStageTextField.h"

#include "swf/text/VQRenderTextFieldDef.h"

VQStageTextField::VQStageTextField(VQSwfStage& stage, VQStageObject* parent, VQRenderTextFieldDef* field)
    : VQStageObject(stage, parent, field), m_field(field) {}

VQRect VQStageTextField::GetFieldBox() { return m_field->GetBoundsField(); }
bool VQStageTextField::HasBackground() { return m_field->HasEditFlag(VQRenderTextFieldDef::flagBorder); }
bool VQStageTextField::HasBorder() { return m_field->HasEditFlag(VQRenderTextFieldDef::flagBorder); }
uint32_t VQStageTextField::GetColorAt(int32_t) { return m_field->GetTextColor(); }
