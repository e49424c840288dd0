#pragma once
// VQRenderSWFDef (internal class id 1023): a whole SWF file kept as a character of a
// document: its bytes (the raw tag body) and, parsed from them on demand, its own
// dictionary and root timeline. Document body: the common header, then the bytes.
//
// In SWF streams the record stays empty and the bytes go nowhere: a movie is never
// written to a side file whose name would come from the movie's content.

#include "swf/core/VQRenderDefinition.h"

class VQRenderDictionary;
class VQRenderSpriteDef;

class VQRenderSWFDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderSWFDef)
public:
    static constexpr int32_t kTagCode = 1023;

    VQRenderSWFDef();
    // Copies the bytes and parses them at once; the name (when given) is its linkage name,
    // known before the parse.
    VQRenderSWFDef(int32_t id, VQRenderDictionary* dictionary, const uint8_t* bytes, uint32_t length,
                   const VQString& name = VQString());
    ~VQRenderSWFDef() override;

    // The embedded dictionary, parsing the bytes first when there is none.
    VQRenderDictionary* GetEmbeddedDictionary();
    // The embedded dictionary when it has been parsed; null otherwise.
    VQRenderDictionary* PeekEmbeddedDictionary() const { return m_embedded; }
    VQRenderSpriteDef* GetRootSprite() const { return m_rootSprite; }
    // Releases the current embedded dictionary and reads the bytes into a new one (with a
    // root sprite under -1). Bytes that are not a readable movie leave an empty one. The
    // theme author is told of each parse (with the definition's name).
    void Parse();
    uint32_t GetFileLength() const { return m_fileLength; }
    int32_t GetFrameRate() const { return m_frameRate; }
    uint32_t GetBackgroundColor() const { return m_backgroundColor; }

    void Serialize(VQArchive& archive) override;
    VQRenderDefinition* Clone() const override;
    // The movie is shown by the display object of its root sprite: nothing to draw. True.
    bool Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                VQRasterFillStyle* maskStyle) override;

private:
    void ReleaseEmbedded();

    VQRenderDictionary* m_embedded = nullptr;  // referenced
    uint32_t m_fileLength = 0;
    int32_t m_frameRate = 0;
    uint32_t m_backgroundColor = 0;
    VQRenderSpriteDef* m_rootSprite = nullptr;  // held by the embedded dictionary
};
