#pragma once
// The Resources and Help workspaces: a pane each over the main frame's client area,
// holding its web frame, made the first time the workspace is shown. The resources
// frame asks the terms of use before the maker's pages.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

#include "foundation/geometry/VQRect.h"
#include "studio/shell/frame/VQWorkspaces.h"
#include "studio/shell/window/VQAppWebFrames.h"

class VQStudioSettings;
class VQToolkitDialog;
class VQToolkitFrame;
struct VQStudioFolders;

class VQStudioWebWorkspaces {
public:
    // changed: a view's address or the terms' answer changed (the window tests look).
    // loopbackHttp: plain http of the loopback address loads too (the tests' server).
    VQStudioWebWorkspaces(VQToolkitFrame& frame, const VQStudioFolders& folders, VQStudioSettings& settings,
                          bool loopbackHttp, std::function<void()> changed);
    ~VQStudioWebWorkspaces();
    VQStudioWebWorkspaces(const VQStudioWebWorkspaces&) = delete;
    VQStudioWebWorkspaces& operator=(const VQStudioWebWorkspaces&) = delete;

    // The web frame of a workspace frame, made in its pane over the client area the
    // first time; null for the other frames.
    VQAppWebBrowserFrame* Open(VQWorkspaceFrame frame, const VQRect& client);
    // The web frame of a workspace frame when it was made; null otherwise.
    VQAppWebBrowserFrame* Find(VQWorkspaceFrame frame) const;
    // The frame that goes parks on its blank page and its pane hides; the one that
    // comes shows its pane over the client area (it activates once drawn: Activate).
    void Hide(VQAppWebBrowserFrame* frame);
    void Show(VQAppWebBrowserFrame* frame, const VQRect& client);
    // The panes follow the client area.
    void Place(const VQRect& client);
    // The frames go with their panes before the main frame's window does.
    void Close();
    void WriteState(std::ostream& out) const;
    // The terms of use before an upload for sharing: asked each time until accepted once
    // (a refusal is not remembered: the user asked to upload again).
    VQTermsOfUseModel::Outcome AskTermsOfUse();

private:
    VQToolkitDialog* PaneOf(const VQAppWebBrowserFrame* frame) const;
    VQWebTermsServices TermsServices();

    VQToolkitFrame& m_frame;
    const VQStudioFolders& m_folders;
    VQStudioSettings& m_settings;
    bool m_loopbackHttp;
    std::function<void()> m_changed;
    std::unique_ptr<VQToolkitDialog> m_resourcesPane, m_helpPane;
    std::unique_ptr<VQAppWebResourcesFrame> m_resourcesFrame;
    std::unique_ptr<VQAppWebHelpFrame> m_helpFrame;
    int32_t m_termsAsked = 0;
};
