// The web view: the toolkit's browser window on WebKitGTK, with WebKit's own settings
// and the main resource's HTTP status read from WebKit directly (the toolkit reports no
// status: a 404 page loads like any other).
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <string>

#include "platform/toolkit/VQToolkitControls_p.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitWebView.h"

struct VQToolkitWebView::Impl {
    VQToolkitWebClient& client;
    wxWebView* view = nullptr;  // owned by the dialog's window
    gulong loadHandler = 0;

    explicit Impl(VQToolkitWebClient& c) : client(c) {}

    WebKitWebView* Native() const { return view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr; }

    void ReportHistory() {
        if (view) client.OnHistoryChanged(view->CanGoBack(), view->CanGoForward());
    }

    // The page's main resource is in: its status decides whether the page may stay.
    static void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
        if (event != WEBKIT_LOAD_COMMITTED) return;
        auto* impl = static_cast<Impl*>(data);
        WebKitWebResource* resource = webkit_web_view_get_main_resource(web);
        WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
        const char* uri = webkit_web_view_get_uri(web);
        if (!response || !uri) return;
        const std::string address = uri;
        if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) return;
        const int32_t status = int32_t(webkit_uri_response_get_status_code(response));
        // Told from the loop, not from inside WebKit's signal.
        wxWebView* view = impl->view;
        view->CallAfter([impl, address, status] { impl->client.OnHttpStatus(address, status); });
    }
};

bool VQToolkitWebView::IsAvailable() { return wxWebView::IsBackendAvailable(wxWebViewBackendWebKit); }

VQToolkitWebView::VQToolkitWebView(VQToolkitDialog& parent, VQToolkitRect rect, VQToolkitWebClient& client)
    : m_impl(std::make_unique<Impl>(client)) {
    if (!IsAvailable()) return;
    wxWindow* owner = VQToolkitDialogWindow(parent);
    Impl* impl = m_impl.get();
    impl->view = wxWebView::New(owner, wxID_ANY, wxWebViewDefaultURLStr, wxPoint(rect.x, rect.y),
                                wxSize(rect.width, rect.height), wxWebViewBackendWebKit);
    if (!impl->view) return;
    if (WebKitWebView* web = impl->Native()) {
        WebKitSettings* settings = webkit_web_view_get_settings(web);
        // A page reaches no file but itself, opens no windows and reads no clipboard.
        webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
        webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        impl->loadHandler = g_signal_connect(web, "load-changed", G_CALLBACK(&Impl::OnLoadChanged), impl);
    }
    impl->view->EnableAccessToDevTools(false);
    impl->view->Bind(wxEVT_WEBVIEW_NAVIGATING, [impl](wxWebViewEvent& event) {
        if (!impl->client.MayLoad(event.GetURL().utf8_string())) event.Veto();
    });
    impl->view->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent&) {});  // no windows of its own
    impl->view->Bind(wxEVT_WEBVIEW_NAVIGATED, [impl](wxWebViewEvent&) { impl->ReportHistory(); });
    impl->view->Bind(wxEVT_WEBVIEW_LOADED, [impl](wxWebViewEvent& event) {
        impl->ReportHistory();
        impl->client.OnLoaded(event.GetURL().utf8_string());
    });
    impl->view->Bind(wxEVT_WEBVIEW_ERROR, [impl](wxWebViewEvent& event) {
        // A navigation the program refused is no failure.
        if (event.GetInt() == wxWEBVIEW_NAV_ERR_USER_CANCELLED) return;
        impl->client.OnLoadFailed(event.GetURL().utf8_string());
    });
}

VQToolkitWebView::~VQToolkitWebView() {
    if (WebKitWebView* web = m_impl->Native())
        if (m_impl->loadHandler) g_signal_handler_disconnect(web, m_impl->loadHandler);
    if (m_impl->view) {
        m_impl->view->DeletePendingEvents();
        m_impl->view->Destroy();
    }
}

bool VQToolkitWebView::Exists() const { return m_impl->view != nullptr; }

void VQToolkitWebView::Navigate(const std::string& address) {
    if (m_impl->view && m_impl->client.MayLoad(address)) m_impl->view->LoadURL(wxString::FromUTF8(address));
}

void VQToolkitWebView::GoBack() {
    if (m_impl->view && m_impl->view->CanGoBack()) m_impl->view->GoBack();
}

void VQToolkitWebView::GoForward() {
    if (m_impl->view && m_impl->view->CanGoForward()) m_impl->view->GoForward();
}

bool VQToolkitWebView::CanGoBack() const { return m_impl->view && m_impl->view->CanGoBack(); }

bool VQToolkitWebView::CanGoForward() const { return m_impl->view && m_impl->view->CanGoForward(); }

void VQToolkitWebView::Cut() {
    if (m_impl->view) m_impl->view->Cut();
}

void VQToolkitWebView::Copy() {
    if (m_impl->view) m_impl->view->Copy();
}

void VQToolkitWebView::Paste() {
    if (m_impl->view) m_impl->view->Paste();
}

std::string VQToolkitWebView::GetAddress() const {
    return m_impl->view ? m_impl->view->GetCurrentURL().utf8_string() : std::string();
}

std::string VQToolkitWebView::GetTitle() const {
    return m_impl->view ? m_impl->view->GetCurrentTitle().utf8_string() : std::string();
}

void VQToolkitWebView::SetRect(VQToolkitRect rect) {
    if (m_impl->view) m_impl->view->SetSize(rect.x, rect.y, rect.width, rect.height);
}
