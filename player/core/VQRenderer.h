#pragma once
// VQRenderer: the movie player. One instance plays one stage: it owns the levels (a
// display list whose depths are level numbers, with the background at -16384), the frame
// clocks, the script state of the engine (through VQActionPlayer), the interval timers,
// the pending calls and the load queue, the main and cache rasterizers and the stage
// matrices. A host drives it from a timer: each Tick advances the movie and returns the
// rectangle of the view that changed, which the host repaints from the main rasterizer.
//
// Everything runs on the thread that ticks the player.
//
// The operations are spread over several files: VQRenderer.cpp (life cycle, host
// interface, script services), VQRendererTick.cpp (clocks and the tick),
// VQRendererStage.cpp (stage geometry, dirty region, drawing), VQRendererQueues.cpp
// (intervals, pending calls, load queue) and VQRendererLoading.cpp (movies into levels
// and clips).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "foundation/geometry/VQRectArray.h"
#include "player/drawing/VQDrawingBudget.h"
#include "render/raster/VQRasterizer.h"
#include "script/exec/VQActionEventQueue.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "swf/core/VQRenderServices.h"
#include "swf/transform/VQRenderMatrix.h"

class VQPlayerDisplayObject;
struct VQDrawState;
class VQPlayerFrameClock;
class VQPlayerMovieClip;
class VQRenderActionButton;
class VQFillStyleColor;
class VQRenderDefinition;
class VQRenderDictionary;
class VQRenderDisplayList;
class VQRenderDoAction;
class VQRenderPlaceObject;
class VQRenderShapeDef;
class VQRenderSoundDef;
class VQRenderSpriteDef;
class VQRenderStartSound;

class VQRenderer : public VQActionPlayer, public VQRenderPlayerServices {
public:
    // State flags.
    enum : uint32_t {
        kHandlerRan = 0x1,         // a script handler ran during the current input event
        kRenderAtOnce = 0x2,       // updateAfterEvent and the like
        kPaused = 0x4,
        kBackgroundFixed = 0x8,    // later SetBackgroundColor calls need force
        kReplayingMouse = 0x10,
        kRenderingCaches = 0x20,   // the cache rasterizer is in use
        kFrameRendered = 0x40,     // a frame was drawn since the view was last set
        kHitTesting = 0x10000,     // a plain hit test: every visible button and clip takes part
        kActorPicking = 0x40000,   // the stage editor picks actors: hit tests draw the
                                   // content-bounds markers, clips take the actor rule
        kDrawContentMarkers = 0x80000,  // every render ends with the content-bounds markers
        kNoHighlight = 0x100000,   // clips leave their highlight shape out (previews)
        kListChanged = 0x10000000, // some display list changed (hosts read and clear it)
        kDestroying = 0x80000000u,
    };
    // The depth of the background instance in the levels.
    static constexpr int32_t kBackgroundDepth = -16384;
    // Script-chosen movies larger than this are not opened.
    static constexpr int64_t kMaxMovieFileSize = int64_t(64) << 20;
    // The pending calls one drain may run: a script that keeps queueing calls (a frame
    // script that jumps to its own frame) stops there instead of hanging the player.
    static constexpr int kMaxPendingCallsPerDrain = 100000;
    // Live instances (not removed) the player keeps at once: a movie whose timelines
    // multiply themselves stops growing there instead of exhausting memory.
    static constexpr int64_t kMaxInstances = 100000;
    // Rectangles the dirty list keeps between two drawings: past this the list becomes
    // its union (frames played without drawing would otherwise grow it every frame).
    static constexpr size_t kMaxDirtyRects = 512;

    // Host callbacks (each optional).
    struct HostCallbacks {
        void* cookie = nullptr;
        std::function<int64_t()> time;
        std::function<void(void* cookie, int level)> levelLoaded;
        std::function<int(void* cookie, bool show)> cursor;
        std::function<void(uint16_t key, bool& down, bool& toggled)> keyState;
        std::function<VQRenderDictionary*(void* cookie, const VQString& url)> dictionaryProvider;
        std::function<void(void* cookie, VQRenderDictionary* dictionary)> dictionaryLoaded;
    };

