#pragma once
// The theme view's sharing page: the social-media view (a web view of the sharing
// service's pages) filling the page while the sharing steps run.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "studio/shell/app/VQAppSlotContent.h"
#include "studio/shell/window/VQAppWebBrowserView.h"

class VQAppSharingPage : public VQAppSlotContent {
public:
    // page: the theme view's sharing page; documentsFolder and helpFolder: the local
    // pages (VQAppWebBrowserView); loopbackHttp: the tests' plain http server loads too.
    VQAppSharingPage(VQToolkitDialog& page, std::string documentsFolder, std::string helpFolder, bool loopbackHttp);

    // Goes to the service's page (the blank page when the view may not load it).
    void Navigate(const std::string& address);
    // Parks the view on the blank page: nothing of the service plays on unseen.
    void Park();
    // The address asked for last (the view's own may still be on its way).
    const std::string& GetRequested() const { return m_requested; }

    // ---- VQAppSlotContent ----
    void OnSlotSize(int32_t width, int32_t height) override;
    // "sharing-page <address asked for>" and "sharing-view <address shown>".
    void WriteState(std::ostream& out) const override;

private:
    std::unique_ptr<VQAppSocialMediaView> m_view;
    std::string m_requested;
};
