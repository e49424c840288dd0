/*
 * Joins a toolkit label with a model that works out its text, size and place. Create must run
 * first: until then the other calls do nothing. SetText and PopUpAt ask the model and pass its
 * answer to the label.
 */
#include "studio/shell/window/VQAppInformationTextWindow.h"

#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/window/VQAppSharedFonts.h"

bool VQAppInformationTextWindow::Create(VQToolkitDialog& owner) {
    m_label = std::make_unique<VQToolkitInfoLabel>(owner);
    // Measured and drawn in the regular shared font.
    m_label->SetFont(VQSharedToolkitFont(VQSharedFontPlace::informationText));
    // The model's measuring function keeps this bare pointer. m_label is declared before m_model,
    // so it is destroyed after it.
    VQToolkitInfoLabel* label = m_label.get();
    m_model = std::make_unique<VQInformationText>(
        [label](const std::string& text, int32_t& width, int32_t& height) { label->MeasureText(text, width, height); });
    SetText(std::string());
    return true;
}

void VQAppInformationTextWindow::SetText(const std::string& text) {
    if (!m_model) return;
    m_model->SetText(text);
    m_label->SetText(m_model->GetText(), VQInformationText::kTextOffset, VQInformationText::kTextOffset,
                     m_model->GetWidth(), m_model->GetHeight());
}

void VQAppInformationTextWindow::PopUpAt(int32_t x, int32_t y) {
    if (!m_model) return;
    int32_t left = 0, top = 0;
    m_model->PopUpPosition(x, y, left, top);
    m_label->PopUpAt(left, top);
}

void VQAppInformationTextWindow::Hide() {
    if (m_label) m_label->Hide();
}