    explicit VQRenderer(int64_t timeBase = 0);
    ~VQRenderer() override;

    // ---- virtual operations ----
    // A new movie clip for a placement (the presentation renderer makes its own kind).
    virtual VQPlayerMovieClip* CreateMovieClip(VQRenderActionButton* parent, const VQRenderPlaceObject& placement,
                                               VQRenderDictionary* dictionary);
    // The clock: the host's time less the time base while not paused, else the stored time.
    int64_t GetTime() override;
    // The time of the last tick (what GetTime answers while paused).
    int64_t GetStoredTime() const { return m_currentTime; }
    virtual bool LoadMovieIntoClip(const VQString& url, VQPlayerMovieClip* clip);
    virtual void RunDueIntervals(bool clipPass);
    // Advances the movie to time (ms of the host's clock); draws the changed region when
    // render is set and returns it in view pixels (empty when nothing changed).
    virtual VQRect Tick(int64_t time, bool render);
    virtual void UpdateStageMatrix();
    // The part of the view drawn: the tile when one is set, else the whole view.
    VQRect DrawnViewRect() const;
    void SizeMainRasterizer();
    // Places the definition exported under the name as level 0; null when there is none.
    virtual VQPlayerDisplayObject* InstantiateSymbol(VQRenderDictionary* dictionary, const VQString& linkageName);

    // ---- host interface ----
    HostCallbacks m_host;
    void SetBackgroundColor(uint32_t rgba, bool force) override;
    uint32_t GetBackgroundColor() const { return m_backgroundColor; }
    void SetMovieBounds(const VQRect& twips) override;
    void SetViewRect(const VQRect& pixels, bool render) override;
    // Draws only this part of the view (view pixels, cut to the view) into the main
    // rasterizer, which takes the tile's size: a picture larger than the rasterizer's
    // target is drawn tile by tile. An empty rectangle draws the whole view again. The
    // stage's scale, its scripts' view and hit tests stay those of the whole view.
    void SetRenderTile(const VQRect& pixels);
    // The host's key state (false without a key-state callback).
    bool GetHostKeyState(int virtualKey, bool& down, bool& toggled) override;
    void PausePlayback(bool stopSounds);
    void ResumePlayback();
    bool IsPaused() const { return (m_stateFlags & kPaused) != 0; }
    void ResetClock(int64_t timeBase);
    int64_t GetTimeBase() const { return m_timeBase; }
    // The period the host's timer should have: an eighth of a frame of level 0.
    int64_t GetHostTimerPeriod() const { return m_hostTimerPeriod; }
    VQRenderActionObject* GetLevel(int level) override;
    VQPlayerDisplayObject* GetLevelInstance(int level) const;
    // The rate (8.8 frames a second) of the first frame clock, 0 without one.
    int32_t GetFrameRate() const;
    // The anti-aliasing of both rasterizers: 4 (4 x 4 sub-samples a pixel), 2 or 1.
    void SetAntialiasFactor(int factor);
    int GetAntialiasFactor() const { return m_factor; }
    const VQRasterizer& GetMainRasterizer() const { return m_mainRasterizer; }
    uint32_t m_stateFlags = 0;

    // ---- movie loading (VQRendererLoading.cpp) ----
    VQPlayerMovieClip* LoadDictionaryIntoLevel(int level, VQRenderDictionary* dictionary, int32_t frameRate);
    // The loadMovieNum worker: a movie by url into a level (an empty root sprite when it
    // cannot be read). False when the url was refused or the movie could not be read.
    bool LoadMovieIntoLevel(const VQString& url, int level);
    // A SWF of the program's resources into a level; false when the resource is missing
    // or not a movie (the previous level is kept).
    bool LoadMovieFromMemory(VQRect* frameRect, uint32_t resourceId, const char16_t* resourceType, int level,
                             VQPlayerMovieClip** instance, bool fitView);
    // Movie bytes (not copied beyond the call) into a level, as the host's first movie;
    // url names the file (its folder is where the movie's own loads are looked up).
    // False when the bytes are not a movie: the previous level is kept.
    bool LoadMovieBytes(const uint8_t* bytes, size_t size, const VQString& url, int level);
    // A movie file given by the host (not confined).
    bool LoadMovieFile(const std::string& path, int level);
    void CreateEmptyLevel(int level, int32_t frameRate, VQRenderDictionary** dictionary, VQRenderSpriteDef** sprite,
                          VQPlayerMovieClip** instance);
    void UnloadUnplacedClip(VQPlayerMovieClip* clip);
    // The SWF header of the last movie read into level 0 (version, frame rect in twips).
    int GetMovieVersion() const { return m_movieVersion; }
    VQRect GetMovieFrameRect() const override { return m_movieBounds; }
    VQRect GetViewRect() const override { return m_viewRect; }
    // Where the movies that scripts load are looked up (the folder of the first movie).
    void SetBaseFolder(const std::string& folder) { m_baseFolder = folder; }

