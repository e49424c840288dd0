#pragma once
// The web views' pages without a browser: the local pages as file addresses, which
// addresses a view may load, which navigation results show the local error page, and
// the resources workspace's page commands with the terms of use in front of the
// customer site.

#include <cstdint>
#include <functional>
#include <string>

#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/dialogs/VQTermsOfUseModel.h"


// The maker's web addresses: settings, empty unless set (an empty address loads the
// blank page). Remote ones must be https.
struct VQWebAddresses {
    std::string home, themes, customerSite, support, tutorials, server;
};

// "file://" and the absolute path with every byte outside the unreserved set and "/"
// percent-encoded; empty for a relative path.
std::string VQFileAddress(const std::string& absolutePath);
// The documents folder's HTML/NavigationError.html and HTML/Blank.html, and the help
// folder's default.htm.
std::string VQErrorPageAddress(const std::string& documentsFolder);
std::string VQBlankPageAddress(const std::string& documentsFolder);
std::string VQHelpStartAddress(const std::string& helpFolder);

// A view loads only https pages and the local pages (file addresses under one of the
// given folders, without ".." steps).
bool VQIsRemotePageAllowed(const std::string& address);
bool VQIsLocalPageAllowed(const std::string& address, const std::string& documentsFolder,
                          const std::string& helpFolder);

// A plain http address of this machine's loopback address (127.0.0.1), which tests let
// the views load.
bool VQIsLoopbackHttpAddress(const std::string& address);

// Every HTTP status from 400 up, and the browser's own failures (reported as negative
// or zero), show the error page.
bool VQIsNavigationError(int32_t httpStatus);

// The customer manager page of the maker's server, for the social-media view; empty
// without a server address.
std::string VQCustomerManagerAddress(const VQWebAddresses& addresses);

class VQResourcesPages {
public:
    // loopbackHttp: plain http addresses of the loopback address are loadable too (tests).
    VQResourcesPages(VQWebAddresses addresses, std::string documentsFolder, bool loopbackHttp = false);

    uint32_t GetPageCommand() const { return m_pageCommand; }
    // A page command: the address to go to. The customer site first asks for the terms
    // (askTerms: accepted or refused); a refusal goes to the home page and leaves the
    // page command as it was.
    std::string OnPageCommand(uint32_t command, const std::function<VQTermsOfUseModel::Outcome()>& askTerms);
    bool IsChecked(uint32_t command) const { return command == m_pageCommand; }
    // Activation shows the last page command's page again; deactivation parks the view
    // on the blank page, so nothing plays on in the background.
    std::string OnActivate(const std::function<VQTermsOfUseModel::Outcome()>& askTerms);
    std::string OnDeactivate() const;

private:
    // An address the views may load: the address, or the blank page when it is empty or
    // not https (nor loopback http where allowed).
    std::string Loadable(const std::string& address) const;

    VQWebAddresses m_addresses;
    std::string m_documentsFolder;
    bool m_loopbackHttp;
    uint32_t m_pageCommand = VQWebCommands::kCustomerSite;
};
