/*
 * Runs one publish from the open document to a VQPublishOutcome, leaving the path choice and all
 * display to the host. The early returns come before Publish is called, so they need no message.
 * Only a failed Publish reaches the failure text, which carries the reason that Publish filled in.
 */
#include "studio/shell/publish/VQPublishCommand.h"

#include "studio/shell/app/VQStudioDocumentSlot.h"

namespace {

// The progress goes on every way out of a publish.
class ProgressShown {
public:
    explicit ProgressShown(VQPublishCommandHost& host) : m_host(host) { m_host.ShowPublishProgress(true); }
    ~ProgressShown() { m_host.ShowPublishProgress(false); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    VQPublishCommandHost& m_host;
};

}  // namespace

std::string VQPublishFailureText(const VQPublishTargetInfo& target, const std::string& reason) {
    std::string text = std::string("Corvantide Studio could not publish ") + target.what + ".";
    if (!reason.empty()) text += "\n\n" + reason;
    return text;
}

VQPublishOutcome VQRunPublishCommand(const VQPublishTargetInfo& target, VQStudioDocumentSlot& document,
                                     VQPublishCommandHost& host, const std::string& documentsFolder) {
    if (!document.IsOpen()) return VQPublishOutcome::nothingOpen;
    const std::string name = document.ProposedPublishName(std::string(target.nameSuffix) + target.extension);
    std::string path = VQPublishTargets::ProposedPath(documentsFolder, name);
    // An accepted dialog that leaves the path empty counts as cancelled, so Publish is not called
    // without a path.
    if (!host.ChoosePublishPath(target, path) || path.empty()) return VQPublishOutcome::cancelled;
    std::string reason;
    bool published = false;
    {
        // The inner block ends the progress before ShowPublishFailure runs, so the message does
        // not come up while progress is still shown.
        ProgressShown progress(host);
        published = document.Publish(target.target, path, reason);
    }
    if (published) return VQPublishOutcome::published;
    host.ShowPublishFailure(VQPublishFailureText(target, reason));
    return VQPublishOutcome::failed;
}
