/*
 * Puts a browser view into each workspace frame and turns the frame's commands and activation into
 * addresses for it. The help frame navigates once, when it is made. The resources frame lets
 * m_pages choose the address and hands it AskTerms as a callback. Commands a frame does not take
 * itself fall through to the base frame and from there to the view.
 */
#include "studio/shell/window/VQAppWebFrames.h"

VQAppWebBrowserFrame::VQAppWebBrowserFrame(VQToolkitDialog& container, VQToolkitRect rect, std::string documentsFolder,
                                           std::string helpFolder, bool loopbackHttp)
    : m_pView(std::make_unique<VQAppWebBrowserView>(container, rect, std::move(documentsFolder), std::move(helpFolder),
                                                    loopbackHttp)) {}

VQAppWebBrowserFrame::~VQAppWebBrowserFrame() = default;

VQAppWebHelpFrame::VQAppWebHelpFrame(VQToolkitDialog& container, VQToolkitRect rect, std::string documentsFolder,
                                     std::string helpFolder)
    : VQAppWebBrowserFrame(container, rect, std::move(documentsFolder), helpFolder) {
    m_pView->Navigate(VQHelpStartAddress(helpFolder));
}

bool VQAppWebHelpFrame::OnCommand(uint32_t command) {
    // Reported as taken without any action; its check mark comes from IsCommandChecked.
    if (command == VQWebCommands::kIntegratedHelp) return true;
    return VQAppWebBrowserFrame::OnCommand(command);
}

VQAppWebResourcesFrame::VQAppWebResourcesFrame(VQToolkitDialog& container, VQToolkitRect rect,
                                               std::string documentsFolder, std::string helpFolder,
                                               VQWebAddresses addresses, VQWebTermsServices terms, bool loopbackHttp)
    : VQAppWebBrowserFrame(container, rect, documentsFolder, std::move(helpFolder), loopbackHttp),
      m_pages(std::move(addresses), documentsFolder, loopbackHttp), m_terms(std::move(terms)) {}

VQTermsOfUseModel::Outcome VQAppWebResourcesFrame::AskTerms() {
    // Without a flags service the model is asked with 0, and without a dialog service the answer
    // counts as Cancel, so a missing function is not called.
    const int32_t flags = m_terms.getWarningFlags ? m_terms.getWarningFlags() : 0;
    return m_termsModel.Ask(
        flags, [this] { return m_terms.askUser ? m_terms.askUser() : VQTermsOfUseModel::kAnswerCancel; },
        [this] {
            if (m_terms.clearNoticeFlag) m_terms.clearNoticeFlag();
        });
}

void VQAppWebResourcesFrame::OnActivate(bool active) {
    // AskTerms is passed uncalled, so the dialog can open only if m_pages calls for it; leaving
    // the workspace passes no such callback.
    m_pView->Navigate(active ? m_pages.OnActivate([this] { return AskTerms(); }) : m_pages.OnDeactivate());
}

bool VQAppWebResourcesFrame::OnCommand(uint32_t command) {
    switch (command) {
        case VQWebCommands::kFindThemes:
        case VQWebCommands::kCustomerSite:
        case VQWebCommands::kSupport:
        case VQWebCommands::kTutorials:
            m_pView->Navigate(m_pages.OnPageCommand(command, [this] { return AskTerms(); }));
            return true;
        default: return VQAppWebBrowserFrame::OnCommand(command);
    }
}

bool VQAppWebResourcesFrame::IsCommandEnabled(uint32_t command) const {
    switch (command) {
        case VQWebCommands::kFindThemes:
        case VQWebCommands::kCustomerSite:
        case VQWebCommands::kSupport:
        // The page commands stay enabled whatever the view's history is.
        case VQWebCommands::kTutorials: return true;
        default: return VQAppWebBrowserFrame::IsCommandEnabled(command);
    }
}
