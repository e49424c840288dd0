#pragma once
// VQStageEditor: the stage editor of a presentation document, without a toolkit. It
// turns pointer and key input into edits of the presentation shown through the
// document's renderer: it keeps the selection, hit-tests the actors and the eight
// transform handles, moves, resizes and rotates actors, and carries the playback,
// navigation, scene and actor commands of the stage.
//
// The stage's window is a thin adapter: it passes pointer and key events (points in view
// pixels relative to the stage's top-left corner, key flags as below) and commands in,
// and after each call reads what to show: the cursor (GetCursor), whether to repaint
// (TakeRedraw), whether it should hold the mouse (IsMouseCaptured) and the selection
// outline with its handles (GetOverlay). Questions to the ribbon and the timeline go
// through VQStageHost.
//
// The selection is the dotted target path of the selected display object, looked up
// again at every use: every re-render of the stage makes its display objects anew, so a
// path survives undo, redo and navigation where a pointer would not.
//
// Every edit is one undo step of the document with its own description; before a
// command changes the model, FlushPendingUpdates ends the editing in progress.
//
// VQStageEditor.cpp holds the state, the selection and the pointer; VQStageCommands.cpp
// the playback, navigation, scene and actor commands and the command table.

#include <cstdint>
#include <span>

#include "foundation/geometry/VQPoint.h"
#include "foundation/geometry/VQRect.h"
#include "foundation/text/VQString.h"
#include "studio/document/document/VQPendingEdits.h"
#include "studio/document/stage/VQStageNumbers.h"
#include "studio/document/stage/VQStageTransform.h"

class VQActionSoundData;
class VQActionTransformData;
class VQAppThemeDoc;
class VQCAsset;
class VQCAssetDesignElement;
class VQCPresentation;
class VQPlayerDisplayObject;
class VQPresentationLayout;
class VQPresentationPoint;
class VQPresentationPointAction;
class VQPresentationRenderer;
class VQStageActionControls;
class VQStageHost;
class VQStageTextInput;

// What the stage draws over the renderer's picture: the outline through the eight handle
// points (view pixels relative to the stage origin), and with handles a small circle at
// each point. kSelected: a dotted light-blue line without handles; kEditing: a solid red
// line with handles; kInitialPlacement: a solid green one with handles.
struct VQStageOverlay {
    enum Style { kNone, kSelected, kEditing, kInitialPlacement };
    Style style = kNone;
    VQStageTransform::HandlePoints points{};
    bool handles = false;
};

// The editor is its document's view of pending edits while it exists: an undo or a
// redo commits the edit in progress first (FlushPendingUpdates).
class VQStageEditor : private VQPendingEdits {
public:
    // ---- the state word ----
    static constexpr uint32_t kMoveDragActive = 0x1;        // an actor follows the player's drag
    static constexpr uint32_t kStageAnimating = 0x2;        // the renderer runs
    static constexpr uint32_t kPointerPressed = 0x4;        // the button went down on an object
    static constexpr uint32_t kSoundActionSelected = 0x10;  // a sound action's tools are shown
    // The ribbon's contextual categories of the selection.
    static constexpr int32_t kCategorySoundTools = 190, kCategorySoundVolumeTools = 191,
                             kCategorySoundBalanceTools = 192, kCategoryTransformTools = 193,
                             kCategoryInitialTransformTools = 199;
    static constexpr uint32_t kVolumeChangeOpen = 0x20;     // a volume slider drag is open
    static constexpr uint32_t kBalanceChangeOpen = 0x40;    // a balance slider drag is open
    static constexpr uint32_t kTransformEditing = 0x80;     // handles shown
    static constexpr uint32_t kActionCategoryShown = 0x100;  // the selected action's own category is shown
    static constexpr uint32_t kRotateDrag = 0x10000;
    static constexpr uint32_t kResizeDrag = 0x20000;
    static constexpr uint32_t kEdgeZoneDrag = 0x40000;
    static constexpr uint32_t kBodyDrag = 0x80000;
    static constexpr uint32_t kOpacityChangeOpen = 0x100000;        // an opacity slider drag is open
    static constexpr uint32_t kInitialPlacementEditing = 0x200000;  // the actor's placement is edited
    static constexpr uint32_t kCutInProgress = 0x400000;            // Delete Actor runs for a cut
    static constexpr uint32_t kInitialToolsShown = 0x800000;        // "Initial Transform Tools" shown
    static constexpr uint32_t kHandleDragStarted = 0x10000000;
    static constexpr uint32_t kActMapMode = 0x20000000;
    // While one of these is set a transform change runs (a handle drag or an opacity
    // slider drag).
    static constexpr uint32_t kTransformChangeMask = 0x1F0000;
    static constexpr uint32_t kHandleDragMask = kRotateDrag | kResizeDrag | kEdgeZoneDrag | kBodyDrag;

