// The presentation's settings and printout from the Studio's frame: the Display Aspect
// combo of the Settings tab follows the stage's presentation and changes its aspect;
// File > Print has the stage print the scene previews in its print layout, which the
// toolkit's printing writes to a PDF or PostScript file the user names, on the paper
// File > Print Setup chose.
#include <ostream>

#include "platform/files/VQUserFolders.h"
#include "platform/toolkit/VQToolkitPrint.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/ribbon/VQRibbonModel.h"
#include "studio/shell/window/VQStudioApplication.h"

namespace {

constexpr const char* kPrintFilter = "PDF Files (*.pdf)|*.pdf|PostScript Files (*.ps)|*.ps";

}  // namespace

void VQStudioApplication::PrintScenesToFile() {
    VQStudioStagePane* pane = m_document && m_document->IsOpen() ? GetStagePane() : nullptr;
    if (!pane) return;
    const std::vector<VQToolkitPrintPage> pages = pane->MakePrintPages(m_printPaper, m_printLandscape);
    if (pages.empty()) {
        ShowMessage("The presentation has no scenes to print.", VQMessageButtons::kOk, VQMessageIcon::kExclamation);
        return;
    }
    std::string path = m_document->GetTitle();
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".vqcs") == 0) path.resize(path.size() - 5);
    path = VQUserDocumentsFolder() + "/" + (path.empty() ? std::string("Presentation") : path) + ".pdf";
    if (!VQToolkitChooseSaveFile(m_frame.get(), "Print to File", kPrintFilter, path)) return;
    std::string error;
    if (!VQToolkitPrintToFile(path, m_printPaper, m_printLandscape, pages, error))
        ShowMessage("The printout could not be written to " + path + ": " + error + ".", VQMessageButtons::kOk,
                    VQMessageIcon::kExclamation);
}

void VQStudioApplication::ChoosePageSetup() {
    // The paper and orientation of the printouts and the print preview from now on.
    VQToolkitPageSetup(m_frame.get(), m_printPaper, m_printLandscape);
    WriteTestState();
}

void VQStudioApplication::WriteStageSettingsState(std::ostream& out) const {
    out << "print-setup " << (m_printPaper == VQToolkitPaper::letter ? "letter" : "a4") << " "
        << (m_printLandscape ? 1 : 0) << "\n";
    if (!m_ribbon) return;
    int32_t rect[4] = {};
    if (m_ribbon->GetTabScreenRect("Settings", rect))
        out << "ribbon-tab-settings " << rect[0] + rect[2] / 2 << " " << rect[1] + rect[3] / 2 << "\n";
    if (m_ribbon->GetElementScreenRect(int32_t(VQSettingsCommands::kCustomizeAspect), rect))
        out << "ribbon-command-" << VQSettingsCommands::kCustomizeAspect << " " << rect[0] + rect[2] / 2 << " "
            << rect[1] + rect[3] / 2 << "\n";
}

void VQStudioApplication::BindPresentationSettings() {
    m_dispatcher.Bind(VQSettingsCommands::kDisplayAspect, [this](uint32_t) { ChooseDisplayAspect(); });
}

void VQStudioApplication::FillDisplayAspectCombo() {
    VQRibbonElement* combo =
        m_ribbon ? m_ribbon->GetRibbon().GetModel().FindElement(int32_t(VQSettingsCommands::kDisplayAspect)) : nullptr;
    if (!combo) return;
    int32_t selected = -1;
    VQStudioStagePane* pane = GetStagePane();
    std::vector<std::string> names = pane ? pane->GetAspectChoices(selected) : std::vector<std::string>();
    if (names == combo->items && selected == combo->selectedItem) return;
    combo->items = std::move(names);
    combo->selectedItem = selected;
    combo->text = selected >= 0 ? combo->items[size_t(selected)] : std::string();
    m_ribbon->Relayout();
}

void VQStudioApplication::ChooseDisplayAspect() {
    const VQRibbonElement* combo =
        m_ribbon ? m_ribbon->GetRibbon().GetModel().FindElement(int32_t(VQSettingsCommands::kDisplayAspect)) : nullptr;
    VQStudioStagePane* pane = GetStagePane();
    if (combo && pane && pane->ChooseAspect(combo->selectedItem)) {
        UpdateTitle();
        WriteTestState();
    }
    FillDisplayAspectCombo();
}