    // ---- sound (player/sound/VQRendererSound.cpp) ----
    // The mixer the program gives the player (owned from then on; null takes it away).
    // Without one every sound start is refused and streaming clips follow their clocks.
    void SetSoundMixer(std::unique_ptr<VQRenderSoundMixerServices> mixer);
    VQRenderSoundMixerServices* GetSoundMixer() const { return m_mixer.get(); }
    // Every sound start goes through here: StartSound tags, button sounds, the script
    // Sound object and clips' streaming sound. False when there is no mixer or it
    // refuses the channel.
    VQRenderSoundChannelServices* CreateSoundChannel() override;
    bool StartSoundChannel(VQRenderSoundChannelServices* channel) override;
    // An event sound with its start-sound record for an owner (a button's sound, a
    // StartSound tag): one call that makes, configures and starts the channel.
    bool StartEventSound(VQRenderSoundDef* sound, const VQRenderStartSound& info, VQRenderDisplayServices* owner);
    void StopSounds(VQRenderActionObject* owner, int32_t soundId) override;
    void SetOwnerVolume(VQRenderActionObject* owner, int32_t volume) override;
    void StopAllSounds() override;
    // A muted mixer starts no StartSound tags.
    bool IsStartSoundSuppressed() const override;
    bool IsSecondRasterizerActive() const override { return (m_stateFlags & kRenderingCaches) != 0; }
    int32_t IncrementDepthCounter() override { return ++m_depthCounter; }
    void SetDepthCounter(int32_t value) override { m_depthCounter = value; }

    // ---- frame clocks (VQRendererTick.cpp) ----
    VQPlayerFrameClock* GetFrameClock(int32_t rate);
    void ReleaseFrameClock(VQPlayerFrameClock* clock);
    bool CheckFrameClocks();
    int GetFrameClockCount() const { return int(m_clocks.size()); }
    // The host's time (ms) at which a tick next has something to do: the last tick's time
    // when work waits (a region to draw, a movie to load, a streaming clip behind its
    // sound), else the earliest due frame clock, time-driven interval or caret blink of a
    // focused field (INT64_MAX when nothing is due at all). A host may sleep until then
    // unless an event comes first; an earlier tick does no harm.
    int64_t GetNextDueTime() const;

