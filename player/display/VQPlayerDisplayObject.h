#pragma once
// VQPlayerDisplayObject: an instance on the stage: one placed character of a timeline,
// seen by scripts as an object with the SWF properties (_x, _alpha, _name ...). It keeps
// a copy of its placement, its matrices and bounds, its cached property values and its
// cache picture, and it draws its character. Buttons and clips add the child list
// (VQRenderActionButton), clips their timeline (VQPlayerMovieClip).
//
// For C++ every instance is the engine's clip interface (VQRenderActionMovieClip), so
// that buttons, clips and plain instances share this one implementation; the engine
// gives the clip calls only to values of type 18, and the defaults here answer them for
// the other kinds as an instance without a timeline would.
//
// Coordinates: twips; the global matrix maps the instance's own space to the stage.
// Empty rectangles have all four fields INT_MIN.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/errors/VQCheck.h"
#include "foundation/geometry/VQRect.h"
#include "player/display/VQCachePicture.h"
#include "render/raster/VQRenderDrawTarget.h"
#include "render/surface/VQRenderBitmap.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "swf/core/VQRenderServices.h"
#include "swf/timeline/VQRenderPlaceObject.h"

class VQRasterFillStyle;
class VQRenderActionButton;
class VQRenderDictionary;
class VQRenderDisplayList;
class VQRenderSurfaceFilter;
class VQRenderer;

// What a parent hands down while drawing: the colour transform of the ancestors (null
// when it is the identity) and the clip chain that masks what is drawn (null for none).
// asClip: the content is drawn as the shape of a mask or clipping layer.
// hit: the content is drawn for a hit test (plain shapes, no colours): what an instance
// draws then belongs to hitOwner, the instance that takes the mouse (null while no
// ancestor does); keepHitOwner: instances inside it do not take it over.
class VQPlayerDisplayObject;
struct VQDrawState {
    const VQRenderColorTransform* colorTransform = nullptr;
    VQRasterFillStyle* clipChain = nullptr;
    bool asClip = false;
    bool hit = false;
    bool keepHitOwner = false;
    VQPlayerDisplayObject* hitOwner = nullptr;
};

