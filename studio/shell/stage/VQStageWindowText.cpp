// The stage window's side of text edited in place: the double click that starts an
// edit, and the text tools' target.
#include "studio/shell/stage/VQStageWindow.h"
#include "studio/shell/text/VQStageTextTools.h"

bool VQStageWindow::OnDoubleClick(int32_t x, int32_t y, uint32_t keyFlags) {
    CompleteActMapTransition();
    // Over the toolbar a double click is two clicks of its buttons.
    if (m_toolbarPressed || m_toolbarRect.PtInRect(VQPoint(x, y))) return false;
    const uint32_t flags = keyFlags & (VQStageEditor::kKeyShift | VQStageEditor::kKeyControl);
    m_editor->OnLButtonDblClk(flags | VQStageEditor::kKeyLeftButton, VQPoint(x - m_stage.left, y - m_stage.top));
    AfterEditorEvent(false);
    m_parent.RefreshCommandStates();
    return true;
}

VQTextToolsTarget* VQStageWindow::GetTextTools() { return m_textTools.get(); }

void VQStageWindow::AfterTextCommand() {
    AfterEditorEvent(false);
    RepaintStage();
    m_parent.RefreshCommandStates();
}
