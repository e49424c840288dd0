/*
 * Holds the settings of one modal message box, hands them to the toolkit as a single request in
 * DoModal and keeps the state of the check box for the caller.
 */
#include "studio/shell/window/VQAppMessageBox.h"

#include "platform/toolkit/VQToolkit.h"
#include "studio/shell/dialogs/VQMessageBoxModel.h"

VQAppMessageBox::VQAppMessageBox(int32_t templateId, VQToolkitFrame* parent, const std::string& message,
                                 const std::string& caption, uint32_t iconCode, bool offerDontShowAgain)
    : m_templateId(templateId), m_parent(parent), m_message(message), m_caption(caption), m_icon(iconCode),
      m_offerDontShowAgain(offerDontShowAgain) {}

int32_t VQAppMessageBox::DoModal() {
    const VQToolkitMessageBoxResult result = VQToolkitRunMessageBox(
        m_parent, VQMessageBoxRequest(m_templateId, m_icon, m_offerDontShowAgain, m_caption, m_message));
    // Stays false when the check box was not offered, whatever the result says.
    m_bDontShowAgain = m_offerDontShowAgain && result.checked;
    return result.answer;
}
