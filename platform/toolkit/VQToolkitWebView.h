#pragma once
// A web view in a dialog's client area (a browser engine behind it, not named here).
// The program decides which addresses load (every navigation of the page is asked
// first) and what an HTTP status of the page's main resource means. Pages get no access
// to local files beyond their own and no bridge to the program: no script handler of
// ours is ever installed.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/toolkit/VQToolkitControls.h"

class VQToolkitDialog;

class VQToolkitWebClient {
public:
    virtual ~VQToolkitWebClient() = default;
    // Whether the page may go to this address; a refused navigation does not happen.
    virtual bool MayLoad(const std::string& address) = 0;
    // Whether an HTTP status of a page's main resource is an error: the page is then not
    // shown, and OnNavigationError follows.
    virtual bool IsErrorStatus(int32_t status) = 0;
    // A page failed: its status was an error, or (status 0) it could not be loaded at all
    // (no answer, a refused certificate ...). Told from the loop, after the event.
    virtual void OnNavigationError(const std::string& /*address*/, int32_t /*status*/) {}
    virtual void OnLoaded(const std::string& /*address*/) {}
    // The history's back and forward states after a change.
    virtual void OnHistoryChanged(bool /*canGoBack*/, bool /*canGoForward*/) {}
};

class VQToolkitWebView {
public:
    // False when this build or machine cannot show web pages.
    static bool IsAvailable();

    VQToolkitWebView(VQToolkitDialog& parent, VQToolkitRect rect, VQToolkitWebClient& client);
    ~VQToolkitWebView();
    VQToolkitWebView(const VQToolkitWebView&) = delete;
    VQToolkitWebView& operator=(const VQToolkitWebView&) = delete;

    bool Exists() const;
    void Navigate(const std::string& address);
    void GoBack();
    void GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;
    void Cut();
    void Copy();
    void Paste();
    std::string GetAddress() const;
    std::string GetTitle() const;
    void SetRect(VQToolkitRect rect);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
