#pragma once
// VQStageWindow: the stage editor's window of a presentation document, without the
// toolkit. It shows the document's renderer picture of the current scene in the stage
// rectangle (the aspect fitted into the pane), the selection outline and handles over
// it, and the playback toolbar across the bottom; it hands the pointer and the keys to
// the stage editor (VQStageEditor) and follows what the editor answers: the cursor, the
// capture, what to draw again. A timer at the frame rate runs while the stage animates
// or a show plays; each tick and each drag step puts only the changed rectangle on
// screen.
//
// It is constructed from its parent (the toolkit side: VQStudioStagePaneHost) and the
// document it shows, and is a VQStudioStagePane for the frame that hosts it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/timer/VQFrameTimer.h"
#include "studio/document/document/VQSelectionLink.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/shell/app/VQStudioStagePane.h"
#include "studio/shell/toolbars/VQFlashToolBar.h"

class VQAppThemeDoc;
class VQPresentationRenderer;
class VQStageActMapView;
class VQStageAssetDrop;
class VQStageTextTools;

class VQStageWindow : public VQStudioStagePane,
                      private VQStageHost,
                      private VQFlashToolBarHost,
                      private VQSelectionLink::StageSide {
public:
    // The stage's background while a show plays: each of red, green and blue at 85 %.
    static uint32_t PlayingBackground(uint32_t rgb);

    // versionText: what the toolbar's face reads as the player's version.
    VQStageWindow(VQStudioStagePaneHost& parent, VQAppThemeDoc& document, std::string versionText = "");
    ~VQStageWindow() override;
    VQStageWindow(const VQStageWindow&) = delete;
    VQStageWindow& operator=(const VQStageWindow&) = delete;

    // One-time notices of the editor go here (flag bit, text); none by default.
    void SetNoticeHandler(std::function<void(uint32_t flagBit, const VQString& text)> handler) {
        m_notice = std::move(handler);
    }

    VQStageEditor& GetEditor() { return *m_editor; }
    // The stage's place in the pane (pixels, right and bottom outside).
    const VQRect& GetStageRect() const { return m_stage; }
    VQFlashToolBar& GetToolBar() { return m_toolbar; }
    // The act map shown in place of the scene while the editor is in its mode.
    VQStageActMapView& GetActMap() { return *m_actMap; }
    // A theme asset dragged over the scene (its content target).
    const VQStageAssetDrop& GetAssetDrop() const { return *m_assetDrop; }
    // Whether the timer runs, and its period.
    bool IsTimerRunning() const { return m_timerPeriod != 0; }
    uint32_t GetTimerPeriod() const { return m_timerPeriod; }
    // Pixels handed out by CopyPixels so far (what the drawing cost, for the benchmarks).
    uint64_t GetCopiedPixelCount() const { return m_copiedPixels; }

    // ---- VQStudioStagePane ----
    void OnSize(int32_t width, int32_t height) override;
    void SetBackground(uint32_t rgb) override;
    void OnTimer() override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown, uint32_t keyFlags) override;
    void OnKey(uint16_t virtualKey, uint16_t character, bool down, uint32_t keyFlags) override;
    void CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) override;
    std::optional<std::pair<bool, bool>> GetCommandState(uint32_t command) override;
    bool RunCommand(uint32_t command) override;
    bool SetOperatingMode(int32_t mode) override;
    void OnDocumentChanged() override;
    bool GoToScene(VQPresentationLayout* act, VQPresentationPoint* scene) override;
    std::vector<VQToolkitPrintPage> MakePrintPages(VQToolkitPaper paper, bool landscape) override;
    std::vector<std::string> GetAspectChoices(int32_t& selected) const override;
    bool ChooseAspect(int32_t index) override;
    void OnIdle() override;
    bool OnZoomSlider(int32_t position) override;
    bool ResetZoom() override;
    std::string GetZoomPaneText() const override;
    std::optional<int32_t> GetZoomSliderPosition() const override;
    std::vector<VQStudioStageMenuItem> OnContextMenu(int32_t x, int32_t y) override;
    // In the act map: the name of the act under the pointer (none while the button is down).
    std::string TooltipAt(int32_t x, int32_t y) override;
    void WriteState(std::ostream& out) override;
    // Theme assets dropped on the stage; acts (and anything in the act map) go to the map.
    uint32_t OnDragEnter(const std::string& format, const void* data, size_t size, int32_t x, int32_t y,
                         uint32_t keyFlags) override;
    uint32_t OnDragOver(int32_t x, int32_t y, uint32_t keyFlags) override;
    void OnDragLeave() override;
    uint32_t OnDrop(int32_t x, int32_t y) override;
    // ---- text edited on the stage (VQStageWindowText.cpp) ----
    bool OnDoubleClick(int32_t x, int32_t y, uint32_t keyFlags) override;
    VQTextToolsTarget* GetTextTools() override;
    VQStageTextTools& GetStageTextTools() { return *m_textTools; }

