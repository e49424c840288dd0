/*
 * Stores a label's text and sizes its box from the injected measurement; without one it is 6 by 6.
 */
#include "studio/shell/fonts/VQInformationText.h"

void VQInformationText::SetText(const std::string& text) {
    m_text = text.empty() ? std::string("Empty") : text;
    int32_t width = 0, height = 0;
    if (m_measure) m_measure(m_text, width, height);
    m_width = width + 2 * kMargin;
    m_height = height + 2 * kMargin;
}
