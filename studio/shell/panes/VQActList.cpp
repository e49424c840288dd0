/*
 * Holds two pointers, the presentation shown and the act selected in it, and turns their change
 * notices into calls on the host. A change that alters the acts marks a rebuild and asks the host
 * to post it; the posted call comes back through RunRequestedRebuild, which hands over to
 * ActsChanged. Select, Rename and a reselect notice go straight to SelectionChanged instead.
 * Rename and Delete work on the selected act inside an undo transaction and answer with a result
 * and a message.
 */
#include "studio/shell/panes/VQActList.h"

#include "foundation/undo/VQUndoManager.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationSection.h"
#include "studio/shell/panes/VQActTileLayout.h"
#include "studio/shell/panes/VQPaneHold.h"
#include "studio/shell/panes/VQPaneRebuild.h"
#include "studio/shell/panes/VQPaneStrings.h"

namespace {
// One bit of the run flags, tested with a mask: flags of 0xA block renaming, flags of 0x2 do not.
constexpr uint32_t kShowRunning = 0x8;
}

// Runs through ActsChanged, so a host that was given must still be alive at this point.
VQActList::~VQActList() { SetPresentation(nullptr); }

// The selected act is let go before its presentation is exchanged, and the current act is looked
// up afterwards, since SelectCurrentAct reads m_presentation.
void VQActList::SetPresentation(VQPresentation* presentation) {
    SelectAct(nullptr);
    VQPaneHold(m_presentation, presentation, this);
    SelectCurrentAct();
    ActsChanged();
}

void VQActList::ActsChanged() {
    // Done now: a build still posted has nothing left to do.
    m_rebuild.Take();
    if (m_host) m_host->ActsChanged();
}

bool VQActList::RunRequestedRebuild() {
    if (!m_rebuild.IsPending()) return false;
    ActsChanged();
    return true;
}

// Null entries are skipped, so an index counts the acts returned here, not the positions of the
// list. The position is copied before GetNext moves it on.
std::vector<VQPresentationSection*> VQActList::GetActs() const {
    std::vector<VQPresentationSection*> acts;
    if (!m_presentation || !m_presentation->GetSections()) return acts;
    VQPresentationSectionList* list = m_presentation->GetSections();
    for (VQPosition position = list->GetHeadPosition(); position;) {
        VQPosition at = position;
        list->GetNext(position);
        if (VQPresentationSection* act = list->GetSectionAt(at)) acts.push_back(act);
    }
    return acts;
}

// With nothing selected this gives -1, because GetActs returns no null entry that could match.
int32_t VQActList::GetSelectedIndex() const {
    const std::vector<VQPresentationSection*> acts = GetActs();
    for (size_t i = 0; i < acts.size(); ++i)
        if (acts[i] == m_selected) return int32_t(i);
    return -1;
}

void VQActList::SelectAct(VQPresentationSection* act) { VQPaneHold(m_selected, act, this); }

void VQActList::SelectCurrentAct() {
    VQPresentationLayout* layout = m_presentation ? m_presentation->GetCurrentLayout() : nullptr;
    SelectAct(layout ? layout->GetSection() : nullptr);
}

void VQActList::Select(int32_t index) {
    const std::vector<VQPresentationSection*> acts = GetActs();
    if (!m_presentation || index < 0 || index >= int32_t(acts.size())) return;
    SelectAct(acts[size_t(index)]);
    if (m_host) m_host->SelectionChanged();
}

bool VQActList::CanRename() const { return m_presentation && !(m_presentation->GetRunFlags() & kShowRunning); }

bool VQActList::CanDelete() const { return CanRename() && GetActs().size() > 1; }

// The blank test comes before the comparison, so a blank text is refused even when it equals the
// old name.
VQActList::RenameResult VQActList::Rename(const VQString& text, VQString& message) {
    message.Empty();
    if (!m_presentation || !m_selected) return RenameResult::kUnchanged;
    const VQString old = m_selected->GetName();
    if (!VQIsUsableName(text)) {
        message = VQPaneString(VQPaneText::kEmptyActName);
        return RenameResult::kRefused;
    }
    if (text == old) return RenameResult::kUnchanged;
    VQString description;
    description.Format(VQPaneString(VQPaneText::kChangeName).c_str(), old.c_str(), text.c_str());
    {
        VQUndoTransaction transaction(description.c_str(), this);
        m_selected->SetName(text.c_str());
    }
    if (m_host) m_host->SelectionChanged();
    return RenameResult::kRenamed;
}

VQActList::DeleteResult VQActList::Delete(VQString& message) {
    message.Empty();
    if (!m_presentation || !m_selected) return DeleteResult::kNothing;
    VQPresentationSection* act = m_selected;
    // This reference keeps the act alive through RemoveSection and the end of the transaction,
    // even if the selection lets go of it meanwhile.
    act->AddRef();
    VQString description;
    description.Format(VQPaneString(VQPaneText::kDeleteAct).c_str(), act->GetName().c_str());
    VQPresentationSection* kept = nullptr;
    {
        VQUndoTransaction transaction(description.c_str());
        // A non-null result means that the act stayed in the presentation.
        kept = m_presentation->RemoveSection(act);
    }
    act->Release();
    if (kept) {
        message = VQPaneString(VQPaneText::kActInUse);
        return DeleteResult::kInUse;
    }
    return DeleteResult::kDeleted;
}

void VQActList::OnChange(VQChangeObject* sender, int code, void* /*parameter*/) {
    if (!m_presentation) return;
    if (sender == static_cast<VQChangeObject*>(m_presentation)) {
        switch (VQActListAction(VQPaneSender::kPresentation, code)) {
            case VQPaneAction::kRecountAndRebuild:
            case VQPaneAction::kRelayout:
                // A removed act that was selected goes from the selection at once.
                if (code == VQPresentation::kChangeSectionRemoved) SelectCurrentAct();
                // Request stands first in the condition so that the rebuild is marked even without
                // a host.
                if (m_rebuild.Request() && m_host) m_host->PostRebuild();
                break;
            case VQPaneAction::kReselect:
                SelectCurrentAct();
                if (m_host) m_host->SelectionChanged();
                break;
            default: break;
        }
        return;
    }
    // An undone or redone rename shows in the edit.
    if (m_selected && sender == static_cast<VQChangeObject*>(m_selected) && code == 100 && m_host)
        m_host->SelectionChanged();
}
