#include "swf/movie/VQRenderSWFDef.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/messages/VQOutputSink.h"
#include "foundation/messages/VQOutputTexts.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQRenderSWFDef, VQRenderDefinition, VQRenderSWFDef::kTagCode, VQSchemaDefault)

VQRenderSWFDef::VQRenderSWFDef() { m_tagCode = kTagCode; }

VQRenderSWFDef::VQRenderSWFDef(int32_t id, VQRenderDictionary* dictionary, const uint8_t* bytes, uint32_t length,
                               const VQString& name)
    : VQRenderDefinition(id, dictionary) {
    m_tagCode = kTagCode;
    m_linkageName = name;
    SetTagBody(bytes, length);
    Parse();
}

VQRenderSWFDef::~VQRenderSWFDef() { ReleaseEmbedded(); }

void VQRenderSWFDef::ReleaseEmbedded() {
    if (m_embedded) m_embedded->Release();
    m_embedded = nullptr;
    m_rootSprite = nullptr;
}

VQRenderDictionary* VQRenderSWFDef::GetEmbeddedDictionary() {
    if (!m_embedded) Parse();
    return m_embedded;
}

void VQRenderSWFDef::Parse() {
    ReleaseEmbedded();
    m_embedded = new VQRenderDictionary;
    m_embedded->SetRefCounted();
    m_embedded->AddRef();
    m_rootSprite = new VQRenderSpriteDef(-1, 0, m_embedded);
    m_rootSprite->SetRefCounted();
    m_embedded->SetDefinition(-1, m_rootSprite);
    if (VQOutput::IsEnabled(VQOutput::kLevelTrace)) {
        const VQString& name = m_linkageName.IsEmpty() ? m_exportName : m_linkageName;
        WriteOutputMessage(VQOutput::kLevelTrace, VQOutput::kColourTeal, VQOutputText::kLoadingEmbeddedMovie,
                           name.c_str());
    }
    VQRenderSWFFilter filter;
    filter.LoadMemory(m_tagBody.data(), uint32_t(m_tagBody.size()), -1, nullptr, m_embedded, m_rootSprite, false);
    m_bounds = filter.GetFrameRect();
    m_fileLength = filter.GetInputLength();
    m_frameRate = filter.GetFrameRate();
    m_backgroundColor = filter.GetBackgroundColor();
}

void VQRenderSWFDef::Serialize(VQArchive& archive) {
    if (archive.IsLoading()) {
        m_tagCode = kTagCode;
        if (archive.IsSWFTagMode()) return;
        SerializeHeader(archive);
        m_tagCode = kTagCode;
        ReadTagBody(archive);
        Parse();
        return;
    }
    if (archive.IsSWFTagMode()) return;
    SerializeHeader(archive);
    if (!m_tagBody.empty()) archive.Write(m_tagBody.data(), uint32_t(m_tagBody.size()));
}

VQRenderDefinition* VQRenderSWFDef::Clone() const {
    auto* copy = new VQRenderSWFDef;
    copy->CopyBase(*this);
    copy->SetRefCounted();
    return copy;
}

bool VQRenderSWFDef::Render(VQRenderDisplayServices*, const VQRenderMatrix&, const VQRenderColorTransform*, bool,
                            VQRasterFillStyle*, VQRasterFillStyle*) {
    return true;
}