    // Key flags of the pointer events.
    static constexpr uint32_t kKeyLeftButton = 0x1;
    static constexpr uint32_t kKeyShift = 0x4;
    static constexpr uint32_t kKeyControl = 0x8;
    // Virtual keys the stage handles itself.
    static constexpr uint16_t kVirtualKeyDelete = 0x2E;

    // An actor move begins past this many pixels from the press; a handle drag changes
    // nothing until the pointer is this far from where it went down.
    static constexpr int32_t kMoveThreshold = 3;
    static constexpr int32_t kHandleDragThreshold = 6;

    VQStageEditor(VQAppThemeDoc& document, VQStageHost& host);
    ~VQStageEditor();
    VQStageEditor(const VQStageEditor&) = delete;
    VQStageEditor& operator=(const VQStageEditor&) = delete;

    VQAppThemeDoc& GetDocument() const { return m_document; }
    VQCPresentation* GetPresentation() const;
    VQPresentationRenderer* GetRenderer() const;
    uint32_t GetState() const { return m_state; }
    bool HasState(uint32_t bits) const { return (m_state & bits) != 0; }
    // A show runs on the stage (the presentation's run flags 0x8 or 0x10).
    bool IsPresentationPlaying() const;
    // Pointer editing happens in the presentation and theme-design operating modes.
    bool IsEditingMode() const;

    // ---- what the view shows ----
    VQStageTransform::Cursor GetCursor() const { return m_cursor; }
    // Whether the stage is to be painted again since the last call; taken once.
    bool TakeRedraw();
    bool IsMouseCaptured() const { return m_captured; }
    // The outline and handles to draw over the picture (none while a show plays).
    VQStageOverlay GetOverlay();

    // ---- the selection ----
    const VQString& GetSelectedPath() const { return m_selectedPath; }
    VQPresentationPointAction* GetSelectedAction() const { return m_selectedAction; }
    // The display object of the selected path, or null.
    VQPlayerDisplayObject* GetSelectedActor() const;
    // The instance id of the selected object's outermost actor, or -1.
    int32_t GetSelectedActorId() const;
    // The one entry point that changes the selection: object (null to clear), select its
    // action, drop the action when nothing is found, the outermost actor or the nearest.
    void SelectDisplayObject(VQPlayerDisplayObject* object, bool selectAction, bool dropAction, bool outermost);
    void SelectActorById(int32_t actorId);
    // Makes an action the selected one (null: none) with its tools; with selectActor its
    // actor becomes the selected object too. Nothing when it is already selected, unless
    // force is set.
    void SelectSequenceAction(VQPresentationPointAction* action, bool selectActor, bool force);
    // Drops the selected action and the transform editing.
    void ClearSelection();
    // Nothing stays selected when the selected object's outermost actor, or the selected
    // action's actor, is this one.
    void DeselectActor(int32_t actorId);
    bool IsActorLocked(VQPlayerDisplayObject* object) const;
    // The actor under a point (view pixels): the "VQActor" ancestor-or-self of the
    // topmost hit (the outermost or the nearest one), else its "VQSoundActor" one; null
    // for no hit or a locked actor.
    VQPlayerDisplayObject* FindActorAt(VQPoint point, bool outermost) const;
    // The handles: recomputed from the selected object's bounds, mapped again after it
    // moved, and hit-tested (a handle code, -1 inside the object, 0 elsewhere).
    void UpdateSelectionHandles();
    void MapHandlePoints();
    int HitTestHandles(VQPoint point) const;
    const VQStageTransform::HandlePoints& GetViewHandlePoints() const { return m_viewHandles; }

