/*
 * Lets the user pick an installed font family with bold and italic, shows the matching face in a
 * sample, and on OK builds a full font definition from it. DoModal creates the controls, and their
 * commands lead either to UpdateSelection, which brings boxes, sample, warning and OK button in
 * line with the model's choice, or to OnOK. The dialog and sample objects exist only while DoModal
 * runs, whereas m_pFont and m_pFontDefinition outlive it for the caller to read.
 */
#include "studio/shell/window/VQAppDialogAddFont.h"

#include <vector>

#include "foundation/fonts/VQInstalledFonts.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/dialogs/VQAddFontModel.h"
#include "studio/shell/window/VQAppFontDisplayWindow.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

constexpr int32_t kAddFontOk = 1, kAddFontCancel = 2;

// The installed family of the list's chosen name, or null.
const VQFontFamily* ChosenFamily(const VQToolkitDialog& dialog) {
    const std::string name = dialog.GetText(VQAddFontModel::kFamilyCombo);
    if (name.empty()) return nullptr;
    VQFontFamilyList& families = VQGetFontFamilyList();
    // The lookup goes by the name shown in the list, so the names DoModal puts there must be ones
    // FindByName can find; an unknown name gives null, like an empty one.
    const VQPosition pos = families.FindByName(VQString::FromUtf8(name).c_str());
    return pos ? families.GetFamilyAt(pos) : nullptr;
}

}  // namespace

VQAppDialogAddFont::VQAppDialogAddFont(VQToolkitFrame* parent, std::string versionText)
    : m_parent(parent), m_versionText(std::move(versionText)) {}

VQAppDialogAddFont::~VQAppDialogAddFont() {
    if (m_pFontDefinition) m_pFontDefinition->Release();
    // The sample was built on the dialog, so it goes first. After a completed DoModal both are
    // already null and these lines do nothing.
    m_wndSample.reset();
    m_dialog.reset();
}

int32_t VQAppDialogAddFont::DoModal() {
    using Model = VQAddFontModel;
    m_dialog = std::make_unique<VQToolkitDialog>(m_parent, "Add Font", 460, 332, true);
    VQToolkitDialog& dialog = *m_dialog;
    std::vector<std::string> names;
    VQFontFamilyList& families = VQGetFontFamilyList();
    for (VQPosition pos = families.GetHeadPosition(); pos;) {
        VQNamedObject* family = families.GetNamedAt(pos);
        // Moves pos on to the next family; the loop ends when it becomes null, so an empty list
        // leaves names empty and nothing selected.
        families.GetNext(pos);
        names.push_back(family->GetDisplayName().ToUtf8());
    }
    dialog.AddText(0, "Font", {10, 14, 45, 20});
    dialog.AddList(Model::kFamilyCombo, names, {60, 8, 250, 30});
    if (!names.empty()) dialog.SetSelection(Model::kFamilyCombo, 0);
    dialog.AddCheckBox(Model::kBoldCheck, "Bold", {320, 10, 60, 26});
    dialog.AddCheckBox(Model::kItalicCheck, "Italic", {385, 10, 70, 26});
    // The sample takes the largest 4:3 rectangle at the placeholder's top left corner.
    int32_t width = 0, height = 0;
    Model::FitSample(kPlaceholderWidth, kPlaceholderHeight, width, height);
    m_wndSample = std::make_unique<VQAppFontDisplayWindow>(dialog, Model::kSamplePlaceholder,
                                                           VQToolkitRect{kPlaceholderX, kPlaceholderY, width, height},
                                                           m_versionText);
    VQToolkitTextStyle warning;
    warning.colour = Model::kWarningColour;
    dialog.AddText(Model::kWarningText, "This font is already in the theme.", {10, 296, 250, 20}, warning);
    dialog.AddButton(kAddFontOk, "&OK", {270, 292, 85, 30}, true);
    dialog.AddButton(kAddFontCancel, "&Cancel", {365, 292, 85, 30});
    // The list and the two boxes refresh on whatever code they send, while the buttons act only on
    // a click. The handler works through m_dialog, which therefore has to stay set until ShowModal
    // returns.
    dialog.SetCommandHandler([this](int32_t id, int32_t code) {
        if (id == Model::kFamilyCombo || id == Model::kBoldCheck || id == Model::kItalicCheck) UpdateSelection();
        else if (id == kAddFontOk && code == VQToolkitNotify::kClicked) OnOK();
        else if (id == kAddFontCancel && code == VQToolkitNotify::kClicked) m_dialog->EndModal(kAddFontCancel);
    });
    // Brings the boxes, sample, warning and OK button into line with the first family before the
    // dialog is seen.
    UpdateSelection();
    const int32_t answer = dialog.ShowModal(kAddFontCancel);
    m_wndSample.reset();
    m_dialog.reset();
    return answer;
}

void VQAppDialogAddFont::UpdateSelection() {
    using Model = VQAddFontModel;
    VQToolkitDialog& dialog = *m_dialog;
    const VQFontFamily* family = ChosenFamily(dialog);
    const Model::Choice choice =
        Model::Update(family, dialog.IsChecked(Model::kBoldCheck), dialog.IsChecked(Model::kItalicCheck), m_pThemeFonts);
    // Without a family the boxes are only disabled and keep their ticks; with one, the model may
    // also change the ticks to suit the styles it allows.
    if (!family) {
        dialog.Enable(Model::kBoldCheck, false);
        dialog.Enable(Model::kItalicCheck, false);
    } else {
        dialog.Enable(Model::kBoldCheck, choice.boldEnabled);
        dialog.Enable(Model::kItalicCheck, choice.italicEnabled);
        dialog.SetChecked(Model::kBoldCheck, choice.boldTicked);
        dialog.SetChecked(Model::kItalicCheck, choice.italicTicked);
    }
    // With no face the sample keeps showing the last one, but m_pFont becomes null all the same.
    if (choice.face) m_wndSample->ShowFont(*choice.face);
    m_pFont = choice.face;
    dialog.Enable(kAddFontOk, choice.okEnabled);
    dialog.Show(Model::kWarningText, choice.warningShown);
}

void VQAppDialogAddFont::OnOK() {
    using Model = VQAddFontModel;
    VQToolkitDialog& dialog = *m_dialog;
    dialog.SetBusy(true);
    // The boxes as they stand decide, without the adjustments of a selection update.
    const VQFont* face = Model::FaceForOk(ChosenFamily(dialog), dialog.IsChecked(Model::kBoldCheck),
                                          dialog.IsChecked(Model::kItalicCheck));
    if (face) {
        m_wndSample->ShowFont(*face);
        m_pFont = face;
    }
    // DoModal can run again on the same object, so an earlier result is given back first. The null
    // that follows keeps the destructor from releasing it a second time when no face is found.
    if (m_pFontDefinition) m_pFontDefinition->Release();
    m_pFontDefinition = nullptr;
    if (face) {
        // The sample's font holds only the sample's glyphs: the theme gets the whole font.
        m_pFontDefinition = new VQRenderFontDef(0, nullptr, VQRenderFontDef::kTagFont2);
        m_pFontDefinition->SetRefCounted();
        // This is the reference that the destructor or the next OnOK releases; a caller that keeps
        // the definition longer than this object needs its own.
        m_pFontDefinition->AddRef();
        m_pFontDefinition->BuildFromSystemFont(*face, false, false);
    }
    dialog.SetBusy(false);
    // The dialog ends with OK even when no face was found, so m_pFontDefinition can be null with
    // an answer of 1.
    dialog.EndModal(kAddFontOk);
}
