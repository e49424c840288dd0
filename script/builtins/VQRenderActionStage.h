#pragma once
// VQRenderActionStage: the Stage singleton (type 24): the scale mode and alignment the
// player reads when it fits the movie to its view, the size of the stage, the showMenu
// switch, and the listeners told of resizes.

#include <cstdint>

#include "foundation/text/VQString.h"
#include "script/builtins/VQRenderActionListenerObject.h"

class VQRenderActionStage : public VQRenderActionListenerObject {
public:
    VQRenderActionStage() : VQRenderActionListenerObject(kActionStage) {}

    enum ScaleMode { kShowAll = 0, kExactFit = 1, kNoBorder = 2, kNoScale = 3 };
    // The scale-mode text, its letters compared ignoring case: exactFit 1, noBorder 2,
    // noScale 3, anything else 0.
    int ParseScaleMode() const;
    // 16 left, 32 right, 64 top, 128 bottom, 256 when the align text names neither.
    int ParseHorizontalAlign() const;
    int ParseVerticalAlign() const;
    // Stores the name of modes 0 to 3 and invalidates the stage.
    void SetScaleModeName(int mode);
    // Broadcasts "onResize" when there are listeners, the mode is noScale and quiet is false.
    void BroadcastResize(bool quiet);

    const VQString& GetAlign() const { return m_align; }
    const VQString& GetScaleMode() const { return m_scaleMode; }
    bool GetShowMenu() const { return m_showMenu; }
    // The align text a script's value stands for: "L" or "R", then "T" or "B".
    static VQString NormalizeAlign(const VQString& text);

    static void InitPrototype(VQRenderActionObject* prototype);
    static VQRenderActionStage* From(VQRenderActionObject* value) {
        return static_cast<VQRenderActionStage*>(VQRenderActionListenerObject::From(value, kActionStage));
    }

private:
    // The stage size in pixels: the view under noScale, else the movie frame.
    int32_t ComputeSize(bool height);

    VQString m_align;
    int32_t m_height = 0;
    VQString m_scaleMode{u"showAll"};
    bool m_showMenu = true;
    int32_t m_width = 0;

    friend struct VQRenderActionStageAccessors;
};
