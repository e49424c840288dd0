/*
 * Runs the sharing step as two flags, active and uploading, that decide which commands act and
 * which states the ribbon shows. Commands change the flags and call the host for what is visible
 * and the document slot for the exchange. An upload's reports come back through the host's
 * interface thread, and whatever ends the upload clears the uploading flag first, so later reports
 * are ignored.
 */
#include "studio/shell/publish/VQSharingMode.h"

#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/commands/VQCommandIds.h"

namespace {

constexpr const char* kErrorCaption = "Error";

}  // namespace

bool VQSharingMode::EnsureConfigured() {
    std::string whyNot;
    if (m_document.IsSharingConfigured(whyNot)) return true;
    m_host.ShowSharingMessage(whyNot, kErrorCaption);
    return false;
}

bool VQSharingMode::OnCommand(uint32_t command) {
    using namespace VQPublishCommands;
    switch (command) {
    case kSocialMedia: Enter(); return true;
    case kSharingDone:
        // During an upload Done is still reported as handled but does nothing, like the two page
        // commands below.
        if (!m_uploading) Leave();
        return true;
    case kSharingUpload: Upload(); return true;
    case kSharingManage:
        if (!m_uploading) OpenPage(Page::account);
        return true;
    case kSharingApp:
        if (!m_uploading) OpenPage(Page::application);
        return true;
    case VQFrameCommands::kCancelOperation:
        // Cancel belongs to sharing only while an upload runs; otherwise false lets the caller
        // treat it as another operation's. The flag stays set here until OnFinished arrives.
        if (!m_uploading) return false;
        m_document.CancelSharingUpload();
        return true;
    default: return false;
    }
}

std::optional<std::pair<bool, bool>> VQSharingMode::GetState(uint32_t command) const {
    using namespace VQPublishCommands;
    switch (command) {
    case kSocialMedia:
    case kSharingTitle:
    case kSharingDescription: return std::pair{true, false};
    case kSharingDone: return std::pair{!m_uploading, false};
    case kSharingUpload: {
        // Read afresh at each query, so Upload becomes enabled as soon as both texts are
        // non-empty.
        const auto [title, description] = m_document.GetSharingTexts();
        return std::pair{!m_uploading && !title.empty() && !description.empty(), false};
    }
    case kSharingManage: return std::pair{!m_uploading, m_page == Page::account};
    case kSharingApp: return std::pair{!m_uploading, m_page == Page::application};
    default: return std::nullopt;
    }
}

// The slot's flag picks the text: false is the title, true the description.
void VQSharingMode::SetTitle(const std::string& title) { m_document.SetSharingText(false, title); }

void VQSharingMode::SetDescription(const std::string& description) { m_document.SetSharingText(true, description); }

void VQSharingMode::Enter() {
    if (!m_document.IsOpen() || !EnsureConfigured()) return;
    m_active = true;
    m_host.ShowSharingRibbon(true);
    OpenPage(Page::account);
    m_host.ShowSharingPage(true);
}

void VQSharingMode::Leave() {
    // Makes a second call harmless, which OnDocumentClosed needs as it calls this whether or not
    // the step was entered.
    if (!m_active) return;
    m_active = false;
    m_page = Page::account;
    m_host.ShowSharingRibbon(false);
    m_host.ShowSharingPage(false);
}

void VQSharingMode::OpenPage(Page page) {
    // Set even when the address is empty, so the checked button follows the choice although no
    // page opens.
    m_page = page;
    const std::string address = m_document.GetSharingPageAddress(page == Page::application);
    if (!address.empty()) m_host.OpenSharingPage(address);
}

void VQSharingMode::Upload() {
    if (m_uploading || !m_active || !EnsureConfigured()) return;
    const auto [title, description] = m_document.GetSharingTexts();
    if (title.empty() || description.empty()) return;
    if (!m_host.AcceptSharingTerms()) return;
    // Set before the start because OnFinished ignores a report while this is false, including the
    // one made below for a failed start.
    m_uploading = true;
    // Below any real percentage, so that a first report of 0 is shown.
    m_lastPercent = -1;
    m_host.EnableRibbon(false);
    m_host.ShowSharingProgress(true);
    std::string whyNot;
    // Both callbacks only queue a task, so the members are touched on the interface thread alone.
    // The tasks hold this object's address, so it must outlive them.
    const bool started = m_document.StartSharingUpload(
        [this](int percent) { m_host.RunOnInterfaceThread([this, percent] { OnProgress(percent); }); },
        [this](VQSharingOutcome outcome) {
            m_host.RunOnInterfaceThread([this, outcome = std::move(outcome)] { OnFinished(outcome); });
        },
        whyNot);
    if (!started) {
        VQSharingOutcome outcome;
        outcome.message = whyNot;
        outcome.caption = kErrorCaption;
        OnFinished(outcome);
    }
}

void VQSharingMode::OnProgress(int percent) {
    // Progress only rises: after 10 and 30, a report of 20 is dropped.
    if (!m_uploading || percent <= m_lastPercent) return;
    m_lastPercent = percent;
    m_host.SetSharingProgress(percent);
}

void VQSharingMode::OnFinished(const VQSharingOutcome& outcome) {
    if (!m_uploading) return;
    // The upload ends the same way on every path: progress gone, ribbon back, the
    // account page showing what the service now has.
    m_uploading = false;
    m_host.ShowSharingProgress(false);
    m_host.EnableRibbon(true);
    if (!outcome.message.empty()) m_host.ShowSharingMessage(outcome.message, outcome.caption);
    if (m_active) OpenPage(Page::account);
}

void VQSharingMode::OnDocumentClosed() {
    if (m_uploading) {
        // The worker went with the document; a report it left behind finds nothing to end.
        m_uploading = false;
        m_host.ShowSharingProgress(false);
        m_host.EnableRibbon(true);
    }
    Leave();
}