    // ---- script and instance services ----
    void TrackObject(VQDynamicObject* object) override;
    void ForgetObject(VQDynamicObject* object) override;
    bool IsInitActionDone(const VQRenderSpriteDef* sprite) const override;
    void MarkInitActionDone(const VQRenderSpriteDef* sprite) override;
    // Forgets that the init actions ran for every sprite but those of the dictionary, so
    // that other movies' init actions run again when they are shown next.
    void KeepInitActionsOf(const VQRenderDictionary* dictionary);
    void RegisterClass(const VQRenderSpriteDef* sprite, const VQRenderActionObject* constructor) override;
    VQRenderActionObject* GetRegisteredClass(const VQRenderSpriteDef* sprite) const override;
    bool RegisterSymbolClass(VQRenderActionObject* target, const VQString& name,
                             const VQRenderActionObject* cls) override;
    void ResetScriptState();
    void RegisterMovieRootObject(VQPlayerDisplayObject* instance);
    VQPlayerDisplayObject* GetMovieRootObject(const VQRenderDictionary* dictionary) const;
    void UnregisterMovieRoot(VQPlayerDisplayObject* clip);
    void AliasPackageClass(VQRenderActionObject* subclass, VQRenderActionObject* superclass,
                           VQRenderActionContext& context) override;
    // An instance leaves its list: the player forgets it and keeps it until the tick ends.
    void RetireInstance(VQPlayerDisplayObject* instance);
    void RequestUpdate();
    // The text field the authoring stage edits in place (edit mode), or null; the field
    // sets it when its edit mode begins and clears it when it ends or the field goes. It
    // lies above everything: its display list passes it by, and the player draws and
    // hit-tests it after all levels (IsDrawingEditedField while it does).
    VQPlayerDisplayObject* GetEditedTextField() const { return m_editedTextField; }
    void SetEditedTextField(VQPlayerDisplayObject* field) { m_editedTextField = field; }
    bool IsDrawingEditedField() const { return m_drawingEditedField; }
    // The instance "__background__" at depth -16384 of the levels: it shows the
    // background colour over the whole view and stays when levels come and go.
    VQPlayerDisplayObject* GetBackgroundInstance() const;
    const VQRenderShapeDef* GetBackgroundShape() const { return m_backgroundShape; }
    // The player's root scope and the version string of every level ("$version").
    VQRenderDisplayList& GetLevels() { return *m_levels; }
    bool MayCreateInstance() const;
    // For tests: a lower cap than kMaxInstances.
    void SetInstanceCap(int64_t cap) { m_instanceCap = cap; }
    // The edges the clips' drawings hold together (player/drawing).
    VQDrawingBudget& GetDrawingBudget() { return m_drawingBudget; }
    int64_t m_instanceCount = 0;  // display objects alive and not removed, kept by the instances
    // The number of the next unnamed instance ("instance%u"): one sequence for the whole
    // player, so that no two live instances share an automatic name.
    uint32_t TakeInstanceNumber() { return ++m_instanceNumbers; }
    uint32_t m_instanceNumbers = 0;
    size_t GetRemovedCount() const { return m_removed.size(); }

    // ---- construction of new clips (VQRendererQueues.cpp) ----
    // A clip runs its initialize actions as it is made, before the clips of its first
    // frame; its construct actions and its registered class's constructor wait until the
    // batch of placements it was made in ends (a frame's step of every level, a goto, a
    // script's creation), and then run clip by clip in the order the clips were made, so
    // a parent is constructed before its children and after every sibling of the frame
    // was made. A batch opened while another runs joins it.
    class ConstructionBatch {
    public:
        explicit ConstructionBatch(VQRenderer* player) : m_player(player) {
            if (m_player) ++m_player->m_constructionBatches;
        }
        // A script limit that stops a constructor's run passes on to the run that opened
        // the batch (a destructor that may not throw would end the process).
        ~ConstructionBatch() noexcept(false) {
            if (m_player && --m_player->m_constructionBatches == 0) m_player->RunDeferredConstruction();
        }
        ConstructionBatch(const ConstructionBatch&) = delete;
        ConstructionBatch& operator=(const ConstructionBatch&) = delete;

    private:
        VQRenderer* m_player;
    };
    // callConstructor false: the constructor is left to the backward rebuild's merge.
    void DeferConstruction(VQPlayerMovieClip* clip, bool callConstructor);

    // ---- intervals, pending calls and the load queue (VQRendererQueues.cpp) ----
    void QueueActions(VQPlayerDisplayObject* target, VQRenderDoAction* actions);
    void QueueFunction(VQPlayerDisplayObject* target, const VQRenderActionObject& function);
    // The handler of a clip event (0 to 8) of the clip, looked up when the call runs: what
    // the scripts queued before it set is heard.
    void QueueEventHandler(VQPlayerMovieClip* clip, int event);
    void RunPendingCalls();
    void RemovePendingCallsOf(const VQRenderActionObject* target) { m_pendingCalls.Remove(target); }
    size_t GetPendingCallCount() const { return m_pendingCalls.GetCount(); }
    void MarkIntervalsOfObject(const VQRenderActionObject* object);
    void DeleteAllIntervals();
    void QueueLoadMovie(const VQString& url, VQRenderActionMovieClip* clip, uint8_t flags) override;
    void QueueLoadMovieNum(const VQString& url, int level) override;
    void ProcessLoadQueue();
    size_t GetLoadQueueLength() const { return m_loadQueue.size(); }
    // A script-chosen url as a file below the folder: empty when refused (an absolute
    // path, "..", a scheme, an empty name).
    static std::string ConfineUrl(const VQString& url, const std::string& folder);

