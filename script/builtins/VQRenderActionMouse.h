#pragma once
// VQRenderActionMouse: the Mouse singleton (type 17): showing and hiding the cursor
// through the host, and the listeners told of mouse moves and button presses.

#include "script/builtins/VQRenderActionListenerObject.h"

class VQRenderActionMouse : public VQRenderActionListenerObject {
public:
    VQRenderActionMouse() : VQRenderActionListenerObject(kActionMouse) {}

    // Event 3 broadcasts "onMouseMove", 4 "onMouseDown", 5 "onMouseUp"; others nothing.
    void BroadcastMouseEvent(int event);

    static void InitPrototype(VQRenderActionObject* prototype);
    static VQRenderActionMouse* From(VQRenderActionObject* value) {
        return static_cast<VQRenderActionMouse*>(VQRenderActionListenerObject::From(value, kActionMouse));
    }
};
