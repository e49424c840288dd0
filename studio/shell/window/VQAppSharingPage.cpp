/*
 * Fills a dialog page with a social-media web view and remembers the address last asked for apart
 * from the one the view reports. The view takes the page's client size at construction and follows
 * OnSlotSize from then on.
 */
#include "studio/shell/window/VQAppSharingPage.h"

#include "platform/toolkit/VQToolkitDialogs.h"

VQAppSharingPage::VQAppSharingPage(VQToolkitDialog& page, std::string documentsFolder, std::string helpFolder,
                                   bool loopbackHttp) {
    int32_t width = 0, height = 0;
    page.GetClientSize(width, height);
    m_view = std::make_unique<VQAppSocialMediaView>(page, VQToolkitRect{0, 0, width, height},
                                                    std::move(documentsFolder), std::move(helpFolder), loopbackHttp);
}

void VQAppSharingPage::Navigate(const std::string& address) {
    m_requested = address;
    m_view->Navigate(address);
}

void VQAppSharingPage::Park() {
    // With the request cleared, a parked page writes an empty address after "sharing-page".
    m_requested.clear();
    m_view->NavigateBlank();
}

void VQAppSharingPage::OnSlotSize(int32_t width, int32_t height) { m_view->SetRect({0, 0, width, height}); }

void VQAppSharingPage::WriteState(std::ostream& out) const {
    out << "sharing-page " << m_requested << "\n"
        << "sharing-view " << m_view->GetAddress() << "\n";
}
