#pragma once
// VQRenderActionButton: the child list of buttons and movie clips (VQPlayerMovieClip
// derives from it): how a placement (a frame's placement tag, a button record, a script
// creator) becomes a child, the rebuild and merge of the list when a timeline jumps
// backwards, the automatic names "instance%u", removal by RemoveObject, the handler
// lookup and the container's bounds and drawing. A button instance shows the records of
// its up state and switches to its over and down records as the mouse moves (the state
// machine and the button properties live in player/input/).
//
// Depths: a depth from a placement tag is stored as tag depth - 16384, a script depth as
// given; a clip depth likewise minus 16384 (a placement without one carries -16385).

#include <memory>

#include "foundation/errors/VQCheck.h"
#include "player/display/VQPlayerDisplayObject.h"

class VQRenderButtonDef;

class VQRenderActionButton : public VQPlayerDisplayObject {
public:
    // A button instance for a button definition (shows its up-state records).
    static VQRenderActionButton* Create(VQRenderer* player, VQRenderActionButton* parent,
                                        const VQRenderPlaceObject& placement, VQRenderDictionary* dictionary);
    ~VQRenderActionButton() override;

    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;

    // ---- placement ----
    // The child for a placement (new, updated or left alone), or null. allowLowDepth lets
    // a timeline depth below 1 through; absoluteDepth takes the depth as script gave it.
    // textFieldRect makes a text field when the placement names no character; the init
    // object's members are copied into a new clip.
    VQPlayerDisplayObject* PlaceChild(const VQRenderPlaceObject& placement, bool allowLowDepth, bool absoluteDepth,
                                      const VQRect* textFieldRect = nullptr,
                                      VQRenderActionObject* initObject = nullptr);
    VQRenderDisplayServices* CreateChild(VQRenderPlaceObject& placement, bool keepDepth, bool absoluteDepth) override;
    int RemoveRecordInstance(VQRenderRemoveObject& tag, int flags) override;
    // The backward rebuild: the list is replayed into a fresh one, then the old instances
    // that match are kept in place of the new ones (their script state survives).
    virtual void BeginFrameUpdate();
    virtual bool EndFrameUpdate();
    // "instance" and the player's next instance number.
    void NameInstance(VQPlayerDisplayObject* instance);
    VQPlayerDisplayObject* FindChildByName(const VQString& name) const;
    // The script function that handles the event: the member of that name on the
    // instance or along its prototype chain; undefined when none.
    VQRenderActionObject FindHandler(int event, const char16_t* name);
    // The same with the name as a script value (what a caller asking every frame keeps).
    VQRenderActionObject FindHandler(const VQRenderActionObject& name);
    VQRenderDisplayList& GetChildren() { return *m_children; }

    // ---- buttons and the mouse (player/input/) ----
    // The handler names of the button events (rollOver, rollOut, press, release,
    // dragOut, dragOver, releaseOutside).
    static const char16_t* const kButtonHandlerNames[7];
    // The script properties Button and MovieClip share (installed on both prototypes).
    static void InitPrototype(VQRenderActionObject* prototype);
    bool IsMouseTarget() const override;
    int GetCursorKind() const override;
    bool IsTrackAsMenu() override;
    void FireButtonEvent(int condition) override;
    bool OnMouseEvent(VQPlayerDisplayObject* under, bool buttonDown, bool doubleClick, bool& changed) override;
    // Key conditions of a button definition on key down.
    void BroadcastClipEvent(int event) override;
    // Enter or Space held: the release handler.
    void OnKeyEvent(int event) override;
    // The SWF key-press code of the key being pressed: its character when that is 32 or
    // more, else the code of its virtual key; 0 for none.
    int GetKeyPressCode() const;
    // A clip's keyPress actions for the key being pressed, queued on the clip.
    void QueueKeyPressActions();
    // Shows the records of the state bits (1 up, 2 over, 4 down; 0 none).
    void SetButtonState(uint8_t bits);
    uint8_t GetDisplayState() const { return m_displayState; }
    // A sound of the button definition (0 rollOut, 1 rollOver, 2 press, 3 release).
    void PlayButtonSound(int index);
    // Whether the instance acts as a button: buttons always; clips with button handlers
    // or button clip actions, or a hitArea.
    bool ActsAsButton() const;
    bool IsEnabled() const;
    // The instance a clip's "hitArea" names to stand in for its children in hit tests: a
    // movie clip, or another display object that takes no mouse events itself; null for
    // buttons and when none applies.
    VQPlayerDisplayObject* GetHitAreaStandIn();
    // Property values: enabled, tabEnabled, tabIndex, trackAsMenu, useHandCursor.
    enum ButtonProperty { kEnabled, kTabEnabled, kTabIndex, kTrackAsMenu, kUseHandCursor, kPropertyCount };
    // The value as it stands, and the value to write.
    const VQRenderActionObject& GetPropertyValue(ButtonProperty which) const { return GetStoredValue(which); }
    VQRenderActionObject& PropertyValue(ButtonProperty which) { return StoredValue(which); }

