// Add Theme Font: the Add Font dialog over the frame; the font chosen goes into the open
// document's theme as one undo step.
#include "studio/shell/window/VQAppDialogAddFont.h"
#include "studio/shell/window/VQStudioApplication.h"

void VQStudioApplication::AddThemeFont() {
    if (!m_document || !m_document->IsOpen()) return;
    VQAppDialogAddFont dialog(m_frame.get(), m_version.PlayerVersionText());
    if (dialog.DoModal() != 1 || !dialog.m_pFontDefinition) return;
    if (m_document->AddThemeFont(dialog.m_pFontDefinition)) WriteTestState();
}
