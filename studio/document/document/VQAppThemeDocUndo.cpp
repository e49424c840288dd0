// Undo and redo of the theme document: one or several steps at once (the number the
// author picked in the button's list), with the status bar's progress.
#include "foundation/undo/VQUndoManager.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentAccelerators.h"
#include "studio/document/document/VQPendingEdits.h"

uint32_t VQAppThemeDoc::GetDefaultAccelerator() const {
    return VQDocumentAccelerators::TableForMode(GetOperatingMode());
}

bool VQAppThemeDoc::CanUndo() const {
    return !const_cast<VQUndoHistory&>(m_history).GetUndoStack().IsEmpty() ||
           (m_pendingEdits && m_pendingEdits->HasPendingEdit());
}

bool VQAppThemeDoc::CanRedo() const { return !const_cast<VQUndoHistory&>(m_history).GetRedoStack().IsEmpty(); }

void VQAppThemeDoc::OnUndo(int picked) { ReplaySteps(picked, true); }

void VQAppThemeDoc::OnRedo(int picked) { ReplaySteps(picked, false); }

void VQAppThemeDoc::ReplaySteps(int picked, bool undo) {
    // The edit still open enters the model first (it needs the selection that is about
    // to go); left open, it would outlive the field the replay makes again, and its
    // later commit would record a step that empties the redo list.
    if (m_pendingEdits) {
        const VQUndoData* top = m_history.GetUndoStack().GetTop();
        m_pendingEdits->CommitPendingEdits();
        if (undo && picked > 0 && m_history.GetUndoStack().GetTop() != top) ++picked;
    }
    React(VQDocumentReaction::kClearStageSelection);
    int steps = picked;
    if (steps < 0) steps = (undo ? CanUndo() : CanRedo()) ? 1 : 0;
    m_host.ShowProgress(VQString(), false);
    std::vector<uint64_t>& from = undo ? m_undoSteps : m_redoSteps;
    std::vector<uint64_t>& to = undo ? m_redoSteps : m_undoSteps;
    for (int i = 0; i < steps; ++i) {
        if (!(undo ? VQUndoLastTransaction() : VQRedoLastTransaction())) break;
        // The step moves to the other stack: the modified flag follows the newest step.
        if (!from.empty()) {
            to.push_back(from.back());
            from.pop_back();
        }
        m_host.SetProgress(steps == 1 ? 100 : i * 100 / (steps - 1));
    }
    m_host.HideProgress();
    React(VQDocumentReaction::kRefreshUndoLists);
}

namespace {

std::vector<VQString> UndoStackNames(const VQUndoStack& stack) {
    std::vector<VQString> names;
    VQPosition position = nullptr;
    while (const char16_t* name = stack.GetNextTransactionName(position)) names.emplace_back(name);
    return names;
}

}  // namespace

std::vector<VQString> VQAppThemeDoc::GetUndoNames() const {
    return UndoStackNames(const_cast<VQUndoHistory&>(m_history).GetUndoStack());
}

std::vector<VQString> VQAppThemeDoc::GetRedoNames() const {
    return UndoStackNames(const_cast<VQUndoHistory&>(m_history).GetRedoStack());
}
