#pragma once
// The display objects as the script engine sees them. The player implements these
// classes (movie clips, buttons, text fields, videos); the handlers of the interpreter
// use only what is declared here.

#include <cstdint>

#include "foundation/text/VQString.h"
#include "script/value/VQRenderActionObject.h"
#include "swf/transform/VQRenderColorTransform.h"

class VQActionPlayer;
class VQFrameClock;
class VQRenderDefinition;
class VQVariableScope;

// A constraint rectangle in twips; 0x80000000 in every member means unset.
struct VQActionDragRect {
    int32_t left = INT32_MIN;
    int32_t top = INT32_MIN;
    int32_t right = INT32_MIN;
    int32_t bottom = INT32_MIN;
    bool IsSet() const { return left != INT32_MIN; }
};

class VQRenderActionDisplayObject : public VQRenderActionObject {
public:
    // Its text is its target path.
    void ToString(VQString& out) const override;
    const char16_t* TypeOf() const override { return u"object"; }

    // The dotted target path from the parents' names and the level ("_level0.a.b").
    virtual void GetPath(VQString& out) const = 0;
    // The root of the movie the instance belongs to, or null.
    virtual VQRenderActionObject* GetMovieRootObject() = 0;
    // A removed instance that scripts no longer reach (the player decides when).
    virtual bool IsGone() const { return false; }
    // The SWF property table (0 "_x" ... 21 "_ymouse"): false when the number is not
    // answered.
    virtual bool GetProperty(int number, VQRenderActionObject& out);
    virtual void SetProperty(int number, const VQRenderActionObject& value);
    virtual void RemoveFromParent();
    virtual void StartDrag(bool lockCenter, const VQActionDragRect& constraint);
    // Adds the instance's current bounds to the player's dirty region (nothing when it is
    // removed or invisible).
    virtual void Invalidate();
    // The definition exported under the name in the instance's own dictionary, or null.
    virtual VQRenderDefinition* FindCharacterByName(const VQString& name);

    // Focus and keys (buttons, movie clips and text fields): losing and taking the focus,
    // showing the caret (true when a caret shows: text fields only), and key events
    // (6 key down, 7 key up).
    virtual void KillFocus();
    virtual void SetFocus();
    virtual bool SetCaretVisible(bool visible);
    virtual void OnKeyEvent(int event);

    // Text fields: the selection start, the caret and the selection end as character
    // indexes (-1 for other objects), and setting the selection to [begin, end).
    virtual int32_t GetSelectionBegin() const;
    virtual int32_t GetCaretIndex() const;
    virtual int32_t GetSelectionEnd() const;
    virtual void SetSelection(double begin, double end);

    // Display flags: bit 0 the display state changed; bit 0x40 being dragged.
    uint32_t m_displayFlags = 0;
    enum : uint32_t { kDisplayChanged = 0x1, kDragging = 0x40 };

protected:
    explicit VQRenderActionDisplayObject(VQActionValueType type) : VQRenderActionObject(type, 0) {}
};

class VQRenderActionMovieClip : public VQRenderActionDisplayObject {
public:
    ~VQRenderActionMovieClip() override;

    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    const char16_t* TypeOf() const override { return u"movieclip"; }
    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;

    // The clip's timeline scope: target and activation object are the clip, the parent
    // is the player's global scope. Made on first use.
    VQVariableScope* GetTimelineScope();

    virtual VQRenderActionMovieClip* GetParentClip() const = 0;
    // The current frame, from 0.
    virtual int GetCurrentFrame() const = 0;
    // GotoFrame flags: a frame past the end wraps to the first (else the last is taken);
    // a frame outside the timeline is no step at all (nothing happens).
    enum : int { kGotoWrap = 1, kGotoWithin = 2 };
    virtual void GotoFrame(int index, int flags) = 0;
    virtual void GotoLabel(const VQString& label, int flags) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // The script methods gotoAndStop and gotoAndPlay with their argument (a frame number
    // from 1, or a label).
    virtual void GotoAndStop(const VQRenderActionObject& frame) = 0;
    virtual void GotoAndPlay(const VQRenderActionObject& frame) = 0;
    // Runs the actions of a frame of the clip's timeline.
    virtual void CallFrameNumber(int index) = 0;
    virtual void CallFrameLabel(const VQString& label) = 0;
    virtual void DuplicateMovieClip(const VQRenderActionObject& name, int depth, VQRenderActionObject* init) = 0;
    // The clock that runs the clip's frames, or null.
    virtual VQFrameClock* GetFrameClock() const { return nullptr; }

    // The clip's sound settings, passed on to its stream channel when one plays.
    virtual void SetStreamPan(int32_t pan);
    virtual void SetStreamVolume(int32_t volume);
    virtual void SetStreamTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl);

    // The colour transform the clip is drawn with. Color writes its terms and then
    // recomputes the identity flag.
    VQRenderColorTransform m_colorTransform;

    // gotoAndStop and gotoAndPlay as natives acting on the context's this.
    static void NativeGotoAndStop(VQRenderActionContext& context, int argumentCount);
    static void NativeGotoAndPlay(VQRenderActionContext& context, int argumentCount);

protected:
    VQRenderActionMovieClip() : VQRenderActionDisplayObject(kActionMovieClip) {}
    // A player whose buttons, shapes and text fields share their implementation with its
    // clips derives them all from here under their own type code: the engine hands the
    // clip calls only to values of type 18 (VQAsMovieClip).
    explicit VQRenderActionMovieClip(VQActionValueType type) : VQRenderActionDisplayObject(type) {}

private:
    VQVariableScope* m_timelineScope = nullptr;
};

inline VQRenderActionMovieClip* VQAsMovieClip(VQRenderActionObject* value) {
    if (!value) return nullptr;
    value = value->Dereference();
    return value->GetType() == kActionMovieClip ? static_cast<VQRenderActionMovieClip*>(value) : nullptr;
}
inline VQRenderActionDisplayObject* VQAsDisplayObject(VQRenderActionObject* value) {
    if (!value) return nullptr;
    value = value->Dereference();
    int type = value->GetType();
    return type == kActionMovieClip || type == kActionButton || type == kActionTextField ||
                   type == kActionDisplayObject || type == kActionVideoStream
               ? static_cast<VQRenderActionDisplayObject*>(value)
               : nullptr;
}