private:
    // A command of the text tools, the clipboard or the property controls ran: the stage
    // shows what it changed.
    void AfterTextCommand();
    // ---- VQStageHost ----
    void HighlightTimelineActor(int32_t actorId) override;
    void SelectTimelineAction(VQPresentationPointAction* action) override;
    void ShowOneTimeNotice(uint32_t stringId, uint32_t flagBit, const VQString& text) override;
    void EnablePlayingPanes(bool enable) override;
    void RefreshCommandStates() override;
    void ShowContextCategory(int32_t id, bool show) override { m_parent.ShowContextCategory(id, show); }
    bool ShowAssetCategory(VQCAsset& asset, bool show) override { return m_parent.ShowAssetCategory(asset, show); }
    // The ribbon's boxes and sliders of the stage's tools (VQStageWindowControls.cpp).
    void SetControlText(uint32_t id, const VQString& text) override;
    void SetControlValue(uint32_t id, int32_t value) override;
    void Beep() override { m_parent.Beep(); }
    // A value entered in one of them reaches the editor; false when it takes none now or
    // the ribbon has no such control.
    bool RunValueControl(uint32_t command);
    // ---- VQSelectionLink::StageSide: what the timeline chose ----
    void SelectActionFromTimeline(VQPresentationPointAction* action) override;
    void SelectActorFromTimeline(int32_t actorId) override;
    void DeleteActorFromTimeline(int32_t actorId) override;
    void ClearSelectionFromDocument() override;
    void DeselectActorFromDocument(int32_t actorId) override;
    // ---- VQFlashToolBarHost ----
    void Repaint(const VQRect& pixels) override;
    void PostCommand(uint32_t command) override;
    void SetCursorShape(VQCursorShape shape) override;
    void GetClientSize(int32_t& width, int32_t& height) const override;
    void ResizeClient(int32_t, int32_t) override {}
    void PopTooltipDown() override {}

    // The stage's place for the pane and the presentation's aspect; the renderer's view
    // becomes the stage's size when either changed (or the document made a new renderer).
    void Layout();
    // Draws what the renderer has pending (paused: at once; running: the due frame) and
    // answers the stage pixels it changed, in pane pixels.
    VQRect RenderPending();
    // After an event of the editor: the cursor, the timer, and what to put on screen
    // (only the overlay's old and new places and what the renderer drew, when partial).
    void AfterEditorEvent(bool partial);
    void RepaintStage();
    void UpdateTimer();
    // ---- the act map in place of the scene ----
    // The map comes or goes (with its transition) when the editor's mode changed.
    void FollowActMapMode();
    // The pane less the toolbar's strip.
    VQRect ActMapArea() const;
    void ActMapMouse(int32_t x, int32_t y, int event, bool leftDown, uint32_t keyFlags);
    void WriteActMapState(std::ostream& out);
    // A drag over the map at point (map area pixels): its effect, the map redrawn; the
    // frame is told when the drop place changed (or changed is set).
    void DragOverActMap(uint32_t keyFlags, const VQPoint& point, bool changed);
    // The transition's timer tick; when it ends, the window follows the settled mode.
    void StepActMapTransition();
    void AfterActMapTransition();
    // What needs the mode settled (a command, a size, a drag, a menu) draws what is left of
    // a running transition at once first.
    void CompleteActMapTransition();
    // Pointer and key events that came while the transition ran are handled after it, in
    // order, as they would be had it drawn its frames before returning.
    bool HoldInputDuringTransition(const std::function<void()>& handle);
    // The map's own menu (Insert New Act, Remove Selected Act), only over a scene or the
    // zone beside an act.
    std::vector<VQStudioStageMenuItem> ActMapContextMenu(int32_t x, int32_t y);
    // The menu's items with their commands' states.
    template <typename Entries>
    std::vector<VQStudioStageMenuItem> MenuItemsOf(const Entries& entries);
    // The outline of the content container a dragged asset would go into.
    void PaintContentTarget(const VQRect& rect, uint8_t* rgb, size_t stride) const;
    // "stage-depths" (the current scene's actor ids, the back one first) and
    // "stage-drop-target" (the outlined container, stage pixels) for the window tests.
    void WriteDropState(std::ostream& out) const;
    int64_t NowMs() const;
    // The presentation's aspect commands (VQStageWindowPresentation.cpp): Customize Aspect
    // through the frame's aspect dialog.
    static bool IsAspectCommand(uint32_t command);
    std::pair<bool, bool> GetAspectCommandState(uint32_t command) const;
    bool RunAspectCommand(uint32_t command);
    // "Remove Actors When Adding Acts" and "Mouse Clicks Stop Playback": checked by the
    // presentation's option, each toggle one undo step.
    static bool IsOptionCommand(uint32_t command);
    std::pair<bool, bool> GetOptionCommandState(uint32_t command) const;
    bool RunOptionCommand(uint32_t command);
    // The renderer shows the presentation's aspect (after it changed).
    void FollowAspect();
    // "stage-aspect width height name" (pixels) for the window tests.
    void WriteAspectState(std::ostream& out) const;
    // The selected actor's theme actions and Add Content, put before "Transform Actor".
    void AddThemeActionItems(std::vector<VQStudioStageMenuItem>& items);

    VQStudioStagePaneHost& m_parent;
    VQAppThemeDoc& m_document;
    VQMonotonicTimerClock m_clock;
    VQFlashToolBar m_toolbar;
    std::unique_ptr<VQStageEditor> m_editor;
    // The text editor, clipboard and property controls over the editor; gone before it.
    std::unique_ptr<VQStageTextTools> m_textTools;
    std::function<void(uint32_t, const VQString&)> m_notice;
    int32_t m_width = 0, m_height = 0;
    VQRect m_stage = VQRect(0, 0, 0, 0);
    VQRect m_toolbarRect = VQRect(0, 0, 0, 0);
    // The renderer and aspect the view was last set for.
    const VQPresentationRenderer* m_laidOutRenderer = nullptr;
    int32_t m_laidOutWidth = 0, m_laidOutHeight = 0;
    uint32_t m_background = 0xC0C0C0;
    bool m_wasPlaying = false;
    uint32_t m_timerPeriod = 0;
    // The overlay as last drawn, and its pane pixels.
    VQStageOverlay m_overlay;
    VQRect m_overlayBounds;
    // The pointer went down over the toolbar: it gets the moves until the button is up.
    bool m_toolbarPressed = false;
    uint64_t m_copiedPixels = 0;
    std::unique_ptr<VQStageActMapView> m_actMap;
    std::unique_ptr<VQStageAssetDrop> m_assetDrop;
    // The drag over the pane went to the act map (an act, or anything while it shows).
    bool m_dragInActMap = false;
    uint32_t m_dragEffect = 0;
    std::vector<std::function<void()>> m_heldInput;
};
