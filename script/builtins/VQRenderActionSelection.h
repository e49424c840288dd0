#pragma once
// VQRenderActionSelection: the Selection singleton (type 22): the focused object (a
// button, movie clip or text field, or whatever a script set), the selection of a
// focused text field, the caret blink, and the listeners told of focus changes.

#include <cstdint>

#include "script/builtins/VQRenderActionListenerObject.h"

class VQRenderActionDisplayObject;

class VQRenderActionSelection : public VQRenderActionListenerObject {
public:
    VQRenderActionSelection();

    // Also sets the focus to null.
    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;

    // Moves the focus to object (null for a null focus): the old focus loses it and hears
    // "onKillFocus"(new), the new one takes it and hears "onSetFocus"(old), then the
    // listeners hear "onSetFocus"(old, new). Nothing happens when the focus does not
    // change. True.
    bool SetFocus(VQRenderActionObject* object);
    const VQRenderActionObject& GetFocus() const { return m_focus; }
    // Inverts the caret flag and passes it to the focused object; its answer, or false.
    bool ToggleCaret();
    // Passes a key event (6 down, 7 up) to the focused object.
    void ForwardKey(int event);

    static void InitPrototype(VQRenderActionObject* prototype);
    static VQRenderActionSelection* From(VQRenderActionObject* value) {
        return static_cast<VQRenderActionSelection*>(VQRenderActionListenerObject::From(value, kActionSelection));
    }
    // The focused object when it is a button, movie clip or text field, else null.
    VQRenderActionDisplayObject* GetFocusedObject() const;

private:
    uint8_t m_caret = 0;
    VQRenderActionObject m_focus;  // null, or a reference to the focused object
};