    // ---- pointer and keys ----
    void OnMouseMove(uint32_t keyFlags, VQPoint point);
    void OnLButtonDown(uint32_t keyFlags, VQPoint point);
    void OnLButtonUp(uint32_t keyFlags, VQPoint point);
    // keyCode: a Windows virtual-key code; keyFlags: kKeyShift and kKeyControl as held.
    // Keys other than Delete go to the player.
    void OnKeyDown(uint16_t keyCode, uint16_t character, uint32_t keyFlags);
    void OnKeyUp(uint16_t keyCode, uint16_t character);
    // A double click: what the in-place text editing makes of it (nothing without it).
    void OnLButtonDblClk(uint32_t keyFlags, VQPoint point);
    // The in-place text editing sees the pointer, keys and double clicks first (null:
    // none); it is not owned.
    void SetTextInput(VQStageTextInput* input) { m_textInput = input; }
    // The controls of the selected action's own category (null: none); not owned.
    void SetActionControls(VQStageActionControls* controls) { m_actionControls = controls; }
    // The selected action's controls take its values again.
    void RefreshActionControls();
    // The document changed under the selection (an undo, a redo, an edit elsewhere): the
    // design element's category of an actor that is no longer the selected one goes.
    void FollowSelectionCategories();
    // The stage is to be painted again; the cursor the view shows.
    void RequestRedraw() { Invalidate(); }
    void SetCursor(VQStageTransform::Cursor cursor) { m_cursor = cursor; }
    // The stage's context menus: the selection's (cut, copy, paste, depth, transform,
    // remove, delete), a sound actor's (volume, balance, remove, delete) and the empty
    // stage's (cut, copy, paste). The press selects what it is on first.
    enum ContextMenu : int32_t { kNoMenu = 0, kMenuSelection = 323, kMenuSoundActor = 381, kMenuClipboard = 5009 };
    ContextMenu OnContextMenu(VQPoint point);
    // Transform editing of the selected actor: the selected transform action's transform,
    // else its placement when it is added at the current scene; false (no handles)
    // otherwise.
    bool BeginTransformEditing();
    void EndTransformEditing();
    // Turns the selected actor to the angle (degrees) about the centre of its bounds.
    void RotateSelectedActor(double degrees);

    // ---- playback, navigation and scenes (VQStageCommands.cpp) ----
    // Ends any drag in progress, writing what it changed to the model.
    void FlushPendingUpdates();
    void RefreshStage(bool preview);
    void OnPlayFromBeginning();
    void OnPlayFromCurrentScene();
    void OnStopPlayback();
    void OnPlayCurrentScene();
    void OnResumeStage();
    void OnPauseStage();
    void OnGoToBeginning();
    void OnGoToPreviousAct();
    void OnGoToPreviousScene();
    void OnGoToNextScene();
    void OnGoToNextAct();
    void OnGoToEnd();
    void OnToggleSound();
    void OnAddScene();
    // "Delete Point": the current scene goes, as the scene windows delete a scene.
    void OnDeleteCurrentScene();
    // The scene windows' and the act map's requests.
    void GoToScene(VQPresentationLayout* act, VQPresentationPoint* scene);
    void InsertSceneAfter(VQPresentationPoint* scene);
    void InsertSceneBefore(VQPresentationPoint* scene);
    void DeleteScene(VQPresentationPoint* scene);
    bool CanPlayPresentation() const;
    bool CanStopPlayback() const;
    bool CanPlayCurrentScene() const;
    bool CanResumeStage() const;
    bool CanPauseStage() const;
    bool CanGoBackward() const;
    bool CanGoForward() const;
    bool CanGoToPreviousAct() const;
    bool CanGoToNextAct() const;
    bool HasPresentation() const;
    bool IsSoundMuted() const;
    bool CanDeleteCurrentScene() const;
    bool AlwaysEnabled() const { return true; }
    bool CanLeaveActMap() const;
    bool CanEnterActMap() const;
    bool IsActMapShown() const { return HasState(kActMapMode); }
    bool IsActMapHidden() const { return !HasState(kActMapMode); }
    // The act map mode of the stage: entering clears the selection.
    void EnterActMap();
    void LeaveActMap();
    void ToggleActMap();

    // ---- the zoom ----
    int32_t GetZoom() const { return m_zoom; }
    // The visible part of the stage shrinks or grows around its centre; nothing for the
    // current zoom or one below 1.
    void SetZoom(int32_t percent);

    // ---- actor commands (VQStageCommands.cpp) ----
    void OnDeleteActor();
    // Delete Actor as the second half of a cut (its undo step says "Cut Actor").
    void OnCutActor();
    void OnRemoveSelection();
    void OnMoveToFront();
    void OnMoveToBack();
    void OnMoveUp();
    void OnMoveBack();
    bool HasSelectedObject() const;
    bool HasRenderer() const;

