// The publish commands: the viewer file, the projector, the take-away and the Flash
// movie, each through the save dialog, the status bar's progress and a message when it
// failed (VQPublishCommand).
#include <algorithm>

#include "platform/files/VQUserFolders.h"
#include "studio/shell/window/VQAppPresentationPublishView.h"
#include "studio/shell/window/VQAppSharingPage.h"
#include "studio/shell/window/VQStudioApplication.h"

namespace {

// BindPublishCommands and PublishOptionState both walk this table, so a command listed here gets
// its toggle handler and its check mark together. A toggle bound elsewhere and left out of the
// table would get no state from the document.
constexpr uint32_t kPublishOptionToggles[] = {
    VQPublishCommands::kIncludeTitle,   VQPublishCommands::kIncludePageNumbers, VQPublishCommands::kIncludeLabels,
    VQPublishCommands::kTitleBold,      VQPublishCommands::kTitleItalic,        VQPublishCommands::kTitleUnderline,
    VQPublishCommands::kBodyBold,       VQPublishCommands::kBodyItalic,         VQPublishCommands::kBodyUnderline,
    VQPublishCommands::kPlaybackButtons, VQPublishCommands::kClicksAdvancePlayback,
};

}  // namespace

// The handlers look up m_document, m_ribbon and m_sharing when a command runs, not when it is
// bound, so binding does not depend on a document being there. Each handler therefore makes its
// own null checks.
void VQStudioApplication::BindPublishCommands() {
    for (const VQPublishTargetInfo& target : VQPublishTargets::All()) {
        // The handler keeps a reference to the table's entry, not a copy, so the entries must live
        // as long as the binding.
        m_dispatcher.Bind(target.command, [this, &target](uint32_t) {
            if (!m_document) return;
            VQRunPublishCommand(target, *m_document, *this, VQUserDocumentsFolder());
            WriteTestState();
        });
    }
    // The settings' toggles change the presentation; their check marks are the document's.
    for (uint32_t command : kPublishOptionToggles) {
        m_dispatcher.Bind(command, [this](uint32_t id) {
            if (m_document) m_document->TogglePublishOption(id);
        });
    }
    // The value controls: their ribbon elements hold what was entered.
    for (uint32_t command :
         {VQPublishCommands::kTitleText, VQPublishCommands::kTitleFont, VQPublishCommands::kTitleSize,
          VQPublishCommands::kBodyFont, VQPublishCommands::kBodySize, VQPublishCommands::kTitleColor,
          VQPublishCommands::kBodyColor, VQPublishCommands::kPrintLayout, VQPublishCommands::kWayfoldLayout}) {
        // One handler serves all these controls: the id passed in tells Apply which ribbon element
        // to read. The preview is loaded again only while its page is showing, so choosing a
        // layout elsewhere does not switch pages.
        m_dispatcher.Bind(command, [this](uint32_t id) {
            if (!m_document || !m_ribbon) return;
            // A font without a bold or italic face turns those styles off: the bar shows it.
            if (VQPublishSettingsControls::Apply(m_ribbon->GetRibbon().GetModel(), *m_document, id))
                m_ribbon->WakeCaption();
            // The preview shows the layout chosen.
            if (id == VQPublishCommands::kWayfoldLayout && m_publishPreview && m_themeFrame &&
                m_themeFrame->GetView().GetPage() == VQAppThemeView::kPublishPage)
                ShowPublishPreview(true);
        });
    }
    // Wraps what the four step commands share: the checks come first, so a change may use
    // m_document and m_ribbon unchecked, and the layout comes last, after the categories have
    // changed. The change is captured by value because the lambda passed in is a temporary. With
    // the document closed a Done command does nothing here; LeavePublishSteps closes the step in
    // that case.
    auto step = [this](uint32_t command, auto&& change) {
        m_dispatcher.Bind(command, [this, change](uint32_t) {
            if (!m_document || !m_document->IsOpen() || !m_ribbon) return;
            change(m_ribbon->GetRibbon());
            m_ribbon->Relayout();
        });
    };
    // While a step's context is shown the caption's buttons (the workspaces) are off: its
    // Done is the way back.
    step(VQPublishCommands::kPrintOptions, [this](VQStudioRibbon& ribbon) {
        VQPublishSettingsControls::EnterPrintOptions(ribbon, *m_document);
        m_ribbon->EnableCaptionButtons(false);
    });
    step(VQPublishCommands::kPrintOptionsDone, [this](VQStudioRibbon& ribbon) {
        VQPublishSettingsControls::LeavePrintOptions(ribbon);
        m_ribbon->EnableCaptionButtons(true);
    });
    step(VQPublishCommands::kWayfold, [this](VQStudioRibbon& ribbon) {
        VQPublishSettingsControls::EnterTakeAwayLayout(ribbon, *m_document);
        m_ribbon->EnableCaptionButtons(false);
        ShowPublishPreview(true);
    });
    // Undoes kWayfold in full: the context, the caption's buttons and the preview page. Leaving
    // out one of the three would strand the user on the preview or with the buttons off.
    step(VQPublishCommands::kWayfoldDone, [this](VQStudioRibbon& ribbon) {
        VQPublishSettingsControls::LeaveTakeAwayLayout(ribbon);
        m_ribbon->EnableCaptionButtons(true);
        ShowPublishPreview(false);
    });
    // Sharing: the step, its pages, the upload and the status bar's Cancel.
    for (uint32_t command :
         {VQPublishCommands::kSocialMedia, VQPublishCommands::kSharingDone, VQPublishCommands::kSharingUpload,
          VQPublishCommands::kSharingManage, VQPublishCommands::kSharingApp, VQFrameCommands::kCancelOperation}) {
        m_dispatcher.Bind(command, [this](uint32_t id) {
            if (m_sharing) m_sharing->OnCommand(id);
        });
    }
    for (uint32_t command : {VQPublishCommands::kSharingTitle, VQPublishCommands::kSharingDescription}) {
        // The text is handed to m_sharing as it is entered, so a later upload command does not
        // have to read the ribbon.
        m_dispatcher.Bind(command, [this](uint32_t id) {
            if (!m_sharing || !m_ribbon) return;
            const VQRibbonElement* edit = m_ribbon->GetRibbon().GetModel().FindElement(int32_t(id));
            if (!edit) return;
            if (id == VQPublishCommands::kSharingTitle) m_sharing->SetTitle(edit->text);
            else m_sharing->SetDescription(edit->text);
            m_ribbon->WakeCaption();
        });
    }
}

