/*
 * Gives the user-facing English text for each sharing note. The texts for a refused upload host
 * and for files that could not be made hold a %s, which this function returns unfilled; the caller
 * must put the host or the reason in before the message is shown, as the upload code does with
 * WithText.
 */
#include "studio/document/publish/sharing/VQSharingStrings.h"

VQString VQSharingNoteText(VQSharingNote note) {
    switch (note) {
    case VQSharingNote::kShared: return VQString(u"Your Corvantide was uploaded for sharing on social media.");
    case VQSharingNote::kCancelled: return VQString(u"The upload was cancelled.  Nothing was shared.");
    case VQSharingNote::kUnreadableAnswer:
        return VQString(
            u"The Velquar server's answer could not be read, so nothing was uploaded.  Please try "
            u"again later.");
    case VQSharingNote::kUploadHostRefused:
        return VQString(
            u"The Velquar server named an upload server (%s) that is not one of the sharing service's "
            u"servers, so nothing was uploaded.");
    case VQSharingNote::kFinishRefused:
        return VQString(
            u"The Velquar server did not confirm the upload, so the share was withdrawn.  Please try "
            u"again later.");
    case VQSharingNote::kNotConfigured:
        return VQString(
            u"No sharing service is set up: its address (an https address) is missing from the "
            u"settings.");
    case VQSharingNote::kNoAccount: return VQString(u"No sharing account is set up for this user.");
    case VQSharingNote::kAlreadyRunning: return VQString(u"An upload for sharing is already running.");
    case VQSharingNote::kFilesUnavailable: return VQString(u"The presentation could not be prepared for sharing: %s");
    }
    // Reached just for a value outside the enumeration, as the switch has a case for each listed
    // note. With no default label, a compiler can warn when a new note is left without a text.
    return VQString();
}
