#pragma once
// VQPresentation: the root of a presentation document. It owns the acts with their
// scenes, the layouts that place the acts in the show, the output aspect, the depth
// and the flag word of every actor, and the counters that hand out actor depths and
// ids. It also owns the playback chain built from its root layout and knows the current
// playback point. Every edit is undoable and announced to listeners by change codes.
//
// Two stored forms: the document form (Serialize, version 2) and the playback form of
// viewer files (SerializePlayback, version 1). Loading either reads into a fresh
// presentation and swaps it in only when the whole record was read, so a failed load
// leaves this one as it was.

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "foundation/change/VQChangeListener.h"
#include "foundation/geometry/VQPoint.h"
#include "foundation/undo/VQNamedUndoObject.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "presentation/data/VQActionTextHandleTable.h"
#include "presentation/document/VQScenePictureCache.h"
#include "presentation/section/VQPresentationAspect.h"
#include "script/value/VQRenderActionObject.h"

class VQActionData;
class VQLiveSender;
class VQPresentationLayout;
class VQPresentationLayoutList;
class VQPresentationPlaybackPoint;
class VQPresentationPoint;
class VQPresentationPointAction;
class VQPresentationSection;
class VQPresentationSectionList;
class VQPresentationState;
class VQPresentationRenderer;
class VQRenderActionMovieClipEx;
class VQRenderDictionary;
class VQUndoMapDWORDToDWORD;
class VQRenderDefinition;
class VQPlayerDisplayObject;
struct VQRect;

class VQPresentation : public VQNamedUndoObject, public VQChangeListener {
    VQ_DECLARE_CLASS(VQPresentation)
public:
    static constexpr int32_t kClassId = 1100;
    static constexpr int32_t kDocumentVersion = 2;
    static constexpr int32_t kPlaybackVersion = 1;

    // Change codes (and undo property ids).
    static constexpr int32_t kChangeCurrentPoint = 5000;
    // The current point changed together with its act (the act's pane follows).
    static constexpr int32_t kChangeCurrentPointAndAct = 5003;
    static constexpr int32_t kChangeSectionAdded = 5002;
    static constexpr int32_t kChangeSectionRemoved = 5004;
    static constexpr int32_t kChangeActStripSize = 5005;
    static constexpr int32_t kChangeAspect = 5006;
    static constexpr int32_t kChangeBackgroundColor = 5007;
    static constexpr int32_t kChangeLayoutAdded = 5008;
    static constexpr int32_t kChangeCurrentLayout = 5009;
    static constexpr int32_t kChangeLayoutRemoved = 5010;
    static constexpr int32_t kChangeActorDepth = 5011;
    static constexpr int32_t kChangeRootLayout = 5014;
    static constexpr int32_t kChangeActorFlag1 = 5015;
    static constexpr int32_t kChangeActorFlag2 = 5016;
    static constexpr int32_t kChangeActorFlag4 = 5017;
    static constexpr int32_t kChangeActorFlags = 5018;
    // Undo property id of the next depth a new actor takes (no change is sent for it).
    static constexpr int32_t kUndoNextDepth = 5019;

    // Option bits (stored).
    static constexpr uint32_t kOptionSoundOff = 0x2;
    static constexpr uint32_t kOptionFullScreen = 0x10;
    static constexpr uint32_t kOptionPlayerControls = 0x200;
    static constexpr uint32_t kOptionClickToAdvance = 0x400;
    static constexpr uint32_t kDefaultOptions = 0x610;

    // Run-time bits (never stored).
    static constexpr uint32_t kRunTimeFrozen = 0x1;
    static constexpr uint32_t kRunPointInProgress = 0x2;
    static constexpr uint32_t kRunSavedMute = 0x4;
    static constexpr uint32_t kRunShowRunning = 0x8;
    static constexpr uint32_t kRunPlaying = 0x10;
    static constexpr uint32_t kRunRenderingPreviews = 0x20;
    static constexpr uint32_t kRunPickerShown = 0x80;
    static constexpr uint32_t kRunPickerForNext = 0x100;
    static constexpr uint32_t kRunNoChainRebuild = 0x200;
    static constexpr uint32_t kRunRenderingChain = 0x400;
    static constexpr uint32_t kRunRenderingStrip = 0x800;
    static constexpr uint32_t kRunSwallowMouse = 0x1000;
    // Set while run flag 0x4 holds a saved mute state that is still to come back.
    static constexpr uint32_t kRunMuteSaved = 0x2000;
    // Set while the chain's own pictures are drawn for an audience (published outputs,
    // printouts): the stage shows what a show shows, without the editor's sound actors
    // and highlights.
    static constexpr uint32_t kRunAudiencePictures = 0x4000;