    // ---- display object overrides ----
    void OnEnterFrame() override;
    VQRect GetBounds() override;
    VQRect GetEdgeBounds() override;
    void Remove(bool keepQueued, bool fireUnload) override;
    void Detach() override;
    void UpdateGlobalMatrix() override;
    void ComputeDrawBounds(VQPlayerDisplayObject* origin) override;
    void UpdateInvalidBounds() override;
    void OnTransformChanged(bool propagate) override;
    void RenderCaches() override;

protected:
    VQRenderActionButton(VQActionValueType type, VQRenderer* player);
    // Set while the clip's hitArea draws for it, so a hitArea that contains the clip ends.
    bool m_drawingHitArea = false;
    void DrawContent(const VQDrawState& state) override;
    // The union of the own content and the children's rectangles in this space.
    VQRect ChildrenBounds(VQRect VQPlayerDisplayObject::*field);
    // The container's own content bounds, or edge bounds (a clip's drawing; none for
    // buttons).
    virtual VQRect GetOwnBounds(bool edges) {
        (void)edges;
        return VQRect();
    }
    // Places the records of the button's up state as children.
    void ShowUpState(VQRenderButtonDef* button);
    // A condition's handler, action block and sound for a button; a clip's handler and
    // clip action.
    void FireAsButton(int condition);
    void FireAsClip(int condition);
    // Sets the flags of a handler that runs (and the paused player's render request).
    void NoteHandlerRan();
    // A new instance of the character's kind (before it is inserted).
    VQPlayerDisplayObject* MakeChild(VQRenderDefinition* definition, const VQRenderPlaceObject& placement,
                                     const VQRect* textFieldRect);

    // The values scripts store: the button properties, then a clip's own (see
    // VQPlayerMovieClip::ClipValue).
    static constexpr int kStoredValueCount = kPropertyCount + 3;
    const VQRenderActionObject& GetStoredValue(int which) const;
    VQRenderActionObject& StoredValue(int which);

    // Whether the child list holds an instance: the flag the list keeps, read without
    // reading the list (the debug checks count the list).
    bool HasChildren() const {
        VQ_DCHECK(m_hasChildren == ChildListHoldsAny());
        return m_hasChildren;
    }
    bool ChildListHoldsAny() const;

    std::unique_ptr<VQRenderDisplayList> m_children;
    std::unique_ptr<VQRenderDisplayList> m_previousChildren;  // during a rebuild only
    uint8_t m_displayState = 0;  // the record state bits shown

private:
    // Made on the first write, with the defaults: most instances never get one. Clearing
    // the instance makes every value but tabChildren undefined.
    std::unique_ptr<VQRenderActionObject[]> m_storedValues;
    bool m_storedValuesCleared = false;
};
