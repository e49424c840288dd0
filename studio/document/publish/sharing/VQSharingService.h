#pragma once
// Where the sharing service is and who the user is there. No service, host or account
// is built in: the service comes from the settings, the account from a file of the
// user's own that only the user can read.
//
// Settings, under the Studio's profile key + "\Sharing" (texts):
//   "ServiceUrl"      the service's https address, e.g. "https://share.example.com"
//   "UploadHosts"     the hosts the service may name for uploads, separated by ';',
//                     ',' or spaces; an entry allows that host and every host below it
//                     ("example.com" allows "ftp.example.com"); an IPv4 address allows
//                     only itself
//   "CAFile"          a PEM file of authorities to trust in place of the system's own
//   "ApplicationPage" the social-network application page's https address

#include <string>
#include <vector>

#include "foundation/errors/VQException.h"
#include "foundation/text/VQString.h"

class VQSettingsStore;

struct VQSharingService {
    std::string serviceUrl;                // no trailing '/'
    std::vector<std::string> uploadHosts;  // lower case
    std::string caFile;
    std::string applicationPage;
    // The upload port on which TLS starts with the connection; on any other the upload
    // asks for TLS first (AUTH TLS) and goes no further without it.
    uint16_t implicitTlsPort = 990;

    static constexpr const char16_t* kKeyName = u"Sharing";

    // The values under profileKey + "\Sharing".
    static VQSharingService FromSettings(const VQSettingsStore& store, const VQString& profileKey);
    // Whether a service is set, and as https.
    bool IsUsable() const;
    // The upload host the service named, as the FTPS address may take it: a plain host
    // name (letters, digits, '-' in labels of at most 63 between single dots, no dot at
    // either end) or a dotted IPv4 address, equal to an upload host or, for a name, below
    // one; in lower case. Empty for anything else: a user, port, path, fragment or
    // escape part, an address written any other way, or a host off the list.
    std::string CheckUploadHost(const std::string& host) const;
    bool IsAllowedUploadHost(const std::string& host) const { return !CheckUploadHost(host).empty(); }

    // The upload, finish and cancel requests' address.
    std::string RequestUrl() const { return serviceUrl + "/Customer/ProcessUpload.aspx"; }
    // The account page; the request goes with it in a POST body as "reg", never in the
    // address.
    std::string AccountPageUrl() const { return serviceUrl + "/Customer/Manager.aspx"; }
};

// The user's account identifiers with the service, one for each kind of request.
struct VQSharingAccount {
    VQString uploadId;
    VQString finishId;
    VQString cancelId;

    bool IsComplete() const { return !uploadId.IsEmpty() && !finishId.IsEmpty() && !cancelId.IsEmpty(); }

    // $XDG_CONFIG_HOME/velquar/corvantide-sharing-account (~/.config when unset); empty
    // when the user has no usable home folder.
    static std::string DefaultFilePath();
    // Reads "upload=", "finish=" and "cancel=" lines (UTF-8). False when the file is
    // missing or cannot be read; unknown lines are ignored.
    bool Load(const std::string& path);
    // Writes the file with mode 0600 in a folder of mode 0700 (when it makes the
    // folder), replacing it whole; an older file readable by others is made private
    // before the new contents go in. False, with error filled, on failure.
    bool Save(const std::string& path, VQFileException* error = nullptr) const;
};