    // Change codes of the chain and the show.
    static constexpr int32_t kChangeChainRebuilding = 5012;
    static constexpr int32_t kChangeChainRebuilt = 5013;
    static constexpr int32_t kChangePlaybackStopped = 5099;

    // Key codes and key-down event the show reads.
    static constexpr int kKeyDownEvent = 6;
    static constexpr int kMouseUpEvent = 5;

    // Actor flag values.
    static constexpr uint32_t kActorExcluded = 0x1;

    // The preview scale's range (the act map's zoom), and the largest preview side it
    // gives (the base size is at most 256 pixels a side).
    static constexpr double kMinPreviewScale = 0.05;
    static constexpr double kMaxPreviewScale = 1.0;
    static constexpr int32_t kMaxPreviewSide = 256;

    VQPresentation();
    VQPresentation(const VQPresentation&) = delete;
    VQPresentation& operator=(const VQPresentation&) = delete;
    ~VQPresentation() override;

    // ---- values ----
    uint32_t GetBackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(uint32_t color);
    uint32_t GetOptions() const { return m_options; }
    void SetOptions(uint32_t options) { m_options = options; }
    uint32_t GetRunFlags() const { return m_runFlags; }
    void SetRunFlags(uint32_t flags) { m_runFlags = flags; }
    int32_t GetAuxWord() const { return m_auxWord; }
    virtual void SetAuxWord(int32_t value) { m_auxWord = value; }
    const VQUniqueID& GetUniqueID() const { return m_uniqueID; }
    // A copy saved as a presentation of its own, or one started from a theme's sample,
    // takes a new id (not recorded).
    void SetUniqueID(const VQUniqueID& id) { m_uniqueID = id; }
    const VQPresentationAspect& GetAspect() const { return m_aspect; }
    // Copies name, size and id of the aspect when its id or size differ (recorded,
    // 5006) and recomputes the preview size.
    void SetAspect(const VQPresentationAspect& aspect);
    const VQString& GetActNameFormat() const { return m_actNameFormat; }
    void SetActNameFormat(const VQString& format) { m_actNameFormat = format; }
    double GetPreviewScale() const { return m_previewScale; }
    // Kept within kMinPreviewScale .. kMaxPreviewScale (a value that is no number is
    // ignored); ignored within 0.0001 of the old scale; else recomputes the preview size
    // and lets every layout rebuild its strip.
    void SetPreviewScale(double scale);
    VQPoint GetStageScroll() const { return m_stageScroll; }
    void SetStageScroll(const VQPoint& scroll) { m_stageScroll = scroll; }
    VQPoint GetPreviewSize() const { return m_previewSize; }
    VQPoint GetActStripSize() const { return m_actStripSize; }
    // The aspect fitted into 256 x 256.
    VQPoint GetPreviewBaseSize() const;
    void UpdatePreviewSize();
    void UpdateActStripSize();
    uint32_t GetNextDepth() const { return m_nextDepth; }
    void SetNextDepth(uint32_t depth) { m_nextDepth = depth; }
    uint32_t GetNextID() const { return m_nextID; }
    void SetNextID(uint32_t id) { m_nextID = id; }
    // The next free id, counted on.
    uint32_t TakeNextID() { return m_nextID++; }
    // The counter itself, for the actions that renumber actors.
    uint32_t& NextIDCounter() { return m_nextID; }