    // ---- stage and drawing (VQRendererStage.cpp) ----
    void InvalidateStage() override;
    void InvalidateRect(const VQRect& stageRect);
    const VQRect& GetDirtyUnion() const { return m_dirtyUnion; }
    const VQRectArray& GetDirtyList() const { return m_dirtyList; }
    // Draws the dirty region into the main rasterizer (not yet rendered); returns the
    // device rectangle drawn (sub-samples), empty when nothing was dirty.
    VQRect RenderInvalidRect();
    // Redraws the whole view; returns it in pixels.
    VQRect RenderAll();
    VQPoint ViewToStage(const VQPoint& pixels) const;
    VQPoint StageToView(const VQPoint& twips) const;
    // Both corners as StageToView maps them (the result is not re-ordered).
    VQRect StageRectToView(const VQRect& twips) const;
    const VQRenderMatrix& GetStageMatrix() const { return m_stageMatrix; }
    const VQRenderMatrix& GetInverseStageMatrix() const { return m_inverseStageMatrix; }
    const VQRect& GetDeviceRect() const { return m_deviceRect; }
    // What the instances draw with: the main rasterizer, or the cache rasterizer while a
    // cache picture is made; its matrix from stage twips to sub-samples (16.16 and exact).
    VQRasterizer* GetActiveRasterizer() { return m_activeRasterizer; }
    VQRenderMatrix GetRenderMatrix() const { return m_renderMatrix; }
    void GetRenderTransform(double transform[6]) const;
    // Counts the resets of the active rasterizer: layer records of another pass are stale.
    uint32_t GetRenderPass() const { return m_renderPass; }
    // Where the active rasterizer's pixel 0 lies in the view (0, 0 but for cache pictures).
    VQPoint GetPassOffset() const { return m_passOffset; }
    // The instance whose cache picture is being drawn (blend modes above it do not apply
    // inside), or null.
    VQPlayerDisplayObject* GetCacheRoot() const { return m_cacheRoot; }
    // Draws an instance's content into a picture of its own in device pixels (the cache
    // rasterizer); false when it is too large or empty. left and top receive where the
    // picture lies in the view (pixels).
    bool RenderCachePicture(VQPlayerDisplayObject& instance, const VQRect& deviceBounds, const VQPoint& margin,
                            VQRenderBitmap& picture, int32_t& left, int32_t& top);

    // ---- input (player/input/VQRendererInput.cpp, VQRendererHitTest.cpp) ----
    // Mouse and key events of the host. Events: 3 mouse move, 4 mouse down, 5 mouse up,
    // 6 key down, 7 key up. Points are in view pixels. outRect receives what was drawn at
    // once (paused, a handler asked for it, or a button changed), in view pixels, else
    // empty. OnMouse answers the cursor kind: 0 the arrow, 1 the hand, 3 the text cursor.
    virtual int OnMouse(const VQPoint& point, int event, bool buttonDown, bool doubleClick, VQRect* outRect);
    // keyCode: a Windows virtual-key code; charCode: the UTF-16 character (0 for none).
    virtual bool OnKey(uint16_t keyCode, uint16_t charCode, int event, VQRect* outRect);
    // The last mouse input again (after a frame moved content under a still pointer).
    void ReplayMouse();
    // Hit tests render the one pixel under a view point through the main rasterizer.
    // PrepareHitTest: false when the point lies outside the view (nothing prepared).
    bool PrepareHitTest(int32_t x, int32_t y);
    // The topmost visible button, clip or text field under the point, or null.
    VQPlayerDisplayObject* HitTestButton(int32_t x, int32_t y);
    // Every owner under the point, topmost first (up to VQRasterizer::kMaxHitOwners).
    int HitTestAt(int32_t x, int32_t y, VQPlayerDisplayObject** owners);
    // HitTestButton in actor picking, with the stage rectangle of the actor's
    // "mContentBounds" clip (empty when none).
    VQPlayerDisplayObject* HitTestWithBounds(int32_t x, int32_t y, VQRect* outRect);
    // Whether the drawn shapes of instance (its hit area for buttons) cover the stage
    // point (twips), masks and clipping layers applied.
    bool HitTestIsButton(const VQPoint& stageTwips, VQPlayerDisplayObject* instance);
    // Dragging: the drag target (null ends the drag) and the tracked button at its start.
    void SetDragTarget(VQRenderActionObject* instance) override;
    void StopDrag();
    // The stage editor's drag: the dragged instance to a view point, drawn at once.
    void DragTo(const VQPoint& viewPoint);
    // Starts dragging instance from a view point, its registration point keeping its
    // distance from the pointer.
    void SetDragOffset(VQPlayerDisplayObject* instance, int32_t x, int32_t y, const VQActionDragRect& constraint);
    VQPlayerDisplayObject* GetTrackedButton() const;
    VQPlayerDisplayObject* GetDragButton() const;
    // While HitTestIsButton draws: the one instance that takes part, else null.
    VQPlayerDisplayObject* GetHitOnlyInstance() const { return m_hitOnly; }

