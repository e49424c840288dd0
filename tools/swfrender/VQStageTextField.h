#pragma once
// A text field on the headless stage: its box, background and border as the definition
// gives them. Laying text out into lines is the player's text field; the stage shows no
// text of its own, so a field draws as an empty box.

#include <vector>

#include "VQSwfStage.h"
#include "render/text/VQTextFieldDrawState.h"

class VQRenderTextFieldDef;

class VQStageTextField : public VQStageObject, public VQTextFieldDrawState {
public:
    VQStageTextField(VQSwfStage& stage, VQStageObject* parent, VQRenderTextFieldDef* field);

    VQRect GetFieldBox() override;
    int32_t GetScrollX() override { return 0; }
    int32_t GetScrollY() override { return 0; }
    bool IsUniformScaling() override { return false; }
    // A field with a border shows it over a white background.
    bool HasBackground() override;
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
    VQRenderTextFieldDef* m_field;
    std::vector<VQTextGlyphRecord> m_noRecords;
};