    // ---- acts and layouts ----
    VQPresentationSectionList* GetSections() const { return m_sections; }
    VQPresentationLayoutList* GetLayouts() const { return m_layouts; }
    VQPresentationLayout* GetRootLayout() const { return m_rootLayout; }
    // Recorded (5014, the old layout held) and sent.
    void SetRootLayout(VQPresentationLayout* layout);
    // A new act with a unique name made from the act-name format, always inserted.
    virtual VQPresentationSection* AddNewSection();
    // The factory of new scenes; the base class makes none.
    virtual VQPresentationPoint* CreatePoint() { return nullptr; }
    // Adds an existing act under a unique name; sends 5002 with the act.
    void AddSection(VQPresentationSection* section);
    // Null when removed; the act itself when a layout still places it or it is absent.
    VQPresentationSection* RemoveSection(VQPresentationSection* section);
    bool IsSectionInUse(const VQPresentationSection* section) const;
    VQPresentationSection* FindSectionById(const VQUniqueID& id) const;
    VQPresentationLayout* FindLayoutById(const VQUniqueID& id) const;
    VQPresentationLayout* CreateLayout(VQPresentationSection* section, bool add);
    void ReplaceLayout(VQPresentationLayout* oldLayout, VQPresentationLayout* newLayout);
    bool RemoveLayout(VQPresentationLayout* layout);
    void OffsetAllActions(int32_t dx, int32_t dy);
    void RebuildLayoutPreviews(bool onlyWhenMissing);
    void ArrangeRootLayout(VQPoint& minCorner, VQPoint& maxCorner);
    // Removes a scene of the current layout; the scene to show, or null.
    VQPresentationPoint* RemovePoint(VQPresentationPoint* point);

    // ---- the playback chain ----
    VQPresentationPlaybackPoint* GetHeadPoint() const { return m_headPoint; }
    VQPresentationPlaybackPoint* GetCurrentPlaybackPoint() const { return m_currentPoint; }
    // Rebuilds the chain from the root layout (unless rebuilds are suppressed), makes
    // current the point with the given id, or else keeps the current point by id when
    // it still exists, or else the head; then computes the states.
    void RebuildPlaybackChain(const VQUniqueID* currentId = nullptr);
    // Recorded (5000, the old point's id bytes); sends 5009 when the layout changes,
    // else 5000.
    virtual void SetCurrentPlaybackPoint(VQPresentationPlaybackPoint* point);
    // The playback point of the point in the current layout, or of the point in the
    // given layout.
    virtual void SetCurrentPointInLayout(VQPresentationPoint* point);
    virtual void SetCurrentPoint(VQPresentationLayout* layout, VQPresentationPoint* point);
    VQPresentationLayout* GetCurrentLayout() const;
    VQPresentationPoint* GetCurrentPoint() const;
    int GetCurrentPointIndex() const;
    VQString GetCurrentPointName() const;
    VQPresentationState* GetCurrentState() const;
    bool IsLayoutInCurrentPath(const VQPresentationLayout* layout) const;

    // ---- actors ----
    VQUndoMapDWORDToDWORD* GetActorDepths() const { return m_actorDepths; }
    VQUndoMapDWORDToDWORD* GetActorFlags() const { return m_actorFlags; }
    // Enters a new actor: depth m_nextDepth (counted on, and given back by its undo), flags 0.
    void AddActor(int32_t actorId);
    int32_t GetActorDepth(int32_t actorId) const;
    void ToggleActorFlags(int32_t actorId, uint32_t mask);
    bool TestActorFlags(int32_t actorId, uint32_t mask) const;
    void MoveActorDepth(int32_t actorId, int32_t above);
    bool SendActorToBack(int32_t actorId);
    bool SendActorBackward(int32_t actorId);
    bool BringActorForward(int32_t actorId);
    bool BringActorToFront(int32_t actorId);
    bool RemoveActor(int32_t actorId);
    // The actor's first action at the current point or on the path that leads to it
    // (the previous links), earliest point first.
    VQPresentationPointAction* FindActorFirstAction(int32_t actorId, bool currentOnly) const;
    VQPresentationPointAction* FindActorAction(int32_t actorId, const char16_t* actionName, bool currentOnly) const;
    VQPresentationPointAction* FindActorTransform(int32_t actorId, VQPresentationPlaybackPoint** outPoint) const;
    // The data of that name of the actor's first action in the current point's layout
    // (the layout's own point, then its act's scenes in order), of the named action when
    // one is given; the action and the layout that hold it go to the out values. Null
    // without a current point.
    VQActionData* FindActionDataInCurrentLayout(int32_t actorId, const char16_t* dataName,
                                                VQPresentationPointAction** outAction = nullptr,
                                                const char16_t* actionName = nullptr,
                                                VQPresentationLayout** outLayout = nullptr) const;
    void WriteActorState(VQArchive& archive, int32_t actorId);

