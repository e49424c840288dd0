/*
 * Reads and changes the controls of a VQRibbonModel by command id, for code that works with
 * VQPropertyControl records instead of ribbon elements. Reads copy an element's state into such a
 * record; the setters write into the element and raise m_changed, and do nothing when no visible
 * category has the id.
 */
#include "studio/shell/ribbon/VQRibbonPropertyControls.h"

#include <algorithm>

// Takes the first match in tab order, with no preference for the active category. Tab buttons are
// not searched, unlike in VQRibbonModel::FindElement.
VQRibbonElement* VQRibbonPropertyControls::Find(uint32_t id, bool visibleOnly) {
    for (size_t i = 0; i < m_model.GetCategoryCount(); ++i) {
        VQRibbonCategory& category = m_model.GetCategory(i);
        if (visibleOnly && !category.visible) continue;
        if (VQRibbonElement* element = category.Find(int32_t(id))) return element;
    }
    return nullptr;
}

// On false, out is left untouched. A kind without a counterpart, such as a label, still gives
// true, with kNone as its kind.
bool VQRibbonPropertyControls::GetControl(uint32_t id, bool visibleOnly, VQPropertyControl& out) {
    const VQRibbonElement* element = Find(id, visibleOnly);
    if (!element) return false;
    using K = VQRibbonElementKind;
    using P = VQPropertyControlKind;
    switch (element->kind) {
        case K::Button: out.kind = P::kButton; break;
        case K::CheckBox: out.kind = P::kCheckBox; break;
        case K::Edit: out.kind = P::kEdit; break;
        case K::ComboBox: out.kind = P::kComboBox; break;
        case K::FontComboBox: out.kind = P::kFontComboBox; break;
        case K::Slider: out.kind = P::kSlider; break;
        case K::ColorButton: out.kind = P::kColorButton; break;
        case K::Gallery: out.kind = P::kGallery; break;
        case K::DateTime: out.kind = P::kDateTime; break;
        default: out.kind = P::kNone; break;
    }
    out.keys = element->keyText;
    out.menuKeys = element->menuKeyText;
    out.text = VQString::FromUtf8(element->text);
    out.selected = element->selectedItem;
    out.color = element->colorPicker ? element->colorPicker->initialColor & 0xFFFFFF : 0;
    out.position = element->position;
    out.thumbHeld = m_thumbHeld;
    out.time = element->dateTimeValue;
    return true;
}

void VQRibbonPropertyControls::SetSelected(uint32_t id, int32_t index) {
    VQRibbonElement* element = Find(id, true);
    if (!element) return;
    // An index the element does not list selects nothing.
    element->selectedItem = index >= 0 && size_t(index) < element->items.size() ? index : -1;
    // Raised even when the index was refused and the selection became -1. The text then stays as
    // it was.
    m_changed = true;
    if (element->kind == VQRibbonElementKind::ComboBox && element->selectedItem >= 0)
        element->text = element->items[size_t(element->selectedItem)];
}

void VQRibbonPropertyControls::SetText(uint32_t id, const VQString& text) {
    VQRibbonElement* element = Find(id, true);
    if (!element) return;
    element->text = text.ToUtf8();
    m_changed = true;
}

void VQRibbonPropertyControls::SetColor(uint32_t id, uint32_t rgb) {
    VQRibbonElement* element = Find(id, true);
    // An element without a colour picker has nowhere to keep the colour, so nothing counts as
    // changed.
    if (!element || !element->colorPicker) return;
    element->colorPicker->initialColor = rgb & 0xFFFFFF;
    m_changed = true;
}

void VQRibbonPropertyControls::SetPosition(uint32_t id, int32_t position) {
    VQRibbonElement* element = Find(id, true);
    if (!element) return;
    // The inner max keeps the bounds in order for std::clamp: a minimum of 10 with a maximum of 0
    // pins the position to 10. With 0..100, 130 becomes 100.
    element->position = std::clamp(position, element->minimum, std::max(element->minimum, element->maximum));
    m_changed = true;
}

void VQRibbonPropertyControls::SetTime(uint32_t id, int64_t unixMilliseconds) {
    VQRibbonElement* element = Find(id, true);
    if (!element) return;
    // Replaces date and time together, without the merging that SetControlValue does for a
    // two-picker element.
    element->dateTimeValue = unixMilliseconds;
    m_changed = true;
}
