// The document's publishing: the publish dictionary and the four outputs, each read from
// the document's presentation, theme and stage renderer (see VQPublishDictionary.h).
#include "assets/theme/VQCAssetTheme.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishFlash.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/publish/VQPublishPrograms.h"
#include "studio/document/publish/VQPublishTakeAway.h"

namespace {

// Shows the host's progress bar for the length of a publish.
class PublishProgressBar {
public:
    explicit PublishProgressBar(VQDocumentHost& host) : m_host(host) {}
    ~PublishProgressBar() {
        if (m_shown) m_host.HideProgress();
    }
    PublishProgressBar(const PublishProgressBar&) = delete;
    PublishProgressBar& operator=(const PublishProgressBar&) = delete;
    void Show(const VQString& text) {
        m_host.ShowProgress(text, true);
        m_shown = true;
    }

private:
    VQDocumentHost& m_host;
    bool m_shown = false;
};

void NoPresentation(VQPublishFailure* failure) {
    if (failure) failure->reason = VQString(u"There is no presentation to publish.");
}

}  // namespace

VQPublishContext VQAppThemeDoc::GetPublishContext() {
    VQPublishContext context;
    context.presentation = m_contents.presentation;
    context.themeDictionary = m_contents.theme ? m_contents.theme->GetDictionary() : nullptr;
    context.renderer = m_renderer.get();
    context.frameRate = m_contents.theme ? int32_t(m_contents.theme->GetFrameRate()) : 0;
    if (m_contents.presentation) context.takeAwayLayout = m_contents.presentation->GetTakeAwayLayout();
    return context;
}

VQRenderDictionary* VQAppThemeDoc::BuildPublishSprite(bool forSwf, bool freePreviews) {
    PublishProgressBar bar(m_host);
    VQPublishContext context = GetPublishContext();
    context.progress = [&bar](const VQString& text) { bar.Show(text); };
    return VQPublishDictionary::Build(context, forSwf, freePreviews);
}

VQString VQAppThemeDoc::ProposedPublishName(const VQString& extension) const {
    return VQPublisher::ProposedFileName(m_title, extension);
}

bool VQAppThemeDoc::WriteViewerFile(const std::string& path, VQPublishFailure* failure) {
    if (!m_contents.presentation) {
        NoPresentation(failure);
        return false;
    }
    PublishProgressBar bar(m_host);
    VQPublishContext context = GetPublishContext();
    context.progress = [&bar](const VQString& text) { bar.Show(text); };
    return VQPublisher::WriteViewerFile(context, path, failure);
}

bool VQAppThemeDoc::WriteProjectorExecutable(const std::string& path, VQPublishFailure* failure,
                                             const std::string& projectorPath) {
    if (!m_contents.presentation) {
        NoPresentation(failure);
        return false;
    }
    PublishProgressBar bar(m_host);
    VQPublishContext context = GetPublishContext();
    context.progress = [&bar](const VQString& text) { bar.Show(text); };
    const std::string projector =
        projectorPath.empty() ? VQPublishPrograms::Beside(VQPublishPrograms::kProjectorName) : projectorPath;
    return VQPublisher::WriteProjectorExecutable(context, projector, path, failure);
}

bool VQAppThemeDoc::PublishWayfoldExecutable(const std::string& path, VQPublishFailure* failure,
                                             const VQTakeAwayRecord* record, const std::string& launcherPath,
                                             const std::string& projectorPath) {
    if (!m_contents.presentation) {
        NoPresentation(failure);
        return false;
    }
    PublishProgressBar bar(m_host);
    VQPublishContext context = GetPublishContext();
    context.progress = [&bar](const VQString& text) { bar.Show(text); };
    const std::string launcher =
        launcherPath.empty() ? VQPublishPrograms::Beside(VQPublishPrograms::kLauncherName) : launcherPath;
    const std::string projector =
        projectorPath.empty() ? VQPublishPrograms::Beside(VQPublishPrograms::kProjectorName) : projectorPath;
    return VQPublishTakeAway::PublishWayfoldExecutable(context, launcher, projector, path, record, failure);
}

bool VQAppThemeDoc::WriteFlashMovie(const std::string& path, VQPublishFailure* failure) {
    if (!m_contents.presentation) {
        NoPresentation(failure);
        return false;
    }
    PublishProgressBar bar(m_host);
    VQPublishContext context = GetPublishContext();
    context.progress = [&bar](const VQString& text) { bar.Show(text); };
    return VQPublishFlash::WriteFlashMovie(context, path, failure);
}
