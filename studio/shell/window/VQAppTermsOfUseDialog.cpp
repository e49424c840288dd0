/*
 * Shows the terms in a modal dialog built afresh on each DoModal call, and returns the id of the
 * button that closed it or the cancel answer. The button ids are the model's answers, so no
 * translation is needed between a click and the result.
 */
#include "studio/shell/window/VQAppTermsOfUseDialog.h"

#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/dialogs/VQTermsOfUseModel.h"
#include "studio/shell/window/VQAppSharedFonts.h"

// The text is built on the first call and kept, so the returned reference stays valid after the
// call.
const std::string& VQAppTermsOfUseDialog::TermsHtml() {
    static const std::string html =
        "<html><body>"
        "<p><b>Use of the web site</b></p>"
        "<p>The pages shown in Corvantide Studio come from Velquar's web site. They are offered as they are; "
        "Velquar may change or withdraw them at any time.</p>"
        "<p><b>What you share</b></p>"
        "<p>When you publish or share a presentation through the web site or a social-media service, you confirm "
        "that you hold the rights to everything it contains, and you allow the service to store and show it as "
        "you choose. You remain the owner of your work.</p>"
        "<p><b>Conduct</b></p>"
        "<p>Do not share content that is unlawful, that infringes the rights of others, or that carries harmful "
        "code. Velquar may remove such content.</p>"
        "<p><b>Privacy</b></p>"
        "<p>The Studio sends nothing about you or your presentations unless you choose to share them.</p>"
        "</body></html>";
    return html;
}

int32_t VQAppTermsOfUseDialog::DoModal() {
    using Model = VQTermsOfUseModel;
    VQToolkitDialog dialog(m_parent, "Terms of Use", 590, 520, true);
    VQToolkitTextStyle heading;
    // Asking for this font makes the shared fonts first if no frame has done so.
    heading.font = VQSharedToolkitFont(VQSharedFontPlace::termsTitle);
    dialog.AddText(kTitleControl, "Velquar Web Site and Social Media Terms of Use", {10, 10, 570, 22}, heading);
    dialog.AddText(kIntroControl, "Please read the following terms of use carefully before continuing.",
                   {10, 34, 570, 20});
    dialog.AddHtml(kTextControl, TermsHtml(), {9, 58, 572, 388});
    VQToolkitTextStyle centred;
    centred.centred = true;
    dialog.AddText(kQuestionControl, "Do you accept the terms of use?", {10, 454, 570, 20}, centred);
    // The two 92-wide buttons with a gap of 10 span 198 to 392, which centres them on 295, half of
    // the 590 width.
    dialog.AddButton(Model::kAnswerYes, "Yes", {198, 482, 92, 28}, true);
    dialog.AddButton(Model::kAnswerNo, "No", {300, 482, 92, 28});
    // The handler ends the dialog only for a click on Yes or No; other notifications and controls
    // leave it open. It holds the local dialog by reference, which works because ShowModal returns
    // before the dialog is destroyed.
    dialog.SetCommandHandler([&dialog](int32_t id, int32_t code) {
        if (code == VQToolkitNotify::kClicked && (id == Model::kAnswerYes || id == Model::kAnswerNo)) dialog.EndModal(id);
    });
    dialog.SetFocus(Model::kAnswerYes);
    return dialog.ShowModal(Model::kAnswerCancel);
}
