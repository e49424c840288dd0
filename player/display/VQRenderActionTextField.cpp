/*
 * Creates text field instances and answers questions about their box, border and color from the
 * field definition. Each answer looks the definition up anew through GetField; without one it
 * falls back to the script rectangle, no border or a fixed color.
 */
#include "player/display/VQRenderActionTextField.h"

#include "player/core/VQRenderer.h"
#include "script/value/VQActionHeap.h"
#include "swf/text/VQRenderTextFieldDef.h"

VQRenderActionTextField::VQRenderActionTextField(VQRenderer* player) : VQPlayerDisplayObject(kActionTextField, player) {}

VQRenderActionTextField* VQRenderActionTextField::Create(VQRenderer* player, VQRenderActionButton* parent,
                                                         const VQRenderPlaceObject& placement,
                                                         VQRenderDictionary* dictionary, const VQRect* rect) {
    auto* field = VQGetActionHeap().Adopt(new VQRenderActionTextField(player), player);
    field->InitFromPlacement(parent, placement, dictionary);
    // Copied, so the caller's rectangle need not outlive the call. GetBounds reads the copy only
    // when GetField finds no definition.
    if (rect) field->m_scriptRect = *rect;
    return field;
}

VQRenderTextFieldDef* VQRenderActionTextField::GetField() const {
    return VQDynamicCast<VQRenderTextFieldDef>(m_definition);
}

VQRect VQRenderActionTextField::GetBounds() {
    if (VQRenderTextFieldDef* field = GetField()) return field->GetBoundsField();
    return m_scriptRect;
}

// HasBackground returns this answer too, so a field without a definition reports neither border
// nor background.
bool VQRenderActionTextField::HasBorder() {
    VQRenderTextFieldDef* field = GetField();
    return field && field->HasEditFlag(VQRenderTextFieldDef::flagBorder);
}

uint32_t VQRenderActionTextField::GetColorAt(int32_t) {
    VQRenderTextFieldDef* field = GetField();
    return field ? field->GetTextColor() : 0x000000FF;
}