    // The mouse position on the stage in twips (the Mouse object's).
    VQPoint GetStageMousePosition() const { return m_stageMouse; }
    void SetStageMousePosition(const VQPoint& twips) { m_stageMouse = twips; }

    // The version string every level gets as "$version".
    void ApplyVersion(VQPlayerDisplayObject* level);

protected:
    // The destructor's teardown, in the documented order.
    void Shutdown();
    // The mixer stops, its finished channels are retired and it goes.
    void ShutdownSound();

private:
    friend class VQRenderDisplayList;
    VQPlayerDisplayObject* m_editedTextField = nullptr;  // not held
    bool m_drawingEditedField = false;
    void BuildBackground();
    void EmptyRemovedInstances();
    void RemoveLevel(int level);
    void RemoveAllLevelsButBackground();
    // Level 0 gets a new movie: the old movie's script state goes.
    void ResetForLevelZero();
    // Places a character (-1: the movie's root sprite) as a level, reusing the instance
    // there; null when the character is not a sprite.
    VQPlayerMovieClip* PlaceLevel(int level, VQRenderDictionary* dictionary, int32_t characterId = -1);
    // Reads movie bytes into a new dictionary; null when they are not a movie. version,
    // when given, receives the movie's SWF version.
    VQRenderDictionary* ReadMovie(const uint8_t* bytes, size_t size, const VQString& url, int readLevel,
                                  bool tellView, int* version = nullptr);
    // Reads a script-chosen file: false unless it lies below the folder (links followed),
    // is a regular file and is not empty or too large.
    static bool ReadConfinedFile(const std::string& path, const std::string& folder, std::vector<uint8_t>& bytes);
    // version: the movie's SWF version (0 when it was not read from a file).
    void StartLevelMovie(int level, VQRenderDictionary* dictionary, const VQString& url, int64_t bytes, int version);
    bool HasDueIntervals() const;
    std::string FolderOfTarget(VQRenderActionObject* target) const;
    // Runs the timer (due, not cleared).
    void FireInterval(VQActionInterval& entry);
    void DrawLevels();
    // The edited text field, on top of what the levels drew.
    void DrawEditedTextField(const VQDrawState& state);
    // The levels drawn in hit mode into the one-pixel region PrepareHitTest set.
    void DrawLevelsForHit();
    // Runs a hit test with the state flags given, takes the owners and resets.
    int RunHitTest(int32_t x, int32_t y, uint32_t flags, VQPlayerDisplayObject** owners, int maxOwners);
    // Renders the dirty region at once when asked (OnMouse and OnKey): outRect in view pixels.
    VQRect RenderDirtyAtOnce(bool render);
    VQRect MapToDevice(const VQRect& stageRect) const;