// ---- the publish preview ----
void VQStudioApplication::ShowPublishPreview(bool show) {
    // Showing loads the document's take-away into the preview's model and then lends that model to
    // the document; hiding takes it back and returns to the stage. Calling it with true while the
    // preview is already up loads it afresh, which is how a newly chosen layout appears.
    if (!m_themeFrame || !m_document) return;
    VQAppThemeView& view = m_themeFrame->GetView();
    if (!show) {
        // The preview is emptied but kept, so the next show finds m_publishPreview set and skips
        // making it.
        if (m_publishPreview) m_publishPreview->Reset();
        m_document->SetPublishPreview(nullptr);
        // Another page the user has moved to meanwhile is left alone.
        if (view.GetPage() == VQAppThemeView::kPublishPage) view.ShowPage(VQAppThemeView::kStagePage);
        WriteTestState();
        return;
    }
    if (!m_document->IsOpen()) return;
    if (!m_publishPreview) {
        auto preview = std::make_unique<VQAppPresentationPublishView>(view.GetPageWindow(VQAppThemeView::kPublishPage),
                                                                      [this] { WriteTestState(); });
        // The page owns the preview once it is moved in below; this is a plain pointer, which
        // DetachPublishPreview must clear before the page lets go of its content.
        m_publishPreview = preview.get();
        view.SetPageContent(VQAppThemeView::kPublishPage, std::move(preview));
    }
    view.ShowPage(VQAppThemeView::kPublishPage);
    // The document may still hold this same model from an earlier show, so it is taken away before
    // the load rewrites it. If the load fails the document is left without a preview, while the
    // page stays up behind the message.
    m_document->SetPublishPreview(nullptr);
    std::string problem;
    if (m_document->LoadPublishPreview(m_publishPreview->GetModel(), problem)) {
        m_document->SetPublishPreview(&m_publishPreview->GetModel());
        m_publishPreview->TakeFocus();
    } else {
        ShowMessage(problem, VQMessageButtons::kOk, VQMessageIcon::kStop);
    }
    WriteTestState();
}

