/*
 * Makes, shows, places and closes the two web workspaces, each a pane over the main frame with a
 * web frame inside. Open builds a pair on first use and afterwards returns the same frame; Show
 * and Hide then work on the frame it returned, and Place resizes the pairs that exist. The terms
 * of use go through one set of callbacks, shared by the resources frame and AskTermsOfUse, which
 * read and write the warning flags in the settings.
 */
#include "studio/shell/window/VQStudioWebWorkspaces.h"

#include <algorithm>

#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/app/VQStudioSettings.h"
#include "studio/shell/window/VQAppTermsOfUseDialog.h"

namespace {

VQToolkitRect ToolkitRectOf(const VQRect& rect) {
    // A reversed rectangle gets size 0 instead of a negative one: left 10 and right 4 give width
    // 0.
    return {rect.left, rect.top, std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top)};
}

}  // namespace

VQStudioWebWorkspaces::VQStudioWebWorkspaces(VQToolkitFrame& frame, const VQStudioFolders& folders,
                                             VQStudioSettings& settings, bool loopbackHttp,
                                             std::function<void()> changed)
    : m_frame(frame), m_folders(folders), m_settings(settings), m_loopbackHttp(loopbackHttp),
      m_changed(std::move(changed)) {}

VQStudioWebWorkspaces::~VQStudioWebWorkspaces() { Close(); }

VQAppWebBrowserFrame* VQStudioWebWorkspaces::Open(VQWorkspaceFrame frame, const VQRect& client) {
    if (!m_frame.Exists()) return nullptr;
    const VQToolkitRect pane = ToolkitRectOf(client);
    const VQToolkitRect inside{0, 0, pane.width, pane.height};
    if (frame == VQWorkspaceFrame::webResources && !m_resourcesFrame) {
        // The pane comes first because the frame is built inside it. Both are set together here
        // and reset together in Close, so elsewhere a test of one stands for both.
        m_resourcesPane = std::make_unique<VQToolkitDialog>(m_frame, pane);
        m_resourcesFrame = std::make_unique<VQAppWebResourcesFrame>(*m_resourcesPane, inside, m_folders.documents,
                                                                    m_folders.help, m_settings.GetWebAddresses(),
                                                                    TermsServices(), m_loopbackHttp);
        m_resourcesFrame->GetView().SetChangeHandler(m_changed);
    } else if (frame == VQWorkspaceFrame::webHelp && !m_helpFrame) {
        m_helpPane = std::make_unique<VQToolkitDialog>(m_frame, pane);
        m_helpFrame = std::make_unique<VQAppWebHelpFrame>(*m_helpPane, inside, m_folders.documents, m_folders.help);
        m_helpFrame->GetView().SetChangeHandler(m_changed);
    }
    // A frame made earlier is returned as it is, without taking the new client rectangle; Show
    // places it.
    return Find(frame);
}

VQAppWebBrowserFrame* VQStudioWebWorkspaces::Find(VQWorkspaceFrame frame) const {
    switch (frame) {
        case VQWorkspaceFrame::webResources: return m_resourcesFrame.get();
        case VQWorkspaceFrame::webHelp: return m_helpFrame.get();
        default: return nullptr;
    }
}

VQToolkitDialog* VQStudioWebWorkspaces::PaneOf(const VQAppWebBrowserFrame* frame) const {
    if (!frame) return nullptr;
    // Any frame that is not the resources frame is taken for the help frame, so callers must pass
    // only frames that came from Open or Find.
    return frame == m_resourcesFrame.get() ? m_resourcesPane.get() : m_helpPane.get();
}

void VQStudioWebWorkspaces::Hide(VQAppWebBrowserFrame* frame) {
    if (!frame) return;
    frame->OnActivate(false);
    PaneOf(frame)->ShowPane(false);
}

void VQStudioWebWorkspaces::Show(VQAppWebBrowserFrame* frame, const VQRect& client) {
    if (!frame) return;
    // Placing comes before showing, so a pane hidden during a resize does not appear at its old
    // size.
    Place(client);
    PaneOf(frame)->ShowPane(true);
}

void VQStudioWebWorkspaces::Place(const VQRect& client) {
    const VQToolkitRect pane = ToolkitRectOf(client);
    // The pane lies in the client area, its frame in the pane: a client area from 0, 100 to 800,
    // 600 puts the pane at 0, 100 and the frame at 0, 0, both 800 by 500.
    const VQToolkitRect inside{0, 0, pane.width, pane.height};
    if (m_resourcesPane) {
        m_resourcesPane->SetPaneRect(pane);
        m_resourcesFrame->RecalcLayout(inside);
    }
    if (m_helpPane) {
        m_helpPane->SetPaneRect(pane);
        m_helpFrame->RecalcLayout(inside);
    }
}

void VQStudioWebWorkspaces::Close() {
    // Each frame goes before the pane it was built in. A second call finds null pointers and does
    // nothing, so the destructor may follow an earlier Close.
    m_resourcesFrame.reset();
    m_resourcesPane.reset();
    m_helpFrame.reset();
    m_helpPane.reset();
}

VQWebTermsServices VQStudioWebWorkspaces::TermsServices() {
    VQWebTermsServices terms;
    // The callbacks capture this object, so they must not be called after it is gone.
    terms.getWarningFlags = [this] { return m_settings.GetWarningFlags(); };
    terms.clearNoticeFlag = [this] {
        // Only the notice bit is cleared; the other warning flags and the answer flags are written
        // back as they were.
        m_settings.SetWarningFlags(m_settings.GetWarningFlags() & ~VQTermsOfUseModel::kNoticeFlag,
                                   m_settings.GetWarningAnswerFlags());
        m_settings.SaveWarningFlags();
    };
    terms.askUser = [this] {
        // Counted and reported before the modal dialog runs, so the state can show the question
        // while it is still open. The changed handler is called without a test and must be set.
        ++m_termsAsked;
        m_changed();
        return VQAppTermsOfUseDialog(&m_frame).DoModal();
    };
    return terms;
}

VQTermsOfUseModel::Outcome VQStudioWebWorkspaces::AskTermsOfUse() {
    const VQWebTermsServices terms = TermsServices();
    return VQTermsOfUseModel().Ask(terms.getWarningFlags(), terms.askUser, terms.clearNoticeFlag);
}

void VQStudioWebWorkspaces::WriteState(std::ostream& out) const {
    out << "terms-asked " << m_termsAsked << "\n";
    // A workspace has lines in the state only once its frame was made; until then its keys are
    // absent, not 0.
    if (m_resourcesFrame)
        out << "web-resources " << m_resourcesFrame->GetView().GetAddress() << "\n"
            << "web-resources-shown " << (m_resourcesPane->IsPaneShown() ? 1 : 0) << "\n"
            << "web-resources-page " << m_resourcesFrame->GetPageCommand() << "\n"
            << "web-back " << (m_resourcesFrame->IsCommandEnabled(VQWebCommands::kNavigateBack) ? 1 : 0) << "\n";
    if (m_helpFrame)
        out << "web-help " << m_helpFrame->GetView().GetAddress() << "\n"
            << "web-help-shown " << (m_helpPane->IsPaneShown() ? 1 : 0) << "\n";
}