    // ---- definitions ----
    // Sets the used bit on the dictionary's root sprite.
    static void MarkRootSprite(VQRenderDictionary* dictionary);
    void MarkReferencedDefinitions(VQRenderDictionary* dictionary);
    void MarkAllReferencedDefinitions(VQRenderDictionary* dictionary);

    // ---- navigation (VQPresentationNavigation.cpp) ----
    // False when the point already is current; else sets it (recorded) and answers true.
    bool TrySetCurrentPlaybackPoint(VQPresentationPlaybackPoint* point);
    // The playback point with that id becomes current; nothing without one.
    void SetCurrentById(const VQUniqueID& id);
    // Rebuilds the chain (5012, 5013) unless rebuilds are suppressed: the current point's
    // placement survives, else the given one, else point 0 of the root layout; states are
    // computed with the prune flag.
    void RebuildPlaybackChain(VQPresentationPoint* point, VQPresentationLayout* layout, bool prune);
    // Recomputes the states of the whole chain.
    void RefreshPlaybackStates(bool prune);
    // Each answers whether the current point changed; none wraps around. While a show
    // runs the moves follow the links the theme may have rewired.
    bool GoToFirstPoint();
    bool GoToLastPoint();
    bool GoToNextPoint();
    bool GoToPreviousPoint();
    bool GoToFirstBranch();
    bool GoToNextSection();
    bool GoToPreviousSection();
    bool IsAtFirstPoint() const;
    bool IsAtLastPoint() const;
    // The first point after the current one whose layout differs; the first point of the
    // run of points of the previous layout. Null when none.
    VQPresentationPlaybackPoint* FindNextSectionPoint() const;
    VQPresentationPlaybackPoint* FindPreviousSectionStart() const;

    // ---- the show (VQPresentationPlayback.cpp) ----
    // Renders the stage at the current point, exports the point previews into the
    // dictionary, mutes the mixer when the sound is off and starts the show.
    void Play(VQPresentationRenderer* renderer, VQRenderDictionary* previews, bool fromHead);
    // Attaches the chain to the renderer, places the point picker and arms the first
    // point (the head with fromHead). Nothing without a chain.
    void StartPlayback(VQPresentationRenderer* renderer, bool fromHead);
    // Ends a show (nothing unless one plays): detaches the chain and the picker, removes
    // the point previews when asked and re-applies the stage at the current point (5099).
    void StopPlayback(VQPresentationRenderer* renderer, VQRenderDictionary* dictionary, bool removePreviews);
    void MuteSound(VQPresentationRenderer* renderer);
    void UnmuteSound(VQPresentationRenderer* renderer);
    // The show clock: the player's stored time while time is frozen, else its time.
    int64_t GetShowTime(VQPresentationRenderer* renderer);
    // The live moves of a running show; false while a point is in progress.
    bool JumpToPoint(VQPresentationRenderer* renderer, VQPresentationPlaybackPoint* target);
    bool AdvanceToNext(VQPresentationRenderer* renderer);
    bool AdvanceIntoBranch(VQPresentationRenderer* renderer);
    // The renderer's hooks: keys and clicks of a running show, and the per-tick update
    // (time: the tick time less the player's time base).
    bool OnKey(VQPresentationRenderer* renderer, uint16_t keyCode, uint16_t charCode, int event, VQRect* outRect);
    bool OnMouse(VQPresentationRenderer* renderer, const VQPoint& point, int event, bool buttonDown,
                 bool doubleClick);
    void Update(VQPresentationRenderer* renderer, int64_t time);
    // The live datagram of a point (code 100 for the first this presentation sends, 101
    // afterwards) through the live sender; nothing without one.
    void BroadcastLivePacket(const VQUniqueID& pointId);
    void SetLiveSender(VQLiveSender* sender) { m_liveSender = sender; }
    VQLiveSender* GetLiveSender() const { return m_liveSender; }
    uint16_t GetLastLiveCode() const { return m_lastLiveCode; }
    int64_t GetPointStartTime() const { return m_pointStartTime; }
    int64_t GetPointDoneTime() const { return m_pointDoneTime; }
    // The point picker clip of a running show, or null.
    VQRenderActionObject* GetPointPicker() const;
    // Saves the mixer's mute state (run flags 0x4 and 0x2000) and mutes it; the saved
    // state comes back when the current point is done (or with RestoreSavedMute).
    void SaveMuteAndMute(VQPresentationRenderer* renderer);
    void RestoreSavedMute(VQPresentationRenderer* renderer);
    // The live text data of the presentation's actions by handle.
    VQActionTextHandleTable* GetTextHandles() const { return m_textHandles.get(); }
    // Resets a point's actions for a run on the renderer (arguments prepared with the
    // presentation's text handles and boxed, so the theme hands back the very object).
    void ResetPointActions(VQPresentationRenderer* renderer, VQPresentationPlaybackPoint* point, bool preview);