// The preview goes before its document: its take-away was the document's.
void VQStudioApplication::DetachPublishPreview() {
    // The document's pointer goes first, then ours, and the page's content last, so that neither
    // points to the preview when its owner drops it. A second call finds null and returns.
    if (!m_publishPreview) return;
    if (m_document) m_document->SetPublishPreview(nullptr);
    m_publishPreview = nullptr;
    if (m_themeFrame) m_themeFrame->GetView().SetPageContent(VQAppThemeView::kPublishPage, nullptr);
}

// A document that goes takes the print options and take-away layout steps with it, and
// the caption's buttons come back.
void VQStudioApplication::LeavePublishSteps() {
    if (!m_ribbon) return;
    VQStudioRibbon& ribbon = m_ribbon->GetRibbon();
    bool left = false;
    for (int32_t context : {VQStudioRibbon::kPrintOptionsContext, VQPublishSettingsControls::kTakeAwayLayoutContext}) {
        const std::vector<VQRibbonCategory*> categories = ribbon.GetModel().FindContextCategories(context);
        // A context without categories counts as not shown, since none_of is true for an empty
        // range.
        if (std::none_of(categories.begin(), categories.end(), [](const VQRibbonCategory* c) { return c->visible; }))
            continue;
        if (context == VQStudioRibbon::kPrintOptionsContext) VQPublishSettingsControls::LeavePrintOptions(ribbon);
        else VQPublishSettingsControls::LeaveTakeAwayLayout(ribbon);
        left = true;
    }
    // With neither step open the caption's buttons are not touched: the sharing step may have
    // turned them off, and they are its own to bring back.
    if (!left) return;
    m_ribbon->EnableCaptionButtons(true);
    m_ribbon->Relayout();
}

// ---- sharing's host ----
void VQStudioApplication::ShowSharingRibbon(bool show) {
    if (!m_ribbon) return;
    VQPublishSettingsControls::ShowStep(m_ribbon->GetRibbon(), VQPublishSettingsControls::kSharingContext, show);
    if (show && m_document) {
        // The edits show what the presentation keeps.
        const auto [title, description] = m_document->GetSharingTexts();
        VQRibbonModel& model = m_ribbon->GetRibbon().GetModel();
        if (VQRibbonElement* edit = model.FindElement(int32_t(VQPublishCommands::kSharingTitle))) edit->text = title;
        if (VQRibbonElement* edit = model.FindElement(int32_t(VQPublishCommands::kSharingDescription)))
            edit->text = description;
    }
    // The workspaces stay as they are until the sharing steps are done.
    m_ribbon->EnableCaptionButtons(!show);
    m_ribbon->Relayout();
    WriteTestState();
}

// The sharing commands' states turn off while an upload runs: the bar is drawn again.
void VQStudioApplication::EnableRibbon(bool) {
    if (m_ribbon) m_ribbon->WakeCaption();
    WriteTestState();
}

