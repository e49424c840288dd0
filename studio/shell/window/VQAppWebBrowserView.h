#pragma once
// VQAppWebBrowserView: the Studio's web view on the toolkit (the help and resources
// workspaces, the social-media view). It loads https pages and the Studio's own local
// pages only, shows the local error page for every HTTP status from 400 up and for a
// page that cannot be loaded at all, and offers back, forward, cut, copy and paste.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/toolkit/VQToolkitWebView.h"
#include "studio/shell/web/VQWebPages.h"

class VQToolkitDialog;

class VQAppWebBrowserView : private VQToolkitWebClient {
public:
    // documentsFolder holds HTML/NavigationError.html and HTML/Blank.html (written when
    // missing); helpFolder the help pages. loopbackHttp lets plain http pages of this
    // machine (127.0.0.1) load, for tests.
    VQAppWebBrowserView(VQToolkitDialog& parent, VQToolkitRect rect, std::string documentsFolder,
                        std::string helpFolder, bool loopbackHttp = false);
    ~VQAppWebBrowserView() override;

    bool Exists() const;
    void Navigate(const std::string& address);
    void NavigateBlank() { Navigate(VQBlankPageAddress(m_documentsFolder)); }
    // The commands of the Navigate and Edit menus; true when the view took it.
    bool OnCommand(uint32_t command);
    bool IsCommandEnabled(uint32_t command) const;
    std::string GetAddress() const;
    void SetRect(VQToolkitRect rect);
    const std::string& GetDocumentsFolder() const { return m_documentsFolder; }
    // Called whenever the page or the history changed.
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

    // Writes the local error and blank pages into documentsFolder/HTML when missing.
    static void WriteLocalPages(const std::string& documentsFolder);

private:
    // ---- VQToolkitWebClient ----
    bool MayLoad(const std::string& address) override;
    bool IsErrorStatus(int32_t status) override { return VQIsNavigationError(status); }
    void OnNavigationError(const std::string& address, int32_t status) override;
    void OnLoaded(const std::string& address) override;
    void OnHistoryChanged(bool canGoBack, bool canGoForward) override;

    std::string m_documentsFolder, m_helpFolder;
    bool m_loopbackHttp;
    bool m_bCanGoBack = false, m_bCanGoForward = false;
    std::function<void()> m_onChange;
    std::unique_ptr<VQToolkitWebView> m_view;
};

// The social-media view: a browser view that opens the maker's customer manager page.
class VQAppSocialMediaView : public VQAppWebBrowserView {
public:
    using VQAppWebBrowserView::VQAppWebBrowserView;
    // Goes to the customer manager page of the server (the blank page without one).
    void OnInitialUpdate(const VQWebAddresses& addresses);
};