class VQPlayerDisplayObject : public VQRenderActionMovieClip,
                              public VQRenderDisplayServices,
                              public VQRenderDrawTarget {
public:
    // Display flags (the engine's own: 0x1 script-controlled, 0x40 being dragged).
    enum : uint32_t {
        kScriptControlled = kDisplayChanged,  // created, moved, scaled or recoloured by script
        kRemoved = 0x2,                      // no events, no invalidation
        kLoadPending = 0x8,                  // the next frame step fires "onLoad"
        kUsedAsMask = 0x10,                  // a mask through setMask
        kClipLayer = 0x20,                   // its placement carries a clip depth
        kFocused = 0x80,
        kRebuilding = 0x100,                 // a backward goto rebuilds its children
        kCacheValid = 0x200,
        kLoading = 0x10000000,               // a loadMovie into it is queued
        kAutoNamed = 0x20000000,             // named "instance%u"
        kKeptForUnload = 0x40000000,         // removed, reachable by name until the tick ends
    };
    // A stored depth: tag depth - 16384 for timeline placements; what script gives otherwise.
    static constexpr int32_t kDepthOffset = 16384;
    // A clip kept for its unload handlers reads depth kUnloadDepthBase - depth: below
    // every depth a timeline or a script places at.
    static constexpr int32_t kUnloadDepthBase = -32769;
    // A cache picture larger than this many pixels is not made: the instance draws uncached.
    static constexpr int64_t kMaxCachePixels = int64_t(4096) * 4096;

    // A plain instance (shape, morph, static text, bitmap) for a placement.
    static VQPlayerDisplayObject* Create(VQRenderer* player, VQRenderActionButton* parent,
                                         const VQRenderPlaceObject& placement, VQRenderDictionary* dictionary);
    ~VQPlayerDisplayObject() override;
    // Every instance starts at a cache line (its fields are grouped by the lines a frame
    // reads), with the heap's header right before it as for any heap object.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;

    // ---- script value ----
    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    const char16_t* TypeOf() const override;
    // A display property is the instance's own whatever its prototype chain holds: when
    // neither the instance nor its chain has the member (a clip whose registered class
    // does not extend MovieClip), the write goes through the accessor of its type's
    // prototype, where reads find it too, instead of making a plain member.
    bool SetMember(const VQRenderActionObject& name, const VQRenderActionObject& value, uint32_t flags = 0) override;
    using VQRenderActionMovieClip::SetMember;

    // ---- the engine's display-object interface ----
    void GetPath(VQString& out) const override;
    VQRenderActionObject* GetMovieRootObject() override;
    bool GetProperty(int number, VQRenderActionObject& out) override;
    void SetProperty(int number, const VQRenderActionObject& value) override;
    // removeMovieClip: only an instance created by script leaves.
    void RemoveFromParent() override;
    void StartDrag(bool lockCenter, const VQActionDragRect& constraint) override;
    // Adds the area last drawn to the dirty region (not when invisible).
    void Invalidate() override { Invalidate(false); }
    VQRenderDefinition* FindCharacterByName(const VQString& name) override;
    void KillFocus() override { m_displayFlags &= ~kFocused; }
    void SetFocus() override { m_displayFlags |= kFocused; }

    // The clip interface for instances without a timeline: nothing happens.
    VQRenderActionMovieClip* GetParentClip() const override;
    int GetCurrentFrame() const override { return -1; }
    void GotoFrame(int, int) override {}
    void GotoLabel(const VQString&, int) override {}
    void Play() override {}
    void Stop() override {}
    void GotoAndStop(const VQRenderActionObject&) override {}
    void GotoAndPlay(const VQRenderActionObject&) override {}
    void CallFrameNumber(int) override {}
    void CallFrameLabel(const VQString&) override {}
    void DuplicateMovieClip(const VQRenderActionObject&, int, VQRenderActionObject*) override {}

    // ---- the SWF layer's display services ----
    VQRenderPlayerServices* GetPlayer() override;
    VQRenderDefinition* FindCharacterById(int32_t id) override;
    VQRenderDisplayServices* GetMovieRoot() override;
    bool IsMovieClip() const override { return GetType() == kActionMovieClip; }
    VQRenderDisplayServices* CreateChild(VQRenderPlaceObject&, bool, bool) override { return nullptr; }
    int RemoveRecordInstance(VQRenderRemoveObject&, int) override { return 0; }
    void QueueActions(VQRenderDoAction&) override {}
    void FeedStreamBlock(VQRenderSoundStreamBlock*, int, bool) override {}
    void SetStreamSoundHead(VQRenderSoundStreamHead&, int, bool) override {}

    // ---- the renderer's draw target ----
    VQRasterizer* GetActiveRasterizer() override;
    VQRenderMatrix GetRenderMatrix() override;
    bool GetRenderTransform(double transform[6]) override;
    uint8_t GetBlendMode() override;
    VQRasterFillStyle* GetRenderObject() override;
    uint16_t GetRatio() override;

    // ---- the player's operations on instances ----
    // The per-frame step (clips and buttons step their timeline).
    virtual void OnEnterFrame() {}
    // Bounds of the character at the placement's ratio (empty without one).
    virtual VQRect GetBounds();
    virtual VQRect GetEdgeBounds();
    // A timeline placement reaching this instance; the replacement definition (or null)
    // comes with a move placement that names another character.
    virtual void ApplyPlaceObject(const VQRenderPlaceObject& placement, VQRenderDefinition* replacement);
    // A clip event broadcast by the player (clips dispatch it, then pass it on).
    virtual void BroadcastClipEvent(int) {}
    virtual void OnKeyEvent(int) override {}
    // Leaves the parent's list (or the levels): the parent's member of its name goes,
    // the area is redrawn, and the player keeps it until the tick ends.
    virtual void Remove(bool keepQueued, bool fireUnload);
    // Removal by the timeline's RemoveObject or by removeMovieClip, firing unload. A clip
    // with unload handlers (its own or within) stays reachable by its name until the tick
    // ends, at depth -32769 - depth, so that those handlers see it as the standard player
    // shows it.
    void RemoveKeepingForUnload(bool keepQueued);
    // Severs the links to character, parent and script members (a list is being emptied).
    virtual void Detach();
    // The clipping layer or mask that applies to this instance; ClearMask forgets it when
    // it is that layer.
    virtual void SetMask(VQPlayerDisplayObject* mask) { m_mask = mask; }
    virtual void ClearMask(VQPlayerDisplayObject* layer) {
        if (m_mask == layer) m_mask = nullptr;
    }
    // Attaches the character (locked while attached); false when it is the current one.
    virtual bool SetDefinition(VQRenderDefinition* definition);
    virtual void SetDictionary(VQRenderDictionary* dictionary);
    // Bounds: see the .cpp. origin is the instance whose change started the update.
    virtual void UpdateBounds(VQPlayerDisplayObject* origin);
    virtual void UpdateGlobalMatrix();
    virtual void ComputeDrawBounds(VQPlayerDisplayObject* origin);
    virtual void UpdateInvalidBounds();
    // A transform change: the cache picture is no longer right.
    virtual void OnTransformChanged(bool propagate);
    // Drawing into the player's active rasterizer, and refreshing cache pictures first.
    virtual void Render(const VQDrawState& state);
    virtual void RenderCaches();
    // ---- input (player/input/) ----
    // Whether the instance takes part in the current hit test, by the player's mode:
    // plain hit testing takes every visible button, clip and text field; the mouse's own
    // hit test only those that act as buttons.
    virtual bool IsMouseTarget() const { return false; }
    // The cursor over the instance: 0 the arrow, 1 the hand, 3 the text cursor.
    virtual int GetCursorKind() const { return 0; }
    virtual bool IsTrackAsMenu() { return false; }
    // A button transition by its condition bit (1 rollOver ... 256 dragOut of a menu):
    // the mouse state, the handlers and actions, the sounds.
    virtual void FireButtonEvent(int) {}
    // The button state machine, run on the tracked instance with the instance now under
    // the pointer: true when this instance lets the mouse go. changed: a transition fired.
    virtual bool OnMouseEvent(VQPlayerDisplayObject* under, bool buttonDown, bool doubleClick, bool& changed);
    // The mouse state: 0 idle, 1 over and up, 2 over and down, 4 out and down.
    uint8_t GetMouseState() const { return m_buttonState; }
    // Draws the instance's hit area for a hit test with owner as the one it belongs to,
    // inside the clipping chain given (the masks of the instance it stands in for).
    void DrawHitArea(VQPlayerDisplayObject* owner, VQRasterFillStyle* clipChain = nullptr);
    // Plain records for a hit test, owned by the state's hit owner (null without one).
    VQRasterFillStyle* NewHitRecord(const VQDrawState& state, int count = 1);
    // The instance under a dragged instance when the mouse last moved (_droptarget).
    VQPlayerDisplayObject* GetDropTarget() const;
    void SetDropTarget(VQPlayerDisplayObject* target);

    // ---- the authoring stage's marks (movie clips draw them, player/clip/) ----
    // Draws the content-bounds marker where the clip's parent plays a marked sprite, and
    // asks the children (hit: drawn as a hit target of the clip, for actor picking).
    virtual bool CheckContentBounds(bool) { return false; }
    virtual void BuildHighlightShape() {}
    virtual void ClearHighlightShape() {}

    // ---- actors and masks (VQDisplayObjectActors.cpp) ----
    // The first instance, from this one (a movie clip, with includeSelf) or its parent
    // upwards, that has the member; with outermost, the last one found instead.
    VQPlayerDisplayObject* FindAncestorWithMember(const VQString& name, bool includeSelf, bool outermost);
    // Walking up to the first instance with the member "VQActor" (outActor, null when
    // none): the lowest explicitly named instance above the last automatically named one,
    // or null when there is no actor or that instance is the actor itself.
    VQPlayerDisplayObject* FindActorAncestor(VQPlayerDisplayObject** outActor);
    // The clipping layer or setMask clip whose shapes clip this instance (its own or the
    // nearest ancestor's), or null.
    VQPlayerDisplayObject* GetActiveMaskValue() const;
    // Whether the member of that name is a script function.
    bool HasScriptFunction(const VQString& name);
    // A rectangle of the instance's own space (twips) on the stage, normalised.
    VQRect LocalRectToGlobal(const VQRect& rect) const;

    // The width and height setters (pixels).
    virtual void SetWidth(double pixels);
    virtual void SetHeight(double pixels);

    // All bounds, matrices and draw bounds at once; a clipping layer also updates the
    // siblings it masks.
    void UpdateAll();
    // Stale bounds (a descendant changed since they were computed) are brought up to date.
    void EnsureBounds();
    // The container's bounds and its ancestors' are out of date.
    void MarkBoundsStale();
    void MarkAncestorsStale();
    // Adds the area last drawn to the dirty region unless removed, rebuilding, invisible
    // (unless forced) or degenerate; every ancestor cache becomes invalid.
    void Invalidate(bool force);
    void InvalidateIfNotRebuilding(const VQRect& rect);
    void ClearAncestorCaches();
    void UpdateCachedProperties();
    void UpdateFromCachedProperties();

    // Property setters (the rules are in the .cpp).
    void SetX(double x);
    void SetY(double y);
    void SetXScale(double percent);
    void SetYScale(double percent);
    void SetRotation(double degrees);
    void SetAlpha(int32_t percent);
    void SetVisible(bool visible);
    // Sets x, y, x scale, y scale, alpha and rotation (the property numbers 0, 1, 2, 3, 6
    // and 10; values that are NaN are skipped, other numbers are ignored) in the order
    // given, with the rules of each setter, and composes and applies the matrix once at
    // the end: the matrix, the bounds and the cached values come out as after the setters
    // one by one, without the steps in between (a tween's step sets several each frame).
    void SetTransformProperties(const int* numbers, const double* values, int count);
    // Keeps the parent's member of the name in step with it.
    void SetName(const VQString& name);
    // _url = "file:///" and the url with ":", " ", "\" and "-" encoded.
    void SetUrl(const VQString* url);

    // Names, paths and relations.
    const VQString& GetName() const { return m_placement.GetInstanceName(); }
    bool IsDescendantOf(const VQPlayerDisplayObject* instance) const;
    bool IsDragged() const;
    bool IsVisibleInChain() const;
    // The movie root of the instance's dictionary, or the topmost ancestor.
    VQPlayerDisplayObject* GetMovieRootInstance();
    // Stage twips to and from the instance's own space.
    VQPoint LocalToGlobal(const VQPoint& point) const;
    VQPoint GlobalToLocal(const VQPoint& point) const;
    // Pixels (doubles) through the global matrix.
    void LocalToStage(double& x, double& y) const;
    void StageToLocal(double& x, double& y) const;
    // Moves a dragged instance to a stage point (twips).
    void DragUpdate(const VQPoint& stagePoint);
    // The scale, rotation and translation as one matrix (percent, degrees, pixels).
    static VQRenderMatrix MatrixFromDoubles(double xscale, double yscale, double rotation, double yRotation, double x,
                                           double y);

    // setMask: the clip whose shapes mask this one (null for none); false when the clip
    // already masks another.
    bool SetScriptMask(VQPlayerDisplayObject* mask);
    VQPlayerDisplayObject* GetScriptMask() const { return m_scriptMask; }

    // Fields the lists and the player use.
    VQRenderer* GetRenderer() const { return m_player; }
    VQRenderActionButton* GetParent() const { return m_parent; }
    void SetParent(VQRenderActionButton* parent) { m_parent = parent; }
    int32_t GetDepth() const { return m_placement.GetDepth(); }
    void SetDepth(int32_t depth) { m_placement.SetDepth(depth); }
    int32_t GetClipDepth() const { return m_placement.GetClipDepth(); }
    // The stored placement makes a clipping layer: it has a clip depth, and one above its
    // own depth (a layer that could mask nothing is drawn as content, as the standard
    // player draws it, rather than vanishing).
    bool IsClipLayerPlacement() const { return GetClipDepth() >= -kDepthOffset && GetClipDepth() > GetDepth(); }
    const VQRenderPlaceObject& GetPlacement() const { return m_placement; }
    // The clip action of an event (0..18), or null.
    const VQRenderDoAction* GetClipAction(int event) const {
        return m_hasEventPlacement ? m_eventPlacement->GetClipAction(event) : nullptr;
    }
    const VQRenderPlaceObject& GetEventPlacement() const;
    // The object was placed with clip events (onClipEvent actions of its placement).
    bool HasClipEvents() const { return m_hasEventPlacement && m_eventPlacement->HasAnyClipActions(); }
    // For the character id: a change to the filters, the blend mode or the cache-as-bitmap
    // flag goes through ApplyPlaceObject, one to the matrix through SetPlacementMatrix.
    VQRenderPlaceObject& Placement() { return m_placement; }
    int32_t GetCharacterId() const { return m_placement.GetCharacterId(); }
    VQRenderDefinition* GetDefinition() const { return m_definition; }
    // The export name of the symbol the object was made from (its linkage name when it has
    // no export name); empty for an object made from no named symbol.
    VQString GetSymbolName() const;
    VQRenderDictionary* GetDictionary() const { return m_dictionary; }
    bool HasFlag(uint32_t flag) const { return (m_displayFlags & flag) != 0; }
    bool IsRemoved() const { return HasFlag(kRemoved); }
    // A removed instance that scripts no longer reach: its path reads as nothing and its
    // properties as undefined. One with an unload handler stays reachable until the
    // player lets it go, so that the handler still sees it.
    bool IsGone() const override;
    // Takes the instance's name member off its parent when the member still names it.
    void ForgetNameInParent();
    bool IsVisible() const { return m_visible; }
    VQPlayerDisplayObject* GetMask() const { return m_mask; }
    // The list this instance is linked in, and its entry there (null when in none).
    VQRenderDisplayList* GetOwnerList() const { return m_ownerList; }
    const VQRenderMatrix& GetMatrix() const { return m_matrix; }
    const VQRenderMatrix& GetGlobalMatrix() const { return m_globalMatrix; }
    const VQRect& GetGlobalRect() const { return m_globalRect; }
    const VQRect& GetGlobalEdgeRect() const { return m_globalEdgeRect; }
    const VQRect& GetLocalBounds() const { return m_localBounds; }
    const VQRect& GetParentRect() const { return m_parentBounds; }
    const VQRect& GetParentEdgeRect() const { return m_parentEdgeBounds; }
    const VQRect& GetDrawBounds() const { return m_parentDrawBounds; }
    // The area last drawn (the global rectangle while that is empty).
    VQRect GetInvalidRect() const { return m_invalidBounds.IsEmpty() ? m_globalRect : m_invalidBounds; }
    const VQRenderColorTransform& GetColorTransform() const { return m_colorTransform; }
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    int32_t GetAlpha() const { return m_alpha; }
    // The cache picture (null when none was made) and the drag constraint (stage twips).
    const VQRenderBitmap* GetCachePicture() const { return m_cache ? &m_cache->picture : nullptr; }
    const VQRect& GetDragConstraint() const { return m_dragConstraint; }
    // The clip record a clipping layer drew this render pass, or null.
    VQRasterFillStyle* GetLayerRecord() const;

protected:
    VQPlayerDisplayObject(VQActionValueType type, VQRenderer* player);
    // The defaults, then the placement, parent and dictionary (a placement constructor).
    void InitFromPlacement(VQRenderActionButton* parent, const VQRenderPlaceObject& placement,
                           VQRenderDictionary* dictionary);
    // The character's bounds (or edge bounds), empty without one.
    VQRect CharacterBounds(bool edges);
    // The width (or height) setter: pixels along the instance's own axis.
    void SetSize(double pixels, bool width);
    // A position or scale setter: a value that differs by more than 0.00001 is stored and
    // the matrix refreshed (a scale also changes the cache picture).
    void SetCachedValue(double& field, double value, bool scale);
    // What the instance draws of its own: the character (containers draw children too).
    virtual void DrawContent(const VQDrawState& state);
    // Render for a hit test (state.hit).
    void RenderHit(const VQDrawState& state);
    // The clip chain of the instance's mask and script mask on top of the state's.
    VQDrawState MaskedState(const VQDrawState& state);

    // The instance draws through a picture of its own (filters, cacheAsBitmap, a blend
    // mode that mixes its whole picture).
    bool DrawsThroughCache() const {
        VQ_DCHECK(m_drawsThroughCache == ComputeDrawsThroughCache());
        return m_drawsThroughCache;
    }
    // Takes the answer up again from the filters and the placement: called wherever
    // those change.
    void UpdateDrawsThroughCache() { m_drawsThroughCache = ComputeDrawsThroughCache(); }
    bool ComputeDrawsThroughCache() const;
    // The filter margin in twips from the placement's filters.
    void ComputeFilterMargin();
    // Draws the clip record of a clipping layer (its shapes) for the siblings.
    void DrawAsLayer(const VQDrawState& state);
    // Composites the cache picture; false when there is none to draw.
    bool DrawCachePicture(const VQDrawState& state);
    // The dotted path through the parents, whether they are removed or not.
    void AppendPath(VQString& out) const;
public:
    // The placement's filters on a cache picture (scales 16.16: view pixels a pixel).
    void ApplyFilters(VQRenderBitmap& picture, int32_t xScale, int32_t yScale) const;
    // cacheAsBitmap set: the picture is a bitmap cache proper, placed on whole pixels.
    bool IsBitmapCached() const { return m_placement.HasFlag(VQRenderPlaceObject::flagHasCacheAsBitmap); }
    // Draws the instance's own content for its cache picture (no mask, no culling).
    void DrawForCache(const VQDrawState& state) { DrawContent(state); }
    // The colour transform of the instance and its ancestors together.
    VQRenderColorTransform GetEffectiveColorTransform() const;

protected:

    // What a frame's steps, the property setters and the bounds updates touch comes first
    // and side by side (a few cache lines an instance), the rest after it: with thousands
    // of instances on a stage, every line a frame reads of each is a likely miss. First
    // what a frame's walk reads of each instance it steps (the list, the flags, the
    // character), on the line after the base classes' fields.
    VQRenderDisplayList* m_ownerList = nullptr;  // the list this instance is linked in
    // A button's or clip's child list holds an instance (the list keeps this exact): the
    // frame's walks and the bounds updates skip an empty list without reading it.
    bool m_hasChildren = false;
    bool m_visible = true;
    bool m_boundsStale = false;    // a descendant changed: see EnsureBounds
    bool m_hasUrl = false;
    uint8_t m_buttonState = 0;
    // What DrawsThroughCache answers, kept wherever the filters, the cache-as-bitmap flag
    // or the blend mode change (UpdateDrawsThroughCache).
    bool m_drawsThroughCache = false;
    // m_eventPlacement is kept (a frame step asks for its clip events without reading it).
    bool m_hasEventPlacement = false;
    // The cache line, counted from the instance's start, of what a class derived from this
    // one adds that a frame step reads (0 for none): a walk asks for it ahead.
    uint8_t m_stepLine = 0;
    VQRenderDefinition* m_definition = nullptr;  // locked while attached
    // The next two lines hold what a move (a setter, a tween's step) reads before it
    // writes: the cached values, the placement's matrix and the area last drawn. What it
    // only writes (the bounds computed from the matrix) follows on lines of their own.
    VQRenderer* m_player = nullptr;
    VQRenderActionButton* m_parent = nullptr;  // not counted: the parent's list holds this
    // Masks: the clipping layer or setMask clip that masks this one.
    VQPlayerDisplayObject* m_mask = nullptr;  // not counted: the lists clear it
    // Cached property values.
    double m_x = 0, m_y = 0, m_xscale = 100, m_yscale = 100;
    double m_rotation = 0, m_yRotation = 0;
    // The placement's matrix, kept here beside what is computed from it
    // (SetPlacementMatrix writes both): a move reads no line of the placement.
    VQRenderMatrix m_matrix;
    VQRect m_globalRect, m_invalidBounds;

    // Bounds and matrices.
    double m_width = 0, m_height = 0;
    int32_t m_alpha = 100;
    VQPoint m_filterMargin{0, 0};  // twips
    VQRect m_localEdgeBounds, m_localBounds;
    VQRect m_parentEdgeBounds, m_parentBounds;
    VQRenderMatrix m_globalMatrix, m_inverseGlobalMatrix;
    VQRect m_globalEdgeRect;
    VQRect m_localDrawBounds, m_parentDrawBounds;

    void SetEventPlacement(const VQRenderPlaceObject& placement);
    // The placement's matrix, and its copy.
    void SetPlacementMatrix(const VQRenderMatrix& matrix) {
        m_placement.SetMatrix(matrix);
        m_matrix = matrix;
    }
    // Whether m_matrix is the placement's (for the debug checks of its readers).
    bool MatrixCopyIsCurrent() const { return m_matrix == m_placement.GetMatrix(); }

    void* m_ownerEntry = nullptr;  // the entry in the list this instance is linked in
    // The placement whose clip actions the instance runs (the last one naming a character;
    // a frame step looks its events up there). Kept only when it carries what a default
    // placement does not (clip or key actions, filters, a blend mode, a class name ...):
    // most instances' placements carry none of it, and a copy of one takes a fifth of the
    // instance. Null reads as the default. Set in SetEventPlacement only.
    std::unique_ptr<VQRenderPlaceObject> m_eventPlacement;

    // The cache picture (null until one is made).
    std::unique_ptr<VQCachePicture> m_cache;
    std::vector<std::unique_ptr<VQRenderSurfaceFilter>> m_filters;

    VQRenderDictionary* m_dictionary = nullptr;  // referenced
    VQRenderPlaceObject m_placement;

    // The setMask clip; the record this instance drew as a layer in the current render
    // pass.
    VQPlayerDisplayObject* m_scriptMask = nullptr;  // counted: the clip set by setMask
    VQRasterFillStyle* m_layerRecord = nullptr;
    uint32_t m_layerPass = 0;

    // Dragging.
    VQPoint m_dragOffset{0, 0};
    VQRect m_dragConstraint;
    VQRenderActionObject m_dropTarget;  // a reference, or undefined

    // The character's raster records for this instance (made on first draw).
    VQRasterFillStyle* m_renderObject = nullptr;
    int m_renderObjectLength = 0;

    VQString m_url;

    friend class VQRenderDisplayList;
    friend class VQRenderActionButton;

private:
    static void CheckLayout();
};

// The player's instance behind a script value, or null.
VQPlayerDisplayObject* VQAsPlayerObject(VQRenderActionObject* value);
