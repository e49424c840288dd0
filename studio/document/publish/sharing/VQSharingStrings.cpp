#include "studio/document/publish/sharing/VQSharingStrings.h"

VQString VQSharingNoteText(VQSharingNote note) {
    switch (note) {
    case VQSharingNote::shared:
        return VQString(u"Your Corvantide was uploaded for sharing on social media.");
    case VQSharingNote::cancelled:
        return VQString(u"The upload was cancelled.  Nothing was shared.");
    case VQSharingNote::unreadableAnswer:
        return VQString(u"The Velquar server's answer could not be read, so nothing was uploaded.  Please try "
                        u"again later.");
    case VQSharingNote::uploadHostRefused:
        return VQString(u"The Velquar server named an upload server (%s) that is not one of the sharing service's "
                        u"servers, so nothing was uploaded.");
    case VQSharingNote::finishRefused:
        return VQString(u"The Velquar server did not confirm the upload, so the share was withdrawn.  Please try "
                        u"again later.");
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
