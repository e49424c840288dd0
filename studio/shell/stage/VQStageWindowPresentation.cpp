// The presentation as a whole from the stage: Customize Aspect shows the frame's aspect
// dialog on the presentation's aspect and makes what it gives the presentation's own
// aspect (one undo step), and the stage takes the new shape at once; the two option
// check boxes of the Settings tab; the printout of the scene previews.
#include <ostream>

#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQPresentationCommands.h"
#include "studio/shell/stage/VQStagePrintout.h"
#include "studio/shell/stage/VQStageWindow.h"

namespace {

constexpr uint32_t kCustomizeAspect = 33388;
constexpr uint32_t kRemoveActorsWithNewAct = 33670, kClicksStopPlayback = 33672;

uint32_t OptionBitOf(uint32_t command) {
    return command == kRemoveActorsWithNewAct ? VQCPresentation::kOptionCloseActorsAtLayoutStart
           : command == kClicksStopPlayback   ? VQCPresentation::kOptionClicksStopPlayback
                                              : 0;
}

}  // namespace

bool VQStageWindow::IsOptionCommand(uint32_t command) { return OptionBitOf(command) != 0; }

std::pair<bool, bool> VQStageWindow::GetOptionCommandState(uint32_t command) const {
    return {m_document.GetPresentation() != nullptr,
            VQPresentationCommands::IsOptionSet(m_document, OptionBitOf(command))};
}

bool VQStageWindow::RunOptionCommand(uint32_t command) {
    if (!VQPresentationCommands::ToggleOption(m_document, OptionBitOf(command))) return false;
    m_parent.RefreshCommandStates();
    return true;
}

bool VQStageWindow::IsAspectCommand(uint32_t command) { return command == kCustomizeAspect; }

std::pair<bool, bool> VQStageWindow::GetAspectCommandState(uint32_t) const {
    return {m_document.GetPresentation() != nullptr && !m_editor->IsPresentationPlaying(), false};
}

bool VQStageWindow::RunAspectCommand(uint32_t command) {
    VQCPresentation* p = m_document.GetPresentation();
    if (!GetAspectCommandState(command).first || !p) return false;
    m_editor->FlushPendingUpdates();
    std::string name = p->GetAspect().GetName().ToUtf8();
    int32_t width = 0, height = 0;
    p->GetAspect().GetSizeInPixels(width, height);
    if (!m_parent.EditAspect(name, width, height)) return false;
    if (!VQPresentationCommands::CustomizeAspect(m_document, VQString::FromUtf8(name), width, height)) return false;
    FollowAspect();
    return true;
}

void VQStageWindow::FollowAspect() {
    // The stage takes the new shape and shows the content moved with it.
    OnDocumentChanged();
    m_parent.RefreshCommandStates();
}

std::vector<std::string> VQStageWindow::GetAspectChoices(int32_t& selected) const {
    int index = -1;
    std::vector<std::string> names;
    for (const VQPresentationCommands::AspectEntry& entry :
         VQPresentationCommands::DisplayAspectEntries(m_document, index))
        names.push_back(entry.name.ToUtf8());
    selected = index;
    return names;
}

bool VQStageWindow::ChooseAspect(int32_t index) {
    int selected = -1;
    const std::vector<VQPresentationCommands::AspectEntry> entries =
        VQPresentationCommands::DisplayAspectEntries(m_document, selected);
    if (index < 0 || size_t(index) >= entries.size() || index == selected || m_editor->IsPresentationPlaying())
        return false;
    m_editor->FlushPendingUpdates();
    // A copy: the entry may be the presentation's own aspect, which the change replaces.
    const VQPresentationAspect chosen = *entries[size_t(index)].aspect;
    if (!VQPresentationCommands::ChangeAspect(m_document, chosen)) return false;
    FollowAspect();
    return true;
}

void VQStageWindow::WriteAspectState(std::ostream& out) const {
    const VQCPresentation* p = m_document.GetPresentation();
    if (!p) return;
    int32_t width = 0, height = 0;
    p->GetAspect().GetSizeInPixels(width, height);
    out << "stage-aspect " << width << " " << height << " " << p->GetAspect().GetName().ToUtf8() << "\n";
}

std::vector<VQToolkitPrintPage> VQStageWindow::MakePrintPages(VQToolkitPaper paper, bool landscape) {
    VQCPresentation* p = m_document.GetPresentation();
    if (!p || m_editor->IsPresentationPlaying()) return {};
    m_editor->FlushPendingUpdates();
    std::vector<VQToolkitPrintPage> pages = VQStagePrintPages(*p, m_editor->GetRenderer(), paper, landscape);
    // The pictures were made for the printout alone.
    p->FreePointPreviews();
    OnDocumentChanged();
    return pages;
}
