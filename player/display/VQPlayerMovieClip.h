#pragma once
// VQPlayerMovieClip: a movie clip plays the frames of a sprite. Playing a frame applies
// its placement and removal tags to the clip's child list, queues its frame scripts on
// the player and feeds its sound-stream block. This class keeps the timeline (the
// per-frame step, goto forwards and backwards, play and stop, calling a frame's
// scripts), the clip events, and the clip's removal and unloading.
//
// Frames count from 0 here; scripts see them from 1 (_currentframe).

#include <memory>

#include "player/display/VQRenderActionButton.h"

class VQClipDrawing;
class VQPlayerClipStream;
class VQPlayerFrameClock;
class VQRenderActionContext;
class VQRenderShapeDef;
class VQRenderSpriteDef;

class VQPlayerMovieClip : public VQRenderActionButton {
public:
    // Clip flags.
    enum : uint32_t {
        kMovieRoot = 0x1,        // registered as the root of its movie
        kStopped = 0x2,
        kAdvancing = 0x4,        // inside the per-frame step's own goto
        kConstructPending = 0x8, // made during a backward rebuild: constructed after the merge
        kTailRun = 0x10,         // the timeline's tail ran since the clip reached its last frame
        kOldMovieRoot = 0x20,    // a level's root showing a movie of SWF 5 or older: no load handler
    };
    // The handler names of clip events 0 to 8.
    static const char16_t* const kEventHandlerNames[9];
    // The same names as script values, made once (every clip asks for its onEnterFrame
    // at every frame).
    static const VQRenderActionObject& EventHandlerName(int event);

    static VQPlayerMovieClip* Create(VQRenderer* player, VQRenderActionButton* parent,
                                     const VQRenderPlaceObject& placement, VQRenderDictionary* dictionary);
    // A clip without parent or definition (new MovieClip() in script).
    static VQPlayerMovieClip* CreateDetached(VQRenderer* player);
    ~VQPlayerMovieClip() override;
    void Clear() override;

    // ---- the engine's clip interface ----
    int GetCurrentFrame() const override { return m_currentFrame; }
    // flags: kGotoWrap, a frame past the end wraps to the first (else it stops at the
    // last); kGotoWithin, a frame outside the timeline does nothing.
    void GotoFrame(int index, int flags) override;
    // nextFrame (+1) and prevFrame (-1): one frame on when there is one, and stop.
    void StepAndStop(int step);
    void GotoLabel(const VQString& label, int flags) override;
    void Play() override { m_clipFlags &= ~kStopped; }
    void Stop() override;
    void GotoAndStop(const VQRenderActionObject& frame) override;
    void GotoAndPlay(const VQRenderActionObject& frame) override;
    void CallFrameNumber(int index) override;
    void CallFrameLabel(const VQString& label) override;
    void DuplicateMovieClip(const VQRenderActionObject& name, int depth, VQRenderActionObject* init) override;
    VQFrameClock* GetFrameClock() const override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    bool GetProperty(int number, VQRenderActionObject& out) override;
    void SetProperty(int number, const VQRenderActionObject& value) override;

    // ---- the SWF layer ----
    void QueueActions(VQRenderDoAction& tag) override;