    // Background.
    uint32_t m_backgroundColor = 0xFFFFFFFF;
    VQRenderShapeDef* m_backgroundShape = nullptr;  // counted
    VQFillStyleColor* m_backgroundFill = nullptr;   // the shape's fill: recoloured
    VQRenderDictionary* m_backgroundDictionary = nullptr;

    // Levels and removed instances.
    std::unique_ptr<VQRenderDisplayList> m_levels;
    std::vector<VQPlayerDisplayObject*> m_removed;  // counted
    VQPlayerMovieClip* m_baseMovie = nullptr;       // not counted: a level holds it

    // Script state beyond the engine's.
    std::vector<const VQRenderSpriteDef*> m_initActionsDone;
    std::map<const VQRenderSpriteDef*, VQRenderActionObject> m_registeredClasses;
    std::map<const VQRenderDictionary*, VQPlayerDisplayObject*> m_movieRoots;
    VQActionEventQueue m_pendingCalls;
    // Clips waiting for their construct actions and constructor (held), and whether the
    // constructor is theirs to call.
    struct DeferredConstruction {
        VQRenderActionObject clip;
        bool callConstructor = true;
    };
    std::vector<DeferredConstruction> m_deferredConstruction;
    int m_constructionBatches = 0;
    void RunDeferredConstruction();
    struct LoadRequest {
        VQString url;
        VQRenderActionObject clip;  // reference to the target clip, or undefined for a level
        int level = 0;
        std::string folder;         // where the asking movie lies
    };
    std::vector<LoadRequest> m_loadQueue;
    std::string m_baseFolder;
    std::string m_requestFolder;  // the asking movie's folder while a request loads

    // Clock.
    int64_t m_currentTime = 0;
    int64_t m_hostTimerPeriod = 10;
    int64_t m_caretDue = 0;
    int64_t m_timeBase = 0;
    std::vector<std::unique_ptr<VQPlayerFrameClock>> m_clocks;

    // Stage geometry and the dirty region.
    VQRect m_movieBounds{0, 0, 0, 0};
    VQRect m_viewRect{0, 0, 0, 0};
    VQRect m_deviceRect{0, 0, 0, 0};  // the part drawn (the view or its tile), in sub-samples
    VQRect m_tileRect{0, 0, 0, 0};    // view pixels; empty: the whole view
    VQRenderMatrix m_stageMatrix, m_inverseStageMatrix;
    double m_stageTransform[6] = {1, 0, 0, 1, 0, 0};
    int64_t m_instanceCap = kMaxInstances;
    VQDrawingBudget m_drawingBudget;
    VQRect m_dirtyUnion;
    VQRectArray m_dirtyList;
    int m_factor = 4;
    VQRasterizer m_mainRasterizer;
    VQRasterizer m_cacheRasterizer;
    VQRasterizer* m_activeRasterizer = &m_mainRasterizer;
    VQRenderMatrix m_renderMatrix;
    double m_renderTransform[6] = {1, 0, 0, 1, 0, 0};
    uint32_t m_renderPass = 1;
    // What the tick's clip pass over the timers saw: whether a time-driven timer was
    // there, and the next timer id then. The tick's later pass can find a due timer only
    // when one was there or timers were made since (the clock does not move in a tick,
    // and a frame-driven timer runs in the clip pass alone), so it skips the walk over
    // thousands of frame-driven timers otherwise.
    bool m_timeIntervalsAtClipPass = true;
    int32_t m_nextIntervalIdAtClipPass = 0;
    VQPlayerDisplayObject* m_cacheRoot = nullptr;
    VQPoint m_passOffset{0, 0};

    std::unique_ptr<VQRenderSoundMixerServices> m_mixer;

    VQPoint m_stageMouse{0, 0};
    // Input: the instance whose button state machine runs and the tracked button when
    // the drag began (references), the last mouse input of the host.
    VQRenderActionObject m_trackedButton, m_dragButton;
    struct MouseInput {
        VQPoint point{0, 0};
        int event = 0;
        bool buttonDown = false, doubleClick = false, valid = false;
    } m_lastMouse;
    VQPlayerDisplayObject* m_hitOnly = nullptr;
    int32_t m_depthCounter = 0;
    int m_movieVersion = 0;
};
