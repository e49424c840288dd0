// The web view: the toolkit's browser window on WebKitGTK, with WebKit's own settings
// and the main resource's HTTP status read from WebKit's answer (the toolkit reports no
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
    gulong policyHandler = 0;
    std::string refused;  // the address whose answer was dropped last
    // The address of the navigation that began last (empty: not known, after back or
    // forward). A load it interrupted fails with the older address: no failure to show.
    std::string latest;

    explicit Impl(VQToolkitWebClient& c) : client(c) {}

    WebKitWebView* Native() const { return view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr; }

    void ReportHistory() {
        if (view) client.OnHistoryChanged(view->CanGoBack(), view->CanGoForward());
    }

    // Told from the loop, not from inside WebKit's signal.
    void ReportError(const std::string& address, int32_t status) {
        if (!view) return;
        view->CallAfter([this, address, status] {
            if (!IsSuperseded(address)) client.OnNavigationError(address, status);
        });
    }
    bool IsSuperseded(const std::string& address) const { return !latest.empty() && address != latest; }

    // The page's main resource answered: an error status drops it before it is shown
    // (so it never enters the history), and the client is told.
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
        if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        auto* impl = static_cast<Impl*>(data);
        auto* answer = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_main_frame_main_resource(answer)) return FALSE;
        WebKitURIResponse* response = webkit_response_policy_decision_get_response(answer);
        const char* uri = response ? webkit_uri_response_get_uri(response) : nullptr;
        if (!uri) return FALSE;
        const std::string address = uri;
        if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) return FALSE;
        const int32_t status = int32_t(webkit_uri_response_get_status_code(response));
        if (!impl->client.IsErrorStatus(status)) return FALSE;
        webkit_policy_decision_ignore(decision);
        impl->refused = address;
        impl->ReportError(address, status);
        return TRUE;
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
        impl->policyHandler = g_signal_connect(web, "decide-policy", G_CALLBACK(&Impl::OnDecidePolicy), impl);
    }
    impl->view->EnableAccessToDevTools(false);
    impl->view->Bind(wxEVT_WEBVIEW_NAVIGATING, [impl](wxWebViewEvent& event) {
        const std::string address = event.GetURL().utf8_string();
        if (!impl->client.MayLoad(address)) event.Veto();
        else impl->latest = address;
    });
    impl->view->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent&) {});  // no windows of its own
    impl->view->Bind(wxEVT_WEBVIEW_NAVIGATED, [impl](wxWebViewEvent&) { impl->ReportHistory(); });
    impl->view->Bind(wxEVT_WEBVIEW_LOADED, [impl](wxWebViewEvent& event) {
        impl->ReportHistory();
        impl->client.OnLoaded(event.GetURL().utf8_string());
    });
    impl->view->Bind(wxEVT_WEBVIEW_ERROR, [impl](wxWebViewEvent& event) {
        // A navigation the program refused, or an answer it dropped, is no failure of its own.
        const std::string address = event.GetURL().utf8_string();
        if (event.GetInt() == wxWEBVIEW_NAV_ERR_USER_CANCELLED || address == impl->refused ||
            impl->IsSuperseded(address))
            return;
        impl->ReportError(address, 0);
    });
}

VQToolkitWebView::~VQToolkitWebView() {
    if (WebKitWebView* web = m_impl->Native())
        if (m_impl->policyHandler) g_signal_handler_disconnect(web, m_impl->policyHandler);
    if (m_impl->view) {
        m_impl->view->DeletePendingEvents();
        m_impl->view->Destroy();
    }
}

bool VQToolkitWebView::Exists() const { return m_impl->view != nullptr; }

void VQToolkitWebView::Navigate(const std::string& address) {
    if (!m_impl->view || !m_impl->client.MayLoad(address)) return;
    m_impl->latest = address;
    m_impl->view->LoadURL(wxString::FromUTF8(address));
}

void VQToolkitWebView::GoBack() {
    if (!m_impl->view || !m_impl->view->CanGoBack()) return;
    m_impl->latest.clear();
    m_impl->view->GoBack();
}

void VQToolkitWebView::GoForward() {
    if (!m_impl->view || !m_impl->view->CanGoForward()) return;
    m_impl->latest.clear();
    m_impl->view->GoForward();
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
