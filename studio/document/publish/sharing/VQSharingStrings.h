#pragma once
// The texts of the sharing outcomes that the service's own messages (the document's
// strings 20050 to 20056, caption 20009) do not cover.

#include "foundation/text/VQString.h"

enum class VQSharingNote {
    shared,              // the upload was finished
    cancelled,           // the user cancelled; the share was withdrawn
    unreadableAnswer,    // the service's answer named no usable upload
    uploadHostRefused,   // %s: the host, not one of the service's upload hosts
    finishRefused,       // the service did not confirm the finished upload
    notConfigured,       // no service is set, or not as https
    noAccount,           // no account identifiers are stored
    alreadyRunning,      // another upload is running
    filesUnavailable,    // %s: why the files to upload could not be made
};
VQString VQSharingNoteText(VQSharingNote note);