    // ---- streaming sound (player/sound/VQPlayerClipStream) ----
    void FeedStreamBlock(VQRenderSoundStreamBlock* block, int frameIndex, bool skip) override;
    void SetStreamSoundHead(VQRenderSoundStreamHead& head, int frameIndex, bool skip) override;
    void SetStreamPan(int32_t pan) override;
    void SetStreamVolume(int32_t volume) override;
    void SetStreamTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) override;
    // Stops the streaming channel and lets it go (Stop, a goto that is not the frame
    // step's, a rebuild, removal and clearing do).
    void DropStream();
    VQPlayerClipStream* GetStream() const { return m_stream.get(); }

    // ---- the drawing API (player/drawing/) ----
    // What scripts drew into the clip (made on first use; null before).
    VQClipDrawing& GetDrawing();
    VQClipDrawing* FindDrawing() const { return m_drawing.get(); }
    VQRasterFillStyle* GetRenderObject() override;

    // ---- the timeline ----
    void OnEnterFrame() override { Step(false); }
    // The per-frame step; forceDue runs it as if the clip's clock were ready (a new clip
    // shows its first frame at once). initObject: the init object a new clip is placed
    // with, whose load handler it hears.
    void Step(bool forceDue, const VQRenderActionObject* initObject = nullptr);
    // Queues a script function handler with the clip as this.
    void QueueFunction(const VQRenderActionObject& function);
    void DispatchClipEvent(int event);
    void BroadcastClipEvent(int event) override;
    // Key handlers run at once.
    void OnKeyEvent(int event) override;
    void Remove(bool keepQueued, bool fireUnload) override;
    // A movie is loaded into or unloaded from the clip: its unload runs and its content goes.
    void Unload();
    void ClearContent(bool clearMembers);
    void Detach() override;
    bool SetDefinition(VQRenderDefinition* definition) override;
    void BeginFrameUpdate() override;
    void SetFrameClock(VQPlayerFrameClock* clock);
    // Registers the clip as the root of its dictionary's movie.
    void RegisterMovieRoot();
    // The registered class of the clip's sprite: "constructor" and "__proto__" from it,
    // and its constructor called with the clip as this.
    void AdoptRegisteredClass();
    void RunRegisteredConstructor();
    // The construct actions, then the registered class (and its constructor when asked);
    // nothing for a removed clip.
    void RunConstruction(bool callConstructor);
    // Whether the clip or a clip inside it has an unload clip action or handler.
    bool HandlesUnloadWithin();

    // ---- what scripts create (player/clip/VQPlayerMovieClipCreate.cpp) ----
    // The sprite exported under the linkage name as a child at the depth (script depths:
    // no offset), named name, the init object's members copied in; an instance already
    // at the depth leaves first. Null when the name is no sprite.
    VQPlayerMovieClip* AttachMovie(const VQString& linkageName, const VQString& name, int32_t depth,
                                   VQRenderActionObject* init);
    // attachMovie called as a script method (a script override of it is honoured); the
    // clip it answers, or null.
    VQPlayerMovieClip* ScriptAttachMovie(VQRenderActionContext& context, const VQString& linkageName,
                                         const VQString& name, int32_t depth, VQRenderActionObject* init);
    // The character found by name (or id) at the depth when it is a sprite, shape, text
    // field, video or bitmap, made visible; null otherwise.
    VQPlayerDisplayObject* AttachSymbol(const VQString& characterName, int32_t depth);
    VQPlayerDisplayObject* AttachSymbolByValue(int32_t characterId, const VQRenderActionObject& depth);
    VQPlayerMovieClip* CreateEmptyMovieClip(const VQString& name, int32_t depth);
    // A copy of this clip's placement at the depth in the parent; null without a parent.
    VQPlayerDisplayObject* Duplicate(const VQString& name, int32_t depth, VQRenderActionObject* init);
    // The path ("_target" form) of the first clip at or above the instance; null clears it.
    void SetDropTarget(VQPlayerDisplayObject* instance);
    const VQRenderActionObject& GetDropTarget() const { return m_dropTarget; }
    // The authoring stage's marks: the content-bounds markers (see the .cpp) and a
    // translucent box over the clip.
    bool CheckContentBounds(bool hit) override;
    void BuildHighlightShape() override;
    void ClearHighlightShape() override;
    VQRenderShapeDef* GetHighlightShape() const { return m_highlight; }
    // The bounds scripts see (getBounds: with strokes; edges only without them), twips.
    VQRect GetScriptBounds(bool edges);
    // The bytes of the movie the clip shows: its own load, else its movie root's; -1 when
    // neither was loaded.
    int64_t GetMovieBytes(bool total);

    // Values scripts store on the clip: "focusenabled", "tabChildren" (true until written),
    // "hitArea".
    enum ClipValue { kFocusEnabled = kPropertyCount, kTabChildren, kHitArea };
    static_assert(kTabChildren == kPropertyCount + 1 && kHitArea < kStoredValueCount);
    const VQRenderActionObject& GetClipValue(ClipValue which) const { return GetStoredValue(which); }
    VQRenderActionObject& StoredClipValue(ClipValue which) { return StoredValue(which); }

    VQRenderSpriteDef* GetSprite() const;
    VQPlayerFrameClock* GetPlayerFrameClock() const { return m_frameClock; }
    int GetFrameCount() const;
    bool IsStopped() const { return (m_clipFlags & kStopped) != 0; }
    // The slash path of _target ("/a/b", or "_level0" for a level).
    VQString GetTargetPath() const;
    // The bytes of the movie loaded into the clip (-1 before any load).
    int64_t m_bytesLoaded = -1;
    int64_t m_bytesTotal = -1;

private:
    VQRenderActionObject m_dropTarget;       // "_droptarget": a path, or undefined
    VQRenderShapeDef* m_highlight = nullptr;  // counted; made by BuildHighlightShape

public:
    // What the frame step and the bounds read of the clip comes last, on a cache line of
    // its own with what a class derived from it adds first: the frame's walk reads that
    // line and two of the instance's first, a move that line and the instance's others.
    alignas(64) uint32_t m_clipFlags = 0;

protected:
    explicit VQPlayerMovieClip(VQRenderer* player);
    VQRect GetOwnBounds(bool edges) override;
    // What the drawing API drew, the highlight box, then the children.
    void DrawContent(const VQDrawState& state) override;

private:
    void DrawHighlight(const VQDrawState& state);
    void GotoWrapped(int target, bool wrap);
    // The frame step's move: the next frame (or the one the sound reached), unless the
    // clip is stopped or at the end of a timeline that does not loop.
    void AdvanceFrame(bool followsSound);
    void GotoValue(const VQRenderActionObject& frame, bool play);
    void QueueEvent(int event);
    void QueueLoad(const VQRenderActionObject* initObject);
    VQPlayerClipStream& Stream();

    int m_currentFrame = -1;
    std::unique_ptr<VQPlayerClipStream> m_stream;  // made by the first stream tag or setting
    VQPlayerFrameClock* m_frameClock = nullptr;    // counted
    std::unique_ptr<VQClipDrawing> m_drawing;
};

// Walks a dotted path ("a.b.c") member by member from start. out (when given) receives
// the last object when it is a display object; the result is it when it is a movie clip.
VQPlayerMovieClip* ResolveDottedPath(VQRenderActionObject* start, const VQString& path,
                                     VQPlayerDisplayObject** out = nullptr);
