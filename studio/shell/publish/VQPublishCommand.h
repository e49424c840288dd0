#pragma once
// A publish command from start to end, without a toolkit: the file asked for (the
// document's proposed name in the user's documents folder), the output written with the
// progress shown, and a failure told with its reason (which names the file and the
// cause). The program gives the dialog, the progress and the message box.

#include <string>

#include "studio/shell/publish/VQPublishTargets.h"

class VQStudioDocumentSlot;

class VQPublishCommandHost {
public:
    virtual ~VQPublishCommandHost() = default;
    // The save dialog for the target, starting at path; false when cancelled.
    virtual bool ChoosePublishPath(const VQPublishTargetInfo& target, std::string& path) = 0;
    virtual void ShowPublishProgress(bool show) = 0;
    virtual void ShowPublishFailure(const std::string& text) = 0;
};

enum class VQPublishOutcome { nothingOpen, cancelled, published, failed };

VQPublishOutcome VQRunPublishCommand(const VQPublishTargetInfo& target, VQStudioDocumentSlot& document,
                                     VQPublishCommandHost& host, const std::string& documentsFolder);

// The message of a failed publish.
std::string VQPublishFailureText(const VQPublishTargetInfo& target, const std::string& reason);