void VQStudioApplication::ShowSharingPage(bool show) {
    if (!m_themeFrame) return;
    VQAppThemeView& view = m_themeFrame->GetView();
    if (show) {
        view.ShowPage(VQAppThemeView::kSharingPage);
    } else {
        // The page is parked, not destroyed, so OpenSharingPage can use it again. It may be null
        // here if no address was opened.
        if (m_sharingPage) m_sharingPage->Park();
        if (view.GetPage() == VQAppThemeView::kSharingPage) view.ShowPage(VQAppThemeView::kStagePage);
    }
    WriteTestState();
}

void VQStudioApplication::OpenSharingPage(const std::string& address) {
    if (!m_themeFrame) return;
    // Made at the first address and reused for later ones. The frame's view owns it, so
    // CloseThemeFrame clears m_sharingPage and the next frame gets a new page. Nothing here brings
    // the page to the front; ShowSharingPage does that.
    if (!m_sharingPage) {
        VQAppThemeView& view = m_themeFrame->GetView();
        auto page = std::make_unique<VQAppSharingPage>(view.GetPageWindow(VQAppThemeView::kSharingPage),
                                                       m_folders.documents, m_folders.help, m_probe.webLoopback);
        m_sharingPage = page.get();
        view.SetPageContent(VQAppThemeView::kSharingPage, std::move(page));
    }
    m_sharingPage->Navigate(address);
    WriteTestState();
}

void VQStudioApplication::ShowSharingMessage(const std::string& text, const std::string& caption) {
    // The caption is not passed on; it only picks the icon. "Error", spelled exactly so, gives the
    // stop icon, and other captions give the information icon.
    ShowMessage(text, VQMessageButtons::kOk, caption == "Error" ? VQMessageIcon::kStop : VQMessageIcon::kInformation);
}

void VQStudioApplication::ShowSharingProgress(bool show) {
    ShowProgress(show, false);
    WriteTestState();
}

void VQStudioApplication::SetSharingProgress(int percent) {
    SetProgress(percent, nullptr);
    WriteTestState();
}

// Only a Yes lets the presentation go to the service.
bool VQStudioApplication::AcceptSharingTerms() {
    // Without m_web nobody can be asked, and the answer is no.
    return m_web && m_web->AskTermsOfUse() == VQTermsOfUseModel::Outcome::accepted;
}

void VQStudioApplication::RunOnInterfaceThread(std::function<void()> task) {
    // Reports that arrive after the sharing has gone (the program ends) are dropped.
    VQToolkitCallAfter([this, task = std::move(task)] {
        // Tested when the task runs rather than when it is posted, because m_sharing can go in
        // between.
        if (m_sharing) task();
    });
}

// An empty result means the command is not answered here, which differs from a state of false.
// Sharing is asked first; a command it has no state for, say kTitleBold, is then found in the
// toggle table and answered by the document, while one such as kPrintOptions falls through to
// empty.
std::optional<std::pair<bool, bool>> VQStudioApplication::PublishOptionState(uint32_t command) const {
    if (!m_document || !m_document->IsOpen()) return std::nullopt;
    if (m_sharing)
        if (std::optional<std::pair<bool, bool>> state = m_sharing->GetState(command)) return state;
    for (uint32_t toggle : kPublishOptionToggles)
        if (toggle == command) return m_document->GetPublishOptionState(command);
    return std::nullopt;
}

bool VQStudioApplication::ChoosePublishPath(const VQPublishTargetInfo& target, std::string& path) {
    // The path goes into the dialog as it stands and comes back as the user's choice; false means
    // none was made.
    return VQToolkitChooseSaveFile(m_frame.get(), "Save As", target.filter, path);
}

// Unlike ShowSharingProgress this writes no test state; the publish target's handler does so once
// the command returns.
void VQStudioApplication::ShowPublishProgress(bool show) { ShowProgress(show, true); }

void VQStudioApplication::ShowPublishFailure(const std::string& text) {
    ShowMessage(text, VQMessageButtons::kOk, VQMessageIcon::kStop);
}
