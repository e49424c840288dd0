/*
 * Wraps a dialog's edit controls for plain text, whole numbers and decimal numbers. The objects
 * keep no text of their own: each call goes through the dialog by control id, so an edit must not
 * be used after its dialog is gone. The numeric edits give the dialog a filter that judges every
 * insertion by the shared number rules.
 */
#include "studio/shell/window/VQAppEdits.h"

#include <algorithm>

#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/controls/VQNumberEditRules.h"

VQSimpleEdit::VQSimpleEdit(VQToolkitDialog& dialog, int32_t id, const std::string& text, VQToolkitRect rect)
    : m_dialog(dialog), m_id(id) {
    dialog.AddEdit(id, text, rect, {}, true);
}

std::string VQSimpleEdit::GetText() const { return m_dialog.GetText(m_id); }

void VQSimpleEdit::SetText(const std::string& text) { m_dialog.SetText(m_id, text); }

VQIntegerKeyStrokeEdit::VQIntegerKeyStrokeEdit(VQToolkitDialog& dialog, int32_t id, const std::string& text,
                                               VQToolkitRect rect)
    : m_dialog(dialog), m_id(id) {
    // A starting text that is not a whole number is replaced by an empty one, so the edit never
    // opens with content its filter would refuse.
    dialog.AddEdit(id, VQNumberEditRules::IsIntegerText(text) ? text : std::string(), rect,
                   [](const std::string& now, size_t from, size_t to, const std::string& inserted) {
                       return VQNumberEditRules::AcceptIntegerInput(now, from, to, inserted);
                   });
}

std::optional<int32_t> VQIntegerKeyStrokeEdit::GetValue() const {
    return VQNumberEditRules::ParseCommittedInteger(m_dialog.GetText(m_id));
}

void VQIntegerKeyStrokeEdit::SetValue(int32_t value) {
    // Held to eight digits and no sign: -5 becomes "0" and 123456789 becomes "99999999".
    m_dialog.SetText(m_id, std::to_string(std::clamp(value, 0, 99999999)));
}

VQFloatKeyStrokeEdit::VQFloatKeyStrokeEdit(VQToolkitDialog& dialog, int32_t id, VQToolkitRect rect)
    : m_dialog(dialog), m_id(id) {
    dialog.AddEdit(id, std::string(), rect, [](const std::string& now, size_t from, size_t to, const std::string& inserted) {
        return VQNumberEditRules::AcceptFloatInput(now, from, to, inserted);
    });
}

std::optional<float> VQFloatKeyStrokeEdit::GetValue() const {
    return VQNumberEditRules::ParseCommittedFloat(m_dialog.GetText(m_id));
}

void VQFloatKeyStrokeEdit::SetValue(float value) { m_dialog.SetText(m_id, VQNumberEditRules::FormatFloat(value)); }
