#pragma once
// The ribbon's elements as the controls of a custom action's parameters: what the
// stage's property controls (VQCustomPropertyControls) read from and set on the
// elements the frame built from the theme's descriptions, by command id.

#include <utility>

#include "studio/document/text/VQCustomPropertyControls.h"
#include "studio/shell/ribbon/VQRibbonModel.h"

class VQRibbonPropertyControls : public VQPropertyControlHost {
public:
    explicit VQRibbonPropertyControls(VQRibbonModel& model) : m_model(model) {}

    bool GetControl(uint32_t id, bool visibleOnly, VQPropertyControl& out) override;
    void SetSelected(uint32_t id, int32_t index) override;
    void SetText(uint32_t id, const VQString& text) override;
    void SetColor(uint32_t id, uint32_t rgb) override;
    void SetPosition(uint32_t id, int32_t position) override;
    void SetTime(uint32_t id, int64_t unixMilliseconds) override;
    // A slider's thumb is held while the view drags it.
    void SetThumbHeld(bool held) { m_thumbHeld = held; }
    // Whether a value was set since the last call: the ribbon is to show it.
    bool TakeChanged() { return std::exchange(m_changed, false); }

private:
    // The element of the id: in a shown category when visibleOnly, else anywhere (never
    // the quick access toolbar's copies).
    VQRibbonElement* Find(uint32_t id, bool visibleOnly);

    VQRibbonModel& m_model;
    bool m_thumbHeld = false;
    bool m_changed = false;
};
