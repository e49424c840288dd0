/*
 * Edits the name and pixel size of an aspect ratio, with a spin beside each number. DoModal fills
 * the controls from m_aspect, and while it runs edit and spin follow each other: a scroll writes
 * the edit's text, and leaving the edit moves the spin. OnOK reads only the edits, lets the model
 * check them and writes m_aspect just before the dialog ends, so a cancelled dialog leaves it as
 * it was. The control objects live only as long as DoModal runs.
 */
#include "studio/shell/window/VQAppDialogEditAspect.h"

#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/dialogs/VQEditAspectModel.h"
#include "studio/shell/dialogs/VQMessageBoxModel.h"
#include "studio/shell/window/VQAppEdits.h"
#include "studio/shell/window/VQAppMessageBox.h"
#include "studio/shell/window/VQSpinButtonControl.h"

namespace {

constexpr int32_t kAspectOk = 1, kAspectCancel = 2;

}  // namespace

VQAppDialogEditAspect::VQAppDialogEditAspect(VQToolkitFrame* parent) : m_parent(parent) {}

VQAppDialogEditAspect::~VQAppDialogEditAspect() {
    // The spins' windows go with the dialog's.
    m_dialog.reset();
}

bool VQAppDialogEditAspect::Edit(VQToolkitFrame* parent, std::string& name, int32_t& width, int32_t& height) {
    VQAppDialogEditAspect dialog(parent);
    dialog.m_aspect.SetName(VQString::FromUtf8(name).c_str());
    dialog.m_aspect.SetSizePixels(width, height);
    // On any answer but OK the caller's name, width and height are left untouched.
    if (dialog.DoModal() != 1) return false;
    name = dialog.m_aspect.GetName().ToUtf8();
    dialog.m_aspect.GetSizeInPixels(width, height);
    return true;
}

int32_t VQAppDialogEditAspect::DoModal() {
    using Model = VQEditAspectModel;
    m_dialog = std::make_unique<VQToolkitDialog>(m_parent, "Edit Aspect Ratio", 360, 118, true);
    VQToolkitDialog& dialog = *m_dialog;
    int32_t width = 0, height = 0;
    m_aspect.GetSizeInPixels(width, height);
    // The model turns the stored size into both the edit texts and the spin positions, so each
    // pair starts out matching.
    const Model::Fields fields = Model::Open(m_aspect.GetName().ToUtf8(), width, height);

    dialog.AddText(0, "Aspect Name", {10, 14, 90, 20});
    m_nameEdit = std::make_unique<VQSimpleEdit>(dialog, Model::kNameEdit, fields.name, VQToolkitRect{105, 8, 245, 28});
    dialog.AddText(0, "Pixel Width", {10, 48, 90, 20});
    m_widthEdit = std::make_unique<VQIntegerKeyStrokeEdit>(dialog, Model::kWidthEdit, fields.widthText,
                                                           VQToolkitRect{105, 42, 80, 28});
    m_widthSpin = std::make_unique<VQSpinButtonControl>(
        dialog, Model::kWidthSpin, VQToolkitRect{186, 42, 18, 28}, nullptr,
        [this](int32_t position, bool) { OnSpinScroll(Model::kWidthEdit, position); });
    dialog.AddText(0, "Pixel Height", {10, 82, 90, 20});
    m_heightEdit = std::make_unique<VQIntegerKeyStrokeEdit>(dialog, Model::kHeightEdit, fields.heightText,
                                                            VQToolkitRect{105, 76, 80, 28});
    m_heightSpin = std::make_unique<VQSpinButtonControl>(
        dialog, Model::kHeightSpin, VQToolkitRect{186, 76, 18, 28}, nullptr,
        [this](int32_t position, bool) { OnSpinScroll(Model::kHeightEdit, position); });
    // The range is set before the positions below, so each position is given to a spin that
    // already has its final limits.
    for (VQSpinButtonControl* spin : {m_widthSpin.get(), m_heightSpin.get()}) spin->SetRange(Model::kSpinMinimum, Model::kSpinMaximum);
    m_widthSpin->SetPosition(fields.widthSpin);
    m_heightSpin->SetPosition(fields.heightSpin);
    dialog.AddButton(kAspectOk, "OK", {255, 42, 95, 28}, true);
    dialog.AddButton(kAspectCancel, "Cancel", {255, 76, 95, 28});
    // Installed once all edits and spins exist, because OnCommand reaches for them.
    dialog.SetCommandHandler([this](int32_t id, int32_t code) { OnCommand(id, code); });
    dialog.SetFocus(Model::kNameEdit);
    const int32_t answer = dialog.ShowModal(kAspectCancel);
    // Spins and edits were built on the dialog, and the edits are used through it, so they are
    // dropped before it. From here GetWidthSpin returns null again.
    m_widthSpin.reset();
    m_heightSpin.reset();
    m_nameEdit.reset();
    m_widthEdit.reset();
    m_heightEdit.reset();
    m_dialog.reset();
    return answer;
}

void VQAppDialogEditAspect::OnSpinScroll(int32_t editId, int32_t position) {
    m_dialog->SetText(editId, VQEditAspectModel::TextOfSpinPosition(position));
    // Focus and selection go to the edit after each scroll, so typing a digit replaces the whole
    // number instead of adding to it.
    m_dialog->SetFocus(editId);
    m_dialog->SelectAll(editId);
}

void VQAppDialogEditAspect::OnCommand(int32_t id, int32_t code) {
    using Model = VQEditAspectModel;
    // A typed number reaches its spin only when the edit loses the focus. After typing 640 and
    // leaving the field, the spin is moved to the position the model gives for "640", and the next
    // arrow press goes on from there rather than from the old size.
    if (code == VQToolkitNotify::kKillFocus && (id == Model::kWidthEdit || id == Model::kHeightEdit)) {
        VQSpinButtonControl* spin = id == Model::kWidthEdit ? m_widthSpin.get() : m_heightSpin.get();
        // The spin is null once DoModal has reset it, while the dialog and this handler still
        // stand.
        if (spin) spin->SetPosition(Model::SpinPositionOfText(m_dialog->GetText(id)));
    } else if (code == VQToolkitNotify::kEnter || (id == kAspectOk && code == VQToolkitNotify::kClicked)) {
        // Enter in any field ends the dialog through the default button.
        OnOK();
    } else if (id == kAspectCancel && code == VQToolkitNotify::kClicked) {
        m_dialog->EndModal(kAspectCancel);
    }
}

void VQAppDialogEditAspect::OnOK() {
    using Model = VQEditAspectModel;
    // Works on the edits' present text, so a number typed just before Enter counts although its
    // spin has not followed yet.
    const Model::Commit commit = Model::Check(m_dialog->GetText(Model::kNameEdit), m_dialog->GetText(Model::kWidthEdit),
                                              m_dialog->GetText(Model::kHeightEdit));
    if (!commit.accepted) {
        VQAppMessageBox box(VQMessageBoxTemplateOf(VQMessageButtons::kOk), m_parent, commit.message, "Warning",
                            VQMessageBoxIconCodeOf(VQMessageIcon::kExclamation), false);
        box.DoModal();
        // The model names the field it refused; selecting its text lets the user type over it.
        // m_aspect is still unchanged here.
        m_dialog->SetFocus(commit.focusControl);
        m_dialog->SelectAll(commit.focusControl);
        return;
    }
    // Stored before EndModal, since Edit reads m_aspect back as soon as DoModal returns.
    m_aspect.SetName(VQString::FromUtf8(commit.name).c_str());
    m_aspect.SetSizePixels(commit.width, commit.height);
    m_dialog->EndModal(kAspectOk);
}
