#pragma once
// The texts of the sharing messages.

#include <cstdint>

#include "foundation/text/VQString.h"

// The text of a sharing string (20009 the caption "Error", 20050 to 20054 and 20056),
// or empty for another id.
VQString VQSharingString(uint32_t id);

// Texts of outcomes the service's own messages do not cover.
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
