#pragma once
// What the text tools ask of the ribbon and the windows around the stage while text is
// edited in place: the font and size boxes, the colour buttons, the "Text Tools"
// category, the floating mini toolbar and the notices. The Studio's windows answer over
// the toolkit; tests answer in code. Every call has a plain default.

#include <cstdint>
#include <vector>

#include "foundation/geometry/VQPoint.h"
#include "foundation/text/VQString.h"

class VQTextEditHost {
public:
    virtual ~VQTextEditHost() = default;

    // The family chosen in a font box (its display name), empty when none is.
    virtual VQString GetChosenFont(uint32_t boxId) {
        (void)boxId;
        return {};
    }
    // A font box shows a family (empty: nothing).
    virtual void ShowFont(uint32_t boxId, const VQString& text) {
        (void)boxId;
        (void)text;
    }
    // The size box's edit text, and what it shows ("12", "10.5"; empty: nothing).
    virtual VQString GetSizeText(uint32_t boxId) {
        (void)boxId;
        return {};
    }
    virtual void ShowSize(uint32_t boxId, const VQString& text) {
        (void)boxId;
        (void)text;
    }
    // A colour button's colour (0xRRGGBB), and the colour it shows.
    virtual uint32_t GetButtonColor(uint32_t id) {
        (void)id;
        return 0;
    }
    virtual void ShowButtonColor(uint32_t id, uint32_t rgb) {
        (void)id;
        (void)rgb;
    }
    // The "Text Tools" category shown (and activated) or hidden.
    virtual void ShowTextTools(bool show) { (void)show; }
    // The floating mini toolbar of the text commands at a point of the stage's view.
    virtual void OpenMiniToolbar(VQPoint viewPoint) { (void)viewPoint; }
};
