#include "studio/document/publish/sharing/VQSharingStrings.h"

namespace {

// The closing advice of the service's messages.
#define VQ_SHARING_ADVICE                                                                                    \
    u"Please check the sharing service's web site for news of an outage, and contact Velquar technical support " \
    u"if the problem persists."

struct SharingStringEntry {
    uint32_t id;
    const char16_t* text;
};

constexpr SharingStringEntry kSharingStrings[] = {
    {20009, u"Error"},
    {20050,
     u"Errors were reported while attempting to upload your Corvantide for social media sharing.  The following are "
     u"the errors that were reported:\r\n\r\n%s\r\n\r\nIf you need help, please contact Velquar technical support."},
    {20051,
     u"An error was reported while uploading your Corvantide to our server.  The reported error was \"Error Number: "
     u"%d\".\r\n\r\nPlease try once more.  If you need help, please contact Velquar technical support."},
    {20052,
     u"We're sorry but this Corvantide contains embedded Adobe\u00AE Flash\u00AE movie clips which are not yet "
     u"supported for social media sharing.\r\n\r\nPlease let us know if this feature is important to you so we can "
     u"add it to our future feature list."},
    {20053,
     u"An error was reported while attempting to connect to the Velquar server.  The reported error was \"Error "
     u"Number: %d\".\r\n\r\n" VQ_SHARING_ADVICE},
    {20054, u"The Velquar server failed to respond to an internet request.\r\n\r\n" VQ_SHARING_ADVICE},
    {20056,
     u"Corvantide cannot connect to the Velquar social media sharing servers.  It is possible that the server is "
     u"undergoing maintanence or is currently down.\r\n\r\nIf you need help, please contact Velquar technical "
     u"support."},
};

}  // namespace

VQString VQSharingString(uint32_t id) {
    for (const SharingStringEntry& entry : kSharingStrings)
        if (entry.id == id) return VQString(entry.text);
    return VQString();
}

VQString VQSharingNoteText(VQSharingNote note) {
    switch (note) {
    case VQSharingNote::shared:
        return VQString(u"Your Corvantide was uploaded for sharing on social media.");
    case VQSharingNote::cancelled:
        return VQString(u"The upload was cancelled.  Nothing was shared.");
    case VQSharingNote::unreadableAnswer:
        return VQString(u"The Velquar server's answer could not be read, so nothing was uploaded.\r\n\r\n"
                        VQ_SHARING_ADVICE);
    case VQSharingNote::uploadHostRefused:
        return VQString(u"The Velquar server named an upload server (%s) that is not one of the sharing service's "
                        u"servers, so nothing was uploaded.");
    case VQSharingNote::finishRefused:
        return VQString(u"The Velquar server did not confirm the upload, so the share was withdrawn.\r\n\r\n"
                        VQ_SHARING_ADVICE);
    case VQSharingNote::notConfigured:
        return VQString(u"No sharing service is set up: its address (an https address) is missing from the "
                        u"settings.");
    case VQSharingNote::noAccount:
        return VQString(u"No sharing account is set up for this user.");
    case VQSharingNote::alreadyRunning:
        return VQString(u"An upload for sharing is already running.");
    case VQSharingNote::filesUnavailable:
        return VQString(u"The presentation could not be prepared for sharing: %s");
    }
    return VQString();
}
