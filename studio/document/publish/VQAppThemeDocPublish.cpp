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
    // Hides only what Show has shown, so a publish that stops before its first long step leaves
    // the host's progress untouched.
    ~PublishProgressBar() {
        if (m_shown) m_host.HideProgress();
    }
    // A copy would carry the shown flag with it and hide the bar a second time, while the publish
    // may still be running.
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

// Hands the stage's renderer back to the stage when a publish ends, however it ends.
class StageRendererLoan {
public:
    explicit StageRendererLoan(VQAppThemeDoc& doc) : m_doc(doc) {}
    // Runs on each return path and on an exception alike. The publish methods declare the loan
    // before the progress bar, so the bar is hidden first and the stage gets its renderer back
    // last.
    ~StageRendererLoan() { m_doc.ReturnStageRenderer(); }
    StageRendererLoan(const StageRendererLoan&) = delete;
    StageRendererLoan& operator=(const StageRendererLoan&) = delete;

private:
    VQAppThemeDoc& m_doc;
};

// False, with the reason, when there is nothing to publish.
bool HasPresentation(const VQPublishContext& context, VQPublishFailure* failure) {
    if (context.presentation) return true;
    // The failure may be null, when the caller wants only the answer.
    if (failure) failure->reason = VQString(u"There is no presentation to publish.");
    return false;
}

// The program given, else the one installed beside the running program.
std::string ProgramOr(const std::string& given, const char* installed) {
    // An empty path means that none was given. Each program falls back by itself, so a caller may
    // name a launcher and still get the installed projector.
    return given.empty() ? VQPublishPrograms::Beside(installed) : given;
}

}  // namespace

namespace {

// The document's publish context, its progress shown on the bar.
VQPublishContext ContextWithProgress(VQAppThemeDoc& doc, PublishProgressBar& bar) {
    VQPublishContext context = doc.GetPublishContext();
    // The callback holds a reference to the bar, so the context must not be used after the bar is
    // gone. The callers here meet this: they declare the bar before the context, or pass the
    // context on as a temporary.
    context.progress = [&bar](const VQString& text) { bar.Show(text); };
    return context;
}

}  // namespace

void VQAppThemeDoc::ReturnStageRenderer() {
    // Without a renderer there is nothing to hand back, and no reaction is sent.
    if (m_renderer) React(VQDocumentReaction::kStageRendererReturned);
}

// Refuses nothing itself: without a theme the dictionary is null and the frame rate 0, and without
// a presentation the take-away layout stays at the context's default of 1. Whoever uses the
// context has to check it.
VQPublishContext VQAppThemeDoc::GetPublishContext() {
    VQPublishContext context;
    context.presentation = m_contents.presentation;
    context.themeDictionary = m_contents.theme ? m_contents.theme->GetDictionary() : nullptr;
    // Only borrowed: m_renderer keeps the renderer, so the context is meant for the length of one
    // publish.
    context.renderer = m_renderer.get();
    context.frameRate = m_contents.theme ? int32_t(m_contents.theme->GetFrameRate()) : 0;
    if (m_contents.presentation) context.takeAwayLayout = m_contents.presentation->GetTakeAwayLayout();
    return context;
}

VQRenderDictionary* VQAppThemeDoc::BuildPublishSprite(bool forSwf) {
    const StageRendererLoan loan(*this);
    PublishProgressBar bar(m_host);
    // HasPresentation is not needed here, because Build itself answers null without a presentation
    // or a theme. Its reason is not asked for, so the caller sees just the null; otherwise the
    // caller holds one reference to release.
    return VQPublishDictionary::Build(ContextWithProgress(*this, bar), forSwf);
}

VQString VQAppThemeDoc::ProposedPublishName(const VQString& extension) const {
    return VQPublisher::ProposedFileName(m_title, extension);
}

bool VQAppThemeDoc::WriteViewerFile(const std::string& path, VQPublishFailure* failure) {
    const StageRendererLoan loan(*this);
    PublishProgressBar bar(m_host);
    const VQPublishContext context = ContextWithProgress(*this, bar);
    // This checks the presentation alone; without a theme the context goes on to the publisher
    // with a null dictionary.
    if (!HasPresentation(context, failure)) return false;
    return VQPublisher::WriteViewerFile(context, path, failure);
}

bool VQAppThemeDoc::WriteProjectorExecutable(const std::string& path, VQPublishFailure* failure,
                                             const std::string& projectorPath) {
    const StageRendererLoan loan(*this);
    PublishProgressBar bar(m_host);
    const VQPublishContext context = ContextWithProgress(*this, bar);
    if (!HasPresentation(context, failure)) return false;
    return VQPublisher::WriteProjectorExecutable(context, ProgramOr(projectorPath, VQPublishPrograms::kProjectorName),
                                                 path, failure);
}

bool VQAppThemeDoc::PublishWayfoldExecutable(const std::string& path, VQPublishFailure* failure,
                                             const VQTakeAwayRecord* record, const std::string& launcherPath,
                                             const std::string& projectorPath) {
    const StageRendererLoan loan(*this);
    PublishProgressBar bar(m_host);
    const VQPublishContext context = ContextWithProgress(*this, bar);
    if (!HasPresentation(context, failure)) return false;
    return VQPublishTakeAway::PublishWayfoldExecutable(context, ProgramOr(launcherPath, VQPublishPrograms::kLauncherName),
                                                       ProgramOr(projectorPath, VQPublishPrograms::kProjectorName),
                                                       path, record, failure);
}

bool VQAppThemeDoc::WriteFlashMovie(const std::string& path, VQPublishFailure* failure) {
    const StageRendererLoan loan(*this);
    PublishProgressBar bar(m_host);
    const VQPublishContext context = ContextWithProgress(*this, bar);
    if (!HasPresentation(context, failure)) return false;
    // A missing theme is caught further down, where Build refuses it and its reason ends up in the
    // failure.
    return VQPublishFlash::WriteFlashMovie(context, path, failure);
}
