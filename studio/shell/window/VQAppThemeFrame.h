#pragma once
// The presentation's frame in the Authoring workspace: the document's view in the
// middle (VQAppThemeView) and four docking panes around it (the sequencer, the current
// act, the gallery and the presentation's acts). Each operating mode of the document has
// its own arrangement of the panes (VQEditModeWorkspaces), saved in the settings when
// the mode changes and when the frame goes, and applied when the mode comes back.
//
// The panes' windows are slots: each shows its empty state until a window is put in it
// (SetPaneContent).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "platform/toolkit/VQToolkitDocking.h"
#include "studio/shell/commands/VQCommandDispatcher.h"
#include "studio/shell/frame/VQEditModeWorkspaces.h"
#include "studio/shell/window/VQAppThemeView.h"

class VQStudioDocumentSlot;
class VQStudioPaneHost;
class VQThemeIndex;
class VQToolkitDialog;
class VQToolkitFrame;
class VQVisualManager;

// What the frame asks of the main frame.
class VQAppThemeFrameHost {
public:
    virtual ~VQAppThemeFrameHost() = default;
    // The ribbon's main category (-1: none) and the stage's status-bar panes of a mode.
    virtual void SelectMainCategory(int32_t index) = 0;
    virtual void ShowStageStatusPanes(bool show) = 0;
    // An installed theme bound to the open presentation (the start page's preview stops,
    // the title and the ribbon follow).
    virtual void OnThemeApplied() = 0;
    // Then, once the presentation shows on its new theme: the one-time notice of the
    // video tutorials.
    virtual void OfferVideoTutorials() {}
    // The stage's picture moved on a frame (the window tests follow it).
    virtual void OnStageTicked() {}
    // The author changes the document's mode: the host does it as one undo step (true:
    // changed; false: refused now, as while a show plays); nothing when the host has no
    // way of its own, and the frame sets the mode itself.
    virtual std::optional<bool> ChangeOperatingMode(int32_t /*mode*/) { return std::nullopt; }
    // The frame arranges its panes, page and category by the presentation's edit mode and
    // keeps those arrangements; false for a program that arranges the frame by modes of
    // its own (the Designer), which then neither shows nor saves the Studio's.
    virtual bool KeepsEditModeWorkspaces() const { return true; }
    // Whether the main frame's view has the size it keeps (VQToolkitFrameClient::
    // OnViewSettled); until then the client the frame is made over is a guess.
    virtual bool IsViewSettled() const { return true; }
};

class VQAppThemeFrame {
public:
    enum class Pane { timeline, scenePreview, gallery, acts };
    static constexpr int kPaneCount = 4;

    // Made hidden over client (the frame's client area in view pixels), on the document
    // as it is, with the arrangement of its mode's workspace.
    VQAppThemeFrame(VQToolkitFrame& frame, const VQRect& client, VQEditModeWorkspaces& workspaces,
                    VQStudioDocumentSlot& document, const VQThemeIndex& themes, const VQVisualManager* const& look,
                    VQAppThemeFrameHost& host);
    // Saves the current workspace's arrangement.
    ~VQAppThemeFrame();
    VQAppThemeFrame(const VQAppThemeFrame&) = delete;
    VQAppThemeFrame& operator=(const VQAppThemeFrame&) = delete;

    // ---- slots ----
    // A pane's window, for what shows in it, and a window put in the pane.
    VQToolkitDialog& GetPaneWindow(Pane pane);
    void SetPaneContent(Pane pane, std::unique_ptr<VQAppSlotContent> content);
    VQAppThemeView& GetView() { return *m_view; }
    // The docking window, for panes a program adds to the frame.
    VQToolkitDockFrame& GetDock() { return *m_dock; }
    // The document's own windows in the side panes it fills (the gallery, the scene
    // strip, the acts), made by the document; they go before the document closes or
    // binds another theme (DetachDocumentPanes).
    void AttachDocumentPanes(VQStudioPaneHost& host);
    void DetachDocumentPanes();

    // ---- workspaces ----
    // The workspace of the document's mode comes (the one shown saved first), with the
    // stage's status panes and the view's page of that mode, and the ribbon's category
    // when the mode was changed.
    void ApplyEditModeWorkspace(bool modeChanged = false);
    // The document goes to a mode (nothing when it is in it already) and its workspace comes.
    void SwitchView(int32_t mode);
    void SaveWorkspaceState();
    // The document changed (opened, another theme bound).
    void OnDocumentChanged();

    // ---- commands: the panes' toggles and the mode switches ----
    static bool IsFrameCommand(uint32_t id);
    void OnCommand(uint32_t id);
    VQCommandState GetCommandState(uint32_t id) const;
    bool IsPaneShown(Pane pane) const;

    // ---- the window ----
    void Show(bool on);
    bool IsShown() const;
    void Place(const VQRect& client);
    // The main frame's view has its lasting size: the default arrangements, made for the
    // guess of the client the frame was made over, are made again in their proportions
    // of this client (an arrangement from the settings stays as it was saved).
    void OnViewSettled(const VQRect& client);
    // Whether the panes are laid out for the lasting client (at once for a frame made
    // after the view settled).
    bool IsLayoutFinal() const { return m_layoutFinal; }
    // Whether the arrangements are the first run's defaults (none was saved).
    bool HasDefaultLayout() const { return m_madeDefaults; }
    // The arrangement as it stands once laid out for the settled view (the program's own
    // panes too), for ReopenLayoutForLateSettle.
    void NoteSettledLayout() { m_settledLayout = m_dock->SaveLayout(); }
    // The view settled again at the window manager's late size: a frame whose panes are
    // as they were laid out for the first settle (the author moved, sized, showed or hid
    // none since) waits for OnViewSettled again (true); an arrangement the author changed
    // stays as it is (false).
    bool ReopenLayoutForLateSettle();
    // The sizes the four panes dock with in the default arrangements, for the client the
    // frame has now: the sequencer a quarter of its height (at most 300) across it, the
    // gallery and the acts a third of its width (at most 410), the current act a quarter
    // (at most 100).
    std::vector<VQToolkitDockPaneSize> GetDefaultPaneSizes() const;
    void WriteState(std::ostream& out) const;

private:
    int32_t DocumentMode() const;
    void BuildInitialLayout(const VQRect& client);
    // The first run's arrangement of each workspace, saved, and the current one's shown.
    void SaveDefaultWorkspaces();
    bool LoadWorkspace(int32_t workspace);
    void ApplyTheme(const std::string& path, bool withSample);

    VQToolkitFrame& m_frame;
    VQEditModeWorkspaces& m_workspaces;
    VQStudioDocumentSlot& m_document;
    VQAppThemeFrameHost& m_host;
    std::unique_ptr<VQToolkitDockFrame> m_dock;
    // The client the panes were first laid out for (the lasting one once it is known).
    VQRect m_firstLayout = VQRect(0, 0, 0, 0);
    VQRect m_client = VQRect(0, 0, 0, 0);
    bool m_layoutFinal = false;
    std::optional<std::string> m_settledLayout;  // NoteSettledLayout
    // The default arrangements were made here (no saved ones were found).
    bool m_madeDefaults = false;
    std::unique_ptr<VQAppSlotContent> m_contents[kPaneCount];
    bool m_fromDocument[kPaneCount] = {};
    std::unique_ptr<VQAppThemeView> m_view;
};