    // ---- actions on the stage (VQPresentationStageActions.cpp) ----
    void RunAction(VQPresentationRenderer* renderer, VQPresentationPointAction* action, bool preview);
    void RunAddActor(VQPresentationRenderer* renderer, VQPresentationPointAction* action, bool preview);
    void RunAddSound(VQPresentationRenderer* renderer, VQPresentationPointAction* action, bool preview);
    void RunThemeAction(VQPresentationRenderer* renderer, VQPresentationPointAction* action, bool preview);
    // Tells the theme author that the action's target path reached nothing on the stage.
    void ReportMissingElement(VQRenderActionMovieClipEx* stage, const VQPresentationPointAction* action);
    void CallActorAction(VQPresentationRenderer* renderer, VQRenderActionMovieClipEx* clip,
                         VQPresentationPointAction* action, bool preview);
    // The hand-offs of the theme's natives (through the renderer).
    void OnActorConstructed(VQPresentationRenderer* renderer, VQRenderActionMovieClipEx* clip);
    void OnAddActorInterval(VQPresentationRenderer* renderer, VQRenderActionMovieClipEx* clip,
                            const VQRenderActionObject& arguments, const VQRenderActionObject& preview);
    // True when the report was taken (or ignored); false while actions are pending.
    bool OnSequenceCallback(VQPresentationRenderer* renderer, VQRenderActionObject* clip,
                            const VQRenderActionObject& argument);
    // Rebuilds the stage for the current point (replaying its own actions when asked);
    // outRect (when given) receives the dirty rectangle.
    void ApplyCurrentPoint(VQPresentationRenderer* renderer, bool replayCurrent, VQRect* outRect);
    // Fast-forwards one point's actions (only those of actors the filter holds, when given).
    void ReplayPoint(VQPresentationRenderer* renderer, VQPresentationPlaybackPoint* point, VQRect* outRect,
                     const VQPresentationState* filter);
    bool IsActorExcluded(int32_t actorId) const;

    // ---- persistence ----
    void Serialize(VQArchive& archive) override;
    // The playback form. Storing: the given point's chain, or the head's with head set,
    // or a one-point chain of the head's placement; a null record without a chain.
    void SerializePlayback(VQArchive& archive, bool head, VQPresentationPlaybackPoint* point);

