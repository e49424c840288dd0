/*
 * Wraps a toolkit web view and acts as its client: requests go down through m_view, and the view's
 * questions and news come back through the private overrides. MayLoad decides on an address, a
 * failed load turns into a navigation to the local error page, and a finished load or a changed
 * history ends in the owner's change handler. The methods that use m_view test it first, because
 * it stays null until the constructor's last statement is done.
 */
#include "studio/shell/window/VQAppWebBrowserView.h"

#include <filesystem>
#include <fstream>

#include "platform/toolkit/VQToolkitDialogs.h"

namespace {

constexpr const char* kNavigationErrorPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Page not available</title></head>\n"
    "<body style=\"font-family: sans-serif; margin: 2em;\">\n<h2>This page is not available</h2>\n"
    "<p>The page could not be loaded. Check the connection to the internet, then try again later.</p>\n"
    "</body></html>\n";
constexpr const char* kBlankPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title></title></head><body></body></html>\n";

}  // namespace

VQAppWebBrowserView::VQAppWebBrowserView(VQToolkitDialog& parent, VQToolkitRect rect, std::string documentsFolder,
                                         std::string helpFolder, bool loopbackHttp)
    : m_documentsFolder(std::move(documentsFolder)), m_helpFolder(std::move(helpFolder)),
      m_loopbackHttp(loopbackHttp) {
    // The pages go to disk before the view exists, so that the error and blank addresses have a
    // file behind them from the first navigation on.
    WriteLocalPages(m_documentsFolder);
    // The client base is private, so only code inside this class may convert to it; make_unique
    // could not do so from a plain *this.
    VQToolkitWebClient& client = *this;
    m_view = std::make_unique<VQToolkitWebView>(parent, rect, client);
}

VQAppWebBrowserView::~VQAppWebBrowserView() = default;

void VQAppWebBrowserView::WriteLocalPages(const std::string& documentsFolder) {
    if (documentsFolder.empty()) return;
    const std::filesystem::path folder = std::filesystem::path(documentsFolder) / "HTML";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& [name, text] : {std::pair{"NavigationError.html", kNavigationErrorPage}, std::pair{"Blank.html", kBlankPage}}) {
        const std::filesystem::path page = folder / name;
        // A page already there is kept, even if its text differs from the constants above.
        if (std::filesystem::exists(page, error)) continue;
        std::ofstream(page) << text;
    }
}

bool VQAppWebBrowserView::Exists() const { return m_view && m_view->Exists(); }

void VQAppWebBrowserView::Navigate(const std::string& address) {
    if (m_view) m_view->Navigate(address);
}

bool VQAppWebBrowserView::MayLoad(const std::string& address) {
    // One matching rule is enough; the loopback rule counts only when the constructor was given
    // loopbackHttp.
    return VQIsRemotePageAllowed(address) || VQIsLocalPageAllowed(address, m_documentsFolder, m_helpFolder) ||
           (m_loopbackHttp && VQIsLoopbackHttpAddress(address));
}

void VQAppWebBrowserView::OnNavigationError(const std::string&, int32_t) {
    Navigate(VQErrorPageAddress(m_documentsFolder));
}

void VQAppWebBrowserView::OnLoaded(const std::string&) {
    if (m_onChange) m_onChange();
}

void VQAppWebBrowserView::OnHistoryChanged(bool canGoBack, bool canGoForward) {
    // Both flags are stored before the handler runs, so a handler that asks IsCommandEnabled gets
    // the new state.
    m_bCanGoBack = canGoBack;
    m_bCanGoForward = canGoForward;
    if (m_onChange) m_onChange();
}

bool VQAppWebBrowserView::OnCommand(uint32_t command) {
    if (!m_view) return false;
    // True means the command was recognised, not that the page moved or text was copied.
    switch (command) {
        case VQWebCommands::kNavigateBack: m_view->GoBack(); return true;
        case VQWebCommands::kNavigateForward: m_view->GoForward(); return true;
        case VQWebCommands::kCut:
        case VQWebCommands::kEditCut: m_view->Cut(); return true;
        case VQWebCommands::kCopy:
        case VQWebCommands::kEditCopy: m_view->Copy(); return true;
        case VQWebCommands::kPaste:
        case VQWebCommands::kEditPaste: m_view->Paste(); return true;
        default: return false;
    }
}

bool VQAppWebBrowserView::IsCommandEnabled(uint32_t command) const {
    if (command == VQWebCommands::kNavigateBack) return m_bCanGoBack;
    if (command == VQWebCommands::kNavigateForward) return m_bCanGoForward;
    return true;
}

std::string VQAppWebBrowserView::GetAddress() const { return m_view ? m_view->GetAddress() : std::string(); }

void VQAppWebBrowserView::SetRect(VQToolkitRect rect) {
    if (m_view) m_view->SetRect(rect);
}

void VQAppSocialMediaView::OnInitialUpdate(const VQWebAddresses& addresses) {
    const std::string address = VQCustomerManagerAddress(addresses);
    // Only the remote rule is asked here, so loopbackHttp makes no difference to this page.
    if (VQIsRemotePageAllowed(address)) Navigate(address);
    else NavigateBlank();
}
