#pragma once
// VQRenderFontInfoDef: DefineFontInfo (13) and DefineFontInfo2 (62), the name, style and
// code table of a DefineFont. It is never entered in a dictionary by its own id: the
// reader hands it to the font of its font id, which owns it from then on and applies it
// after every decoding of its glyphs. Its raw body is the tag body after the font id.

#include <cstdint>

#include "swf/core/VQRenderDefinition.h"

class VQRenderFontInfoDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderFontInfoDef)
public:
    static constexpr int32_t kTagFontInfo = 13;
    static constexpr int32_t kTagFontInfo2 = 62;

    VQRenderFontInfoDef();
    // A DefineFontInfo2 body after the font id (for tests and builders).
    VQRenderFontInfoDef(int32_t fontId, int32_t tagCode, const std::vector<uint8_t>& body);

    // The same in both modes: u16 font id, then the raw body.
    void Serialize(VQArchive& archive) override;
    VQRenderDefinition* Clone() const override;

    int32_t GetFontId() const { return m_fontId; }
    void SetFontId(int32_t id) { m_fontId = id; }

private:
    int32_t m_fontId = -1;
};