    // ---- the stage and the previews (VQPresentationPreviews.cpp) ----
    // Previews are drawn at the preview base size with the player's time frozen, sounds
    // muted and the authoring marks off; the player's view, clock, pause and mute states
    // come back afterwards.
    //
    // The stage at the current point: rebuilt with the point's own actions replayed when
    // draw is set (then drawn, and, outside a show, kept as the point's preview when
    // capture is set); without draw the point's actions are armed for a live run and the
    // mixer stays muted until they are done.
    void RefreshStage(VQPresentationRenderer* renderer, bool draw, bool capture);
    // Previews of the placements that lack one: the current act's (currentActOnly), or
    // the whole chain's and the strips of the acts without one. With applyAfterwards the
    // stage is rebuilt at the current point afterwards. Answers the number rendered; 0
    // (and nothing done) without a chain.
    int RenderPreviews(VQPresentationRenderer* renderer, bool currentActOnly, bool applyAfterwards);
    // The strip of the current point's act, unless the changed point is past the act's
    // third scene. Nothing without a current point.
    void RenderLayoutPreview(VQPresentationRenderer* renderer, bool applyAfterwards, VQPresentationPoint* changed);
    // Renders the missing previews of the scenes that hold the actor and the missing strips
    // of the acts that add it (all of them for -1), rebuilds the stage, and answers the
    // actor's display object (null without a chain or actor).
    VQPlayerDisplayObject* RenderAndFindActor(VQPresentationRenderer* renderer, int32_t actorId);
    // The missing placement previews of the points from a point on (its line, then the
    // branches) whose stage holds the actor (every point for -1); the number rendered. A
    // line started here begins from a clean stage with the points before it replayed.
    int RenderPreviewsForActor(VQPresentationRenderer* renderer, VQPresentationPlaybackPoint* from, int32_t actorId,
                               bool startLine);
    // The strips of the acts placed in the chain that have none and add the actor (every
    // such act for 0 and -1); the number rendered.
    int RenderSectionPreviewsForActor(VQPresentationRenderer* renderer, int32_t actorId);
    void RebuildAllPreviews(VQPresentationRenderer* renderer, bool recomputeSizes);
    // The show's first point on the stage (the head when stayAtHead, else the point after
    // it rebuilt); answers the rectangle drawn.
    VQRect StartFromBeginning(VQPresentationRenderer* renderer, bool stayAtHead);
    // The player's picture becomes the current point's placement preview.
    void CaptureCurrentPointPreview(VQPresentationRenderer* renderer, bool redraw);
    // Every point's own preview rendered into the chain (time frozen), then added to the
    // dictionary as image symbols "__VQPP-<id>" (scale) and "__VQPPV-<id>" (largeScale),
    // each only when its scale is above 0 (printed points only when asked).
    void CreatePointPreviews(VQPresentationRenderer* renderer, VQRenderDictionary* dictionary, double scale,
                             double largeScale, bool printedOnly);
    // The root layout's point previews into the dictionary as "__VQPP-<id>" symbols.
    void ExportPointPreviews(VQRenderDictionary* dictionary);
    // Clears the placement previews of the points that hold the actor (all for -1), from
    // the head or from the current point; the number cleared.
    int InvalidateActorPreviews(int32_t actorId, bool fromHead);
    // The same for the actor that uses the definition. Answers 0.
    int InvalidateDefinitionPreviews(VQRenderDefinition* definition, bool fromHead);
    // Clears the point's previews of the actor and removes the actor's actions after it.
    void ClearActorAfterPoint(int32_t actorId, VQPresentationPlaybackPoint* point);
    void RemoveActorActionsFromCurrent(int32_t actorId);
    // A copy of the chain for printing (the caller deletes it), or null.
    VQPresentationPlaybackPoint* CopyPlaybackChain();
    void FreePointPreviews();
    // Every point's picture at the renderer's view into the dictionary as "__VQPP-<id>":
    // the picture kept from an earlier call where the point's stage did not change, else
    // one drawn now (time frozen) and kept. shared digests what every picture depends on
    // beyond the chain (the theme, the stage size, the colour). Without a renderer only
    // the kept pictures that still hold are added.
    void ExportScenePictures(VQPresentationRenderer* renderer, VQRenderDictionary* dictionary, uint64_t shared);
    // Forgets the kept pictures (the theme changed in a way the chain does not show).
    void ForgetScenePictures();
    const VQScenePictureCache& GetScenePictures() const { return *m_scenePictures; }

