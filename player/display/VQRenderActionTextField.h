#pragma once
// VQRenderActionTextField: a text field on the stage. Until the text-field object exists
// it shows what its definition (or the rectangle script gave) says of the box: its
// background and border. Its text, layout, editing and script interface come later.

#include <vector>

#include "player/display/VQPlayerDisplayObject.h"
#include "render/text/VQTextFieldDrawState.h"

class VQRenderTextFieldDef;

class VQRenderActionTextField : public VQPlayerDisplayObject, public VQTextFieldDrawState {
public:
    // rect: the box of a field made by script (twips), or null for a definition's field.
    static VQRenderActionTextField* Create(VQRenderer* player, VQRenderActionButton* parent,
                                           const VQRenderPlaceObject& placement, VQRenderDictionary* dictionary,
                                           const VQRect* rect);

    VQRect GetBounds() override;
    VQRect GetEdgeBounds() override { return GetBounds(); }

    VQRect GetFieldBox() override { return GetBounds(); }
    int32_t GetScrollX() override { return 0; }
    int32_t GetScrollY() override { return 0; }
    bool IsUniformScaling() override { return false; }
    // A field with a border shows it over a white background.
    bool HasBackground() override { return HasBorder(); }
    bool HasBorder() override;
    uint32_t GetBackgroundColor() override { return 0xFFFFFFFF; }
    uint32_t GetBorderColor() override { return 0x000000FF; }
    int32_t GetColorCount() override { return 1; }
    uint32_t GetColorAt(int32_t) override;
    uint32_t GetCaretColor() override { return 0; }
    VQRasterFillStyle* GetClipRecord() override { return nullptr; }
    int32_t GetLineCount() override { return 0; }
    VQRect GetLineRect(int32_t) override { return VQRect(); }
    const std::vector<VQTextGlyphRecord>& GetRunRecords(int32_t) override { return m_noRecords; }
    const std::vector<VQTextGlyphRecord>& GetCharRecords(int32_t) override { return m_noRecords; }
    VQRect GetCharRect(const VQTextGlyphRecord&) override { return VQRect(); }
    VQRect GetUnderlineRect(const VQTextGlyphRecord&) override { return VQRect(); }
    VQRect GetCaretBox() override { return VQRect(); }
    VQRect GetUpdateRect() override { return VQRect(); }
    bool IsDrawingAll() override { return true; }

private:
    explicit VQRenderActionTextField(VQRenderer* player);
    VQRenderTextFieldDef* GetField() const;

    VQRect m_scriptRect;  // the box script gave (empty for a definition's field)
    std::vector<VQTextGlyphRecord> m_noRecords;
};