    // ---- the edited transform (VQStageTransformCommands.cpp) ----
    // The selected transform action's transform data, or null (the initial placement,
    // or nothing, is edited).
    VQActionTransformData* GetEditedTransform() const;
    // "Transform Actor" (33337): a transform action for the selected actor at the
    // current scene, which becomes the edited transform.
    void OnTransformActor();
    // The ribbon's transform controls: the duration typed in seconds (25000, read with
    // the author's number separators), the opacity slider (25001) and Clear Opacity
    // (25002). A slider drag is one undo step, committed when the thumb is let go.
    static constexpr uint32_t kControlDuration = 25000;
    static constexpr uint32_t kControlOpacity = 25001;
    void OnTransformDuration(const VQString& text, const VQNumberSeparators& separators);
    void OnOpacitySlider(int32_t position, bool thumbHeld);
    void OnClearOpacity();
    bool CanClearOpacity() const;
    // The edited opacity in percent (100 without an edited transform).
    int32_t GetEditedOpacity() const;

    // ---- sound commands (VQStageSoundCommands.cpp) ----
    // The ribbon's sound controls: the loop count box, the initial and final volume and
    // balance sliders, and the effect duration boxes (seconds).
    static constexpr uint32_t kControlLoopCount = 33319;
    static constexpr uint32_t kControlFinalVolume = 33323;
    static constexpr uint32_t kControlVolumeDuration = 33324;
    static constexpr uint32_t kControlFinalBalance = 33326;
    static constexpr uint32_t kControlBalanceDuration = 33327;
    static constexpr uint32_t kControlInitialVolume = 33328;
    static constexpr uint32_t kControlInitialBalance = 33329;
    // The selected action's sound data, or null.
    VQActionSoundData* GetSelectedSoundData() const;
    void OnAddSoundVolumeAction();
    void OnAddSoundBalanceAction();
    void OnLoopInfinitely();
    bool CanLoopInfinitely() const;
    bool IsLoopingInfinitely() const;
    // A count typed (read with the author's separators); refused with a beep below 1,
    // beyond 32 bits or equal to the current one.
    void OnLoopCount(const VQString& text, const VQNumberSeparators& separators);
    // A slider drag is one undo step, committed when the thumb is let go.
    void OnSoundSlider(uint32_t controlId, int32_t position, bool thumbHeld);
    // An effect duration typed in seconds; refused with a beep when not above 0 or beyond
    // 32-bit milliseconds.
    void OnSoundDuration(uint32_t controlId, const VQString& text, const VQNumberSeparators& separators);

    // ---- the ribbon's value controls (VQStageControlCommands.cpp) ----
    // The boxes and sliders of the transform and sound tools, which carry a value with
    // their command: whether an id is one, whether it takes a value now, and a value
    // entered (a box's text; a slider's position and whether its thumb is still held).
    static bool IsValueControl(uint32_t id);
    bool IsValueControlEnabled(uint32_t id) const;
    bool HasEditedTransform() const;
    // The opacity slider takes a value while a transform or a placement is edited, or an
    // actor is selected whose placement it then edits.
    bool CanChangeOpacity() const;
    // The loop count of the selected sound action, unless it loops for ever.
    bool CanSetLoopCount() const;
    void OnValueControl(uint32_t id, const VQString& text, int32_t position, bool thumbHeld);

    // ---- content and the theme's actions (VQStageContentCommands.cpp) ----
    // The asset behind an actor clip: the asset of its first action at the current scene
    // when that is a design element or a sound; null otherwise.
    VQCAsset* GetActorAsset(VQPlayerDisplayObject* actorClip) const;
    // The design element that made the selected object's outermost actor (at whatever
    // scene), or null.
    VQCAssetDesignElement* GetSelectedDesignElement() const;
    // "Add Content" (33365): a "VQAddContent" action for the selected actor at the
    // current scene, with the action data of the actor's content containers; it becomes
    // the selected action. Enabled when the asset behind the actor at the current scene
    // is a design element with that action.
    void OnAddContent();
    bool CanAddContent() const;