    // ---- undo and listening ----
    // The renderer that shows this presentation's stage outside a show (not owned; a
    // presentation renderer sets itself when it takes the presentation, and clears itself
    // when it lets it go). After an undo or a redo that moved the current point, the
    // previews and the stage are rendered again on it.
    void SetStageRenderer(VQPresentationRenderer* renderer) { m_stageRenderer = renderer; }
    VQPresentationRenderer* GetStageRenderer() const { return m_stageRenderer; }
    void ApplyUndo(VQUndoData* entry) override;
    void FreeUndoData(VQUndoData* entry) override;
    // After an undo or a redo: kUndoStepRebuild rebuilds the playback chain that the
    // replay changed the structure of; kChangeCurrentPoint with a renderer renders the
    // previews, re-applies the current point and redraws the stage.
    void OnUndoStep(intptr_t code, intptr_t renderer) override;
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;
    static constexpr intptr_t kUndoStepRebuild = kChangeChainRebuilding;

protected:
    // Moves everything stored and derived from the loaded presentation into this one.
    void TakeContentFrom(VQPresentation& loaded);
    // A free numbered name for a new act.
    VQString NewSectionName() const;
    // The act-name format filled with the number ("Default Act" without a format).
    VQString FormatActName(int32_t number) const;

private:
    // The previews of the chain from a point (new lines start from a clean stage with the
    // points before them replayed): into the placements that lack one, or into every
    // point's own picture. Answers the number rendered.
    // Only the points whose stage holds the actor are drawn, unless it is -1.
    // Into the chain, only the points of only are drawn when it is given; a line is
    // replayed no further than its last such point.
    int RenderChainPreviews(VQPresentationRenderer* renderer, VQPresentationPlaybackPoint* from, bool startLine,
                            bool sameLayoutOnly, bool intoChain, int32_t actorId = -1,
                            const std::unordered_set<VQPresentationPlaybackPoint*>* only = nullptr);
    // The preview renderings' common frame around the rendering proper.
    struct PreviewFrame;
    void BeginPreviewFrame(VQPresentationRenderer* renderer, PreviewFrame& frame, bool hideMarks, uint32_t runFlags);
    void EndPreviewFrame(VQPresentationRenderer* renderer, PreviewFrame& frame, bool applyAfterwards);

    void ClearChain();
    // An undo or a redo changed the structure: the chain is rebuilt once the replay ends.
    void MarkChainStale();
    void ReadDocument(VQArchive& archive);
    void ReadPlayback(VQArchive& archive);
    void AttachLists();
    void DetachLists();
    VQPresentationPlaybackPoint* FindPlaybackPoint(const VQPresentationLayout* layout,
                                                   const VQPresentationPoint* point) const;
    void SendActorFlagChanges(int32_t actorId, uint32_t mask);
    // The wanted name with " - Copy" added while an act has it (a pasted act).
    VQString UniqueSectionName(const VQString& wanted) const;
    // A point's in-progress bit clears: the done time, the datagram, the saved mute state.
    void FinishPoint(VQPresentationRenderer* renderer);
    // The picker's functions, called with the picker as this.
    bool CallPicker(VQPresentationRenderer* renderer, const char16_t* name, const VQRenderActionObject* argument);
    // Re-applies the stage at the current point with its actions replayed.
    void ReapplyStage(VQPresentationRenderer* renderer, VQRect* outRect);

    uint32_t m_backgroundColor = 0;
    int64_t m_pointDoneTime = 0;
    uint32_t m_runFlags = 0;
    uint16_t m_lastLiveCode = 0;
    int64_t m_pointStartTime = 0;
    uint32_t m_options = kDefaultOptions;
    VQPresentationAspect m_aspect;
    int32_t m_auxWord = 0;
    VQUniqueID m_uniqueID;
    VQRenderActionObject m_pointPicker;  // the picker clip while a show runs
    VQPresentationPlaybackPoint* m_headPoint = nullptr;
    VQPresentationPlaybackPoint* m_currentPoint = nullptr;
    VQPresentationLayout* m_rootLayout = nullptr;
    VQString m_actNameFormat;
    VQPresentationLayoutList* m_layouts = nullptr;
    VQPresentationSectionList* m_sections = nullptr;
    VQPoint m_actStripSize{0, 0};
    double m_previewScale = 0.3;
    VQPoint m_stageScroll{0, 0};
    VQPoint m_previewSize{0, 0};
    VQUndoMapDWORDToDWORD* m_actorDepths = nullptr;
    VQUndoMapDWORDToDWORD* m_actorFlags = nullptr;
    uint32_t m_nextDepth = 1;
    uint32_t m_nextID = 1;
    VQLiveSender* m_liveSender = nullptr;  // not owned
    VQPresentationRenderer* m_stageRenderer = nullptr;  // not owned
    std::unique_ptr<VQScenePictureCache> m_scenePictures = std::make_unique<VQScenePictureCache>();
    // Set while a replay changed the structure and the chain awaits its rebuild; the
    // point to make current then (an undone current point the old chain did not hold).
    bool m_chainStale = false;
    VQUniqueID m_currentAfterRebuild;
    std::unique_ptr<VQActionTextHandleTable> m_textHandles = std::make_unique<VQActionTextHandleTable>();
};
