#pragma once
// The texts of the sharing outcomes that the service's own messages (the document's
// strings 20050 to 20056, caption 20009) do not cover.

#include "foundation/text/VQString.h"

enum class VQSharingNote {
    kShared,             // the upload was finished
    kCancelled,          // the user cancelled; the share was withdrawn
    kUnreadableAnswer,   // the service's answer named no usable upload
    kUploadHostRefused,  // %s: the host, not one of the service's upload hosts
    kFinishRefused,      // the service did not confirm the finished upload
    kNotConfigured,      // no service is set, or not as https
    kNoAccount,          // no account identifiers are stored
    kAlreadyRunning,     // another upload is running
    kFilesUnavailable,   // %s: why the files to upload could not be made
};
VQString VQSharingNoteText(VQSharingNote note);
