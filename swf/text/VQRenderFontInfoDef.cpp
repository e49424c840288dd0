/*
 * Carries a font info tag as a font id and an undecoded body: loading splits the id off, storing
 * writes it back in front.
 */
#include "swf/text/VQRenderFontInfoDef.h"

#include "foundation/archive/VQArchive.h"

VQ_IMPLEMENT_CLASS(VQRenderFontInfoDef, VQRenderDefinition, VQRenderFontInfoDef::kTagFontInfo, VQSchemaDefault)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderFontInfoDef, 62)

VQRenderFontInfoDef::VQRenderFontInfoDef() { m_tagCode = kTagFontInfo; }

VQRenderFontInfoDef::VQRenderFontInfoDef(int32_t fontId, int32_t tagCode, const std::vector<uint8_t>& body)
    : m_fontId(fontId) {
    m_tagCode = tagCode;
    m_tagBody = body;
}

void VQRenderFontInfoDef::Serialize(VQArchive& archive) {
    if (archive.IsLoading()) {
        // The tag code read decides which of the two font info tags this object stands for.
        m_tagCode = archive.GetTagId();
        m_fontId = archive.ReadU16();
        ReadTagBody(archive);
        return;
    }
    archive.WriteU16(uint16_t(m_fontId));
    if (!m_tagBody.empty()) archive.Write(m_tagBody.data(), uint32_t(m_tagBody.size()));
}

VQRenderDefinition* VQRenderFontInfoDef::Clone() const {
    auto* copy = new VQRenderFontInfoDef;
    copy->CopyBase(*this);
    // Declared in this class, so CopyBase cannot carry it over.
    copy->m_fontId = m_fontId;
    copy->SetRefCounted();
    return copy;
}