    // ---- commands by id, for the shell's command table ----
    struct Command {
        uint32_t id;
        void (VQStageEditor::*run)();
        bool (VQStageEditor::*enabled)() const;
        bool (VQStageEditor::*checked)() const;  // null: never checked
    };
    static std::span<const Command> GetCommands();
    static const Command* FindCommand(uint32_t id);
    // Runs a command when it is enabled; false otherwise (or for an unknown id).
    bool RunCommand(uint32_t id);
    bool IsCommandEnabled(uint32_t id) const;
    bool IsCommandChecked(uint32_t id) const;

private:
    // ---- VQPendingEdits: text edited in place is the edit a commit may record ----
    bool HasPendingEdit() const override;
    void CommitPendingEdits() override { FlushPendingUpdates(); }

    // A transform as the player's properties give it (pixels, percent, degrees).
    struct ClipTransform {
        double x = 0, y = 0, xscale = 100, yscale = 100, rotation = 0;
    };
    static ClipTransform TransformOf(VQPlayerDisplayObject* object);
    static void ApplyTransform(VQPlayerDisplayObject* object, const ClipTransform& transform);
    void SetState(uint32_t bits, bool on) { m_state = on ? (m_state | bits) : (m_state & ~bits); }
    void Invalidate() { m_redraw = true; }
    void Capture(bool on) { m_captured = on; }
    // The actor clip ("VQActor", or "VQSoundActor" when none) of an object.
    static VQPlayerDisplayObject* ActorOf(VQPlayerDisplayObject* object, bool outermost);
    static int32_t InstanceIdOf(VQPlayerDisplayObject* clip);
    // The action a placement or a move of the actor is written to: its add-actor action
    // at the current scene, else its add-sound action there.
    VQPresentationPointAction* AddActionOfActor(int32_t actorId) const;
    // The name of an actor for the undo texts.
    VQString ActorName(int32_t actorId) const;
    void SetSelectedAction(VQPresentationPointAction* action);
    bool BeginTransformDrag(VQPoint point);
    void TransformDragStep(uint32_t keyFlags, VQPoint point);
    void ApplyResizeStep(int handle, uint32_t keyFlags, VQPoint point);
    void ApplyRotateStep(uint32_t keyFlags, VQPoint point);
    // Closes a handle drag: what it changed becomes one undo step.
    void FinishTransformDrag();
    void ShowTransformControls();
    // The "Initial Transform Tools" category while an actor's placement is edited and
    // no category of the selected action carries its controls already.
    void ShowInitialTransformTools(bool show);

    void CloseOpacityChange();
    void ShowSoundControls();
    void CloseSoundChange();
    void AddSoundEffectAction(const char16_t* actionName, uint32_t undoText);
    void FinishMove();
    // Common preparation of playback and navigation: flush, clear, zoom back to 100.
    void PrepareNavigation();
    void Navigate(uint32_t undoText, bool (VQCPresentation::*move)());
    void Play(bool fromBeginning);
    void ChangeDepth(bool (VQCPresentation::*move)(int32_t));
    // The ribbon's categories of the selection: the design element's of an actor clip,
    // and the selected action's own (VQStageContentCommands.cpp). The one place that
    // decides what the ribbon shows for the selection.
    VQCAssetDesignElement* ElementOfActorClip(VQPlayerDisplayObject* clip) const;
    void ShowActorCategory(VQPlayerDisplayObject* actorClip);
    void HideActorCategory();
    void ShowSelectedActionCategory();
    void HideSelectedActionCategory();

    VQAppThemeDoc& m_document;
    VQStageHost& m_host;
    VQStageTextInput* m_textInput = nullptr;
    VQStageActionControls* m_actionControls = nullptr;
    // The design element whose category shows for the selected actor (its asset handle,
    // 0 for none): hidden by what was shown, even when the actor is gone.
    uint32_t m_shownElement = 0;
    uint32_t m_state = 0;
    VQStageTransform::Cursor m_cursor = VQStageTransform::kCursorArrow;
    bool m_captured = false;
    bool m_redraw = false;
    int32_t m_zoom = 100;
    // The selection.
    VQString m_selectedPath;
    VQPresentationPointAction* m_selectedAction = nullptr;  // one reference held
    // A move: the press point and the moved object's position (twips) when it began.
    VQPoint m_pressPoint;
    VQPoint m_moveStart;
    // A handle drag.
    VQPoint m_handlePressPoint;
    bool m_dragMoved = false;
    int m_handleCode = 0;
    ClipTransform m_startTransform;
    VQStageTransform::HandlePoints m_localHandles{};
    VQStageTransform::HandlePoints m_viewHandles{};
    VQStagePoint m_rotationCentre;
};
