/*
 * Builds page addresses from folders and settings and decides which of them a web view may load.
 * Local pages are absolute paths encoded as file addresses, and the local check encodes its
 * folders the same way, so the two can be compared as plain text. The resources pages choose an
 * address by command, swap one that may not load for the blank page, and remember the command so
 * that activation can replay it after deactivation.
 */
#include "studio/shell/web/VQWebPages.h"

#include <cstdio>
#include <utility>

namespace {

// Spelled out as ASCII ranges, so the locale has no say and bytes from 0x80 up get escaped.
bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

std::string VQFileAddress(const std::string& absolutePath) {
    if (absolutePath.empty() || absolutePath[0] != '/') return std::string();
    std::string address = "file://";
    for (const char c : absolutePath) {
        // Where char is signed, a byte above 0x7F would be negative and print as more than two hex
        // digits.
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte) || c == '/') {
            address += c;
        } else {
            // Room for the percent sign, two digits and the terminator. A space becomes %20, so
            // "/My Docs" ends as "/My%20Docs".
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            address += escaped;
        }
    }
    return address;
}

std::string VQErrorPageAddress(const std::string& documentsFolder) {
    return VQFileAddress(WithoutTrailingSlash(documentsFolder) + "/HTML/NavigationError.html");
}

std::string VQBlankPageAddress(const std::string& documentsFolder) {
    return VQFileAddress(WithoutTrailingSlash(documentsFolder) + "/HTML/Blank.html");
}

std::string VQHelpStartAddress(const std::string& helpFolder) {
    return VQFileAddress(WithoutTrailingSlash(helpFolder) + "/default.htm");
}

bool VQIsRemotePageAllowed(const std::string& address) {
    // The scheme alone is 8 characters long, so something must follow it. The comparison is
    // case-sensitive.
    return StartsWith(address, "https://") && address.size() > 8 && address.find_first_of(" \t\r\n") == std::string::npos;
}

bool VQIsLocalPageAllowed(const std::string& address, const std::string& documentsFolder,
                          const std::string& helpFolder) {
    // The third slash means an empty host, so a file address that names a server is refused.
    if (!StartsWith(address, "file:///")) return false;
    // Percent-encoded dots could hide a step up; such addresses are never ours.
    if (address.find("/..") != std::string::npos || address.find("%2E") != std::string::npos ||
        address.find("%2e") != std::string::npos)
        return false;
    for (const std::string& folder : {documentsFolder, helpFolder}) {
        if (folder.empty()) continue;
        // The closing slash keeps a sibling out: the folder "/docs" does not admit
        // "/docs2/a.html". A relative folder encodes to nothing, leaving just "/", which the size
        // test below skips.
        const std::string prefix = VQFileAddress(WithoutTrailingSlash(folder)) + "/";
        if (prefix.size() > 1 && StartsWith(address, prefix)) return true;
    }
    return false;
}

bool VQIsNavigationError(int32_t httpStatus) { return httpStatus >= 400 || httpStatus <= 0; }

std::string VQCustomerManagerAddress(const VQWebAddresses& addresses) {
    if (addresses.server.empty()) return std::string();
    return WithoutTrailingSlash(addresses.server) + "/Customer/Manager.aspx";
}

bool VQIsLoopbackHttpAddress(const std::string& address) {
    // The colon or slash must follow directly, so a longer host name that merely begins with these
    // digits does not match.
    for (const char* start : {"http://127.0.0.1:", "http://127.0.0.1/"})
        if (address.rfind(start, 0) == 0) return true;
    return false;
}

VQResourcesPages::VQResourcesPages(VQWebAddresses addresses, std::string documentsFolder, bool loopbackHttp)
    : m_addresses(std::move(addresses)), m_documentsFolder(std::move(documentsFolder)), m_loopbackHttp(loopbackHttp) {}

std::string VQResourcesPages::Loadable(const std::string& address) const {
    // File addresses do not pass either, so a setting that holds one leads to the blank page.
    const bool loadable = VQIsRemotePageAllowed(address) || (m_loopbackHttp && VQIsLoopbackHttpAddress(address));
    return loadable ? address : VQBlankPageAddress(m_documentsFolder);
}

std::string VQResourcesPages::OnPageCommand(uint32_t command,
                                            const std::function<VQTermsOfUseModel::Outcome()>& askTerms) {
    switch (command) {
        // The command is remembered before the address is checked, so a page without a loadable
        // address still becomes the current one while the blank page shows.
        case VQWebCommands::kFindThemes: m_pageCommand = command; return Loadable(m_addresses.themes);
        case VQWebCommands::kSupport: m_pageCommand = command; return Loadable(m_addresses.support);
        case VQWebCommands::kTutorials: m_pageCommand = command; return Loadable(m_addresses.tutorials);
        case VQWebCommands::kCustomerSite:
            if (askTerms() == VQTermsOfUseModel::Outcome::refused) return Loadable(m_addresses.home);
            m_pageCommand = command;
            return Loadable(m_addresses.customerSite);
        // An unknown command goes home without being remembered, so the next activation returns to
        // the earlier page.
        default: return Loadable(m_addresses.home);
    }
}

std::string VQResourcesPages::OnActivate(const std::function<VQTermsOfUseModel::Outcome()>& askTerms) {
    // The customer site is the initial command, so activation before any other choice asks for the
    // terms, and does so again each time while that command stays current.
    return OnPageCommand(m_pageCommand, askTerms);
}

std::string VQResourcesPages::OnDeactivate() const { return VQBlankPageAddress(m_documentsFolder); }
