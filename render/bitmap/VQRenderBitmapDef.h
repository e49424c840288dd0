#pragma once
// VQRenderBitmapDef: the character definition of DefineBits (6), DefineBitsLossless (20),
// DefineBitsJPEG2 (21), DefineBitsJPEG3 (35) and DefineBitsLossless2 (36), and of images
// the authoring side turns into bitmaps. It keeps the tag body and decodes it into a
// VQRenderBitmap only while it is in use; it draws itself as a bitmap-filled rectangle.
// Decoded bitmaps are upright (row 0 at the top) and premultiplied.
//
// VQRenderJPEGTableDef holds the JPEGTables tag (8) that DefineBits bodies need.

#include <cstdint>

#include "render/shape/VQShapeDrawing.h"
#include "render/surface/VQRenderBitmap.h"
#include "swf/core/VQRenderDefinition.h"

class VQMemoryDIB;
class VQRasterizer;
class VQRasterFillStyle;
class VQRenderDrawTarget;

class VQRenderBitmapDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderBitmapDef)
public:
    static constexpr int32_t kTagDefineBits = 6;
    static constexpr int32_t kTagLossless = 20;
    static constexpr int32_t kTagJPEG2 = 21;
    static constexpr int32_t kTagJPEG3 = 35;
    static constexpr int32_t kTagLossless2 = 36;

    VQRenderBitmapDef();
    VQRenderBitmapDef(int32_t id, VQRenderDictionary* dictionary, int32_t tagCode, uint32_t alphaOffset);
    // Encoded at once: a picture with transparency becomes tag 35, an opaque one tag 21.
    VQRenderBitmapDef(int32_t id, VQRenderDictionary* dictionary, const VQMemoryDIB& dib, bool premultiply,
                      bool invertAlpha);
    ~VQRenderBitmapDef() override;

    void Serialize(VQArchive& archive) override;
    void SetTagBody(const uint8_t* bytes, uint32_t size) override;
    int Unlock() override;
    bool Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                VQRasterFillStyle* maskStyle) override;
    VQRenderSpriteDef* CreateWrapperSprite(VQRenderDictionary* dictionary, int32_t spriteId, const VQString& name,
                                           const VQString& linkageName, const VQRect& bounds, const VQRect& targetRect,
                                           bool downscale) override;
    VQRenderDefinition* Clone() const override;
    void CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) override;

    // The decoded bitmap while the definition is in use (decoding on first call), else null.
    // A body that cannot be decoded gives an empty bitmap and is not tried again until the
    // body changes.
    VQRenderBitmap* GetBitmap();
    // How many times the body has been decoded for drawing.
    int GetDecodeCount() const { return m_decodeCount; }
    // Becomes the block of a source bitmap (no body); bounds from the top-left or centred.
    void SetBitmap(const VQRenderBitmap& source, const VQRect& rectangle, bool fromTopLeft);
    // Draws with an explicit matrix (the same as Render).
    bool RenderBitmap(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                      const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                      VQRasterFillStyle* maskStyle);
    // A DefineBits becomes a self-contained DefineBitsJPEG2 (decoded with its movie's tables
    // and encoded again).
    bool ConvertToJPEG2();
    // Decodes the body into the bitmap by tag code.
    void Decode();
    // Encodes the bitmap's pixels as the body of a tag 21, or of a tag 35 with an alpha plane.
    bool EncodeJPEG();
    bool EncodeJPEGAlpha();

    uint32_t GetAlphaOffset() const { return m_alphaOffset; }

private:
    void SetCentredBounds();
    // A new definition (not yet counted or stored) of the decoded pixels fitted into the
    // size keeping their aspect, under the id; null when it cannot be made.
    VQRenderBitmapDef* CreateDownscaled(VQRenderDictionary& dictionary, int32_t id, int32_t width, int32_t height);
    // The raster fill style of one drawing (from the active rasterizer's pool).
    VQRasterFillStyle* PrepareBitmapStyle(VQRasterizer& rasterizer, VQRenderDrawTarget& target,
                                          VQRenderDisplayServices* owner, const VQDeviceTransform& device,
                                          const VQRenderColorTransform* transform, int64_t n,
                                          VQRasterFillStyle* clipChain, bool plain);

    VQRenderBitmap m_bitmap;
    uint32_t m_alphaOffset = 0;
    bool m_decodeFailed = false;
    int m_decodeCount = 0;
    // Tables lent while a DefineBits is converted without its dictionary.
    const VQRenderDefinition* m_lentTables = nullptr;
};

class VQRenderJPEGTableDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderJPEGTableDef)
public:
    static constexpr int32_t kTagCode = 8;

    VQRenderJPEGTableDef();
    // The whole tag is the body, in both archive modes (no header).
    void Serialize(VQArchive& archive) override;
    VQRenderDefinition* Clone() const override;
};
