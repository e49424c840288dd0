#pragma once
// VQMemoryDIB: the system's in-memory picture in device-independent-bitmap form: a
// bitmap-info block (the 40-byte header, then a palette or colour masks) and
// bottom-up pixel rows, each padded to a multiple of 4 bytes. Pixels are 4, 8, 16,
// 24 or 32 bits; 32-bit pixels are B, G, R, A with straight alpha.
//
// It carries previews, images on their way into and out of SWF bitmaps, and frames
// handed to and from the renderer. Images are read and written through the image
// library (see VQImageLibrary.h); documents store the picture as a zlib-compressed
// BMP.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/image/VQColor.h"
#include "foundation/object/VQObject.h"
#include "foundation/text/VQString.h"

class VQFile;

// The Windows BITMAPINFOHEADER, decoded. In a bitmap-info block it is stored as 40
// little-endian bytes.
struct VQBitmapInfoHeader {
    static constexpr uint32_t kSize = 40;

    uint32_t size = kSize;
    int32_t width = 0;
    int32_t height = 0;  // positive: rows bottom-up
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;  // 0: uncompressed RGB
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;

    void Encode(uint8_t* out) const;
    static VQBitmapInfoHeader Decode(const uint8_t* in);
};

// Bytes per row of an image: ((width x bits + 31) >> 3) & ~3.
int32_t VQDIBStride(int32_t width, int32_t bitsPerPixel);

// What every bitmap of the system has: depth, pixels, bitmap-info block, size.
class VQBaseDIB : public VQObject {
    VQ_DECLARE_CLASS(VQBaseDIB)
public:
    int32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    uint8_t* GetBits() const { return m_bits; }
    const uint8_t* GetBitmapInfo() const { return m_bitmapInfo; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

protected:
    int32_t m_bitsPerPixel = 0;
    uint8_t* m_bits = nullptr;
    uint8_t* m_bitmapInfo = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

class VQMemoryDIB : public VQBaseDIB {
    VQ_DECLARE_CLASS(VQMemoryDIB)
public:
    // Bounds on every image made or read, so that a hostile size fails cleanly
    // before anything is allocated.
    static constexpr int32_t kMaxDimension = 32767;
    static constexpr uint32_t kMaxImageBytes = 256u << 20;

    enum Flags : uint32_t { flagHasAlpha = 0x1 };

    VQMemoryDIB() = default;
    ~VQMemoryDIB() override;
    VQMemoryDIB(const VQMemoryDIB&) = delete;
    VQMemoryDIB& operator=(const VQMemoryDIB&) = delete;

    // A 32-bit image from pixels of four 16-bit lanes B, G, R, A (8 bytes each, rows
    // of width pixels): the low byte of each lane is stored; source row i becomes
    // row i counted from the bottom (bottomUp) or from the top; with invertAlpha the
    // alpha stored is 255 - a. Sets the has-alpha flag when a stored alpha is not 255.
    virtual bool CreateFromPixels(const uint16_t* pixels, int32_t width, int32_t height, bool bottomUp,
                                  bool invertAlpha);
    // A new zeroed image (any old one is freed). Depths 4, 8, 16, 24 and 32; sizes from
    // 1 to kMaxDimension and at most kMaxImageBytes of pixels. The colour array of
    // width x height colours is made when asked for. True when the pixels exist.
    virtual bool Create(int32_t width, int32_t height, int32_t bitsPerPixel, bool withColorArray = false,
                        int32_t xDpi = 0, int32_t yDpi = 0);
    // Frees the picture and creates it again at another size with the other settings.
    bool SetSize(int32_t width, int32_t height);

    bool IsValid() const { return m_bitmapInfo && m_bits; }
    bool HasAlpha() const { return (m_flags & flagHasAlpha) != 0; }
    void SetAlphaFlag() { m_flags |= flagHasAlpha; }
    void ClearAlphaFlag() { m_flags &= ~flagHasAlpha; }
    // Clears the flag; for 32 bits sets it when some pixel's alpha is below 255.
    void UpdateAlphaFlag();

    int32_t GetStride() const { return m_stride; }
    uint32_t GetImageSize() const { return uint32_t(m_stride) * uint32_t(m_height); }
    uint32_t GetBitmapInfoSize() const { return m_bitmapInfoSize; }
    int32_t GetXResolution() const { return m_xResolution; }
    int32_t GetYResolution() const { return m_yResolution; }
    uint32_t GetFlags() const { return m_flags; }
    VQBitmapInfoHeader GetHeader() const;
    // The colour array made by Create on request (null otherwise).
    VQRGBAColor* GetColorArray() { return m_colors.empty() ? nullptr : m_colors.data(); }

    // 32 bits: every pixel becomes the value (lowest byte blue).
    bool Fill(uint32_t value);
    // All image bytes 0.
    bool Clear();
    // Row y counted from the top, and counted from the bottom (memory order).
    uint8_t* GetRow(int32_t y) const;
    uint8_t* GetRowBottomUp(int32_t y) const;
    // The pixel at memory row row >> 16 and column column >> 16 (16.16 fixed point),
    // each clamped into the image; 24 (32) bits only.
    uint8_t* GetPixel24(int32_t row, int32_t column) const;
    uint8_t* GetPixel32(int32_t row, int32_t column) const;

    // 32 bits: alpha := 255 - alpha.
    bool InvertAlpha();
    // 32 bits: B, G, R := c x a >> 8 for every pixel whose alpha is not 255.
    bool PremultiplyAlpha();
    // 32 bits: alpha ramps from start towards end across the columns (horizontal) or
    // the rows from the top; colour bytes are premultiplied where alpha is below 255.
    bool SetAlphaGradient(uint8_t startAlpha, uint8_t endAlpha, bool horizontal);

    // Pixel copies between images of matching format (false and no change otherwise).
    bool CopyBits(const VQMemoryDIB& source);
    bool CopyBitsBySize(const VQMemoryDIB& source);
    bool CopyBitsFlipped(const VQMemoryDIB& source);
    bool CopyBitsFlippedBySize(const VQMemoryDIB& source);
    bool CopyRows(const VQMemoryDIB& source, bool bottomUp);

    // Become a copy of the source (an invalid source leaves this image empty).
    bool CopyFrom(const VQMemoryDIB& source);
    // Exchanges the pictures (pixels, format, flags), nothing copied.
    void Swap(VQMemoryDIB& other);
    bool Assign(const VQMemoryDIB& source);
    bool CopyFlippedFrom(const VQMemoryDIB& source);
    bool AssignFlipped(const VQMemoryDIB& source);

    // Copies pixels of another bitmap of the same size: same depth, or 24 <-> 32
    // (alpha 255 when widening). The bits are rows of the header's own stride.
    bool SetPixels(const VQBitmapInfoHeader& header, const uint8_t* bits);
    // Both 32 bits: copies the source into this image at column x and row y counted
    // from the top, clipped at every edge.
    bool Blit(const VQMemoryDIB& source, int32_t x, int32_t y);

    // Builds the bitmap-info block when missing and allocates zeroed pixels for it.
    bool CreateSection();
    // Frees pixels, block and colour array; width and height 0.
    void Free();

    // u32 version 1, u32 length, then (length > 0) the 14-byte BMP file header and
    // a zlib stream of the bitmap-info block and the pixels. A picture that cannot
    // be compressed raises an exception rather than being stored as "no picture".
    // Loading takes the stored bytes whole: without "BM" they leave the picture as it
    // was; a picture that cannot be inflated or whose header disagrees with its data
    // loads empty (checked before any pixel is allocated), and the object around it
    // reads on.
    void Serialize(VQArchive& archive) override;

    // The pieces of that stored form, for holders that keep pictures packed (see
    // VQPackedDIB). The bytes meant are those after the length.
    // Those bytes of this picture; false when there is no picture or it cannot be
    // compressed.
    bool EncodeStored(std::vector<uint8_t>& out) const;
    // The picture from those bytes; false, changing nothing, when they are no picture
    // or a damaged one.
    bool DecodeStored(const std::vector<uint8_t>& bytes);
    enum StoredKind { storedNoPicture, storedDamaged, storedPicture };
    // What the bytes hold, judged by the file header and the bitmap header (the only
    // part inflated): no picture (no "BM"), a damaged one, or a picture whose header is
    // given.
    static StoredKind PeekStored(const std::vector<uint8_t>& bytes, VQBitmapInfoHeader& header);
    // Reads the stored form's version; another than 1 raises archive error 8.
    static void ReadStoredVersion(VQArchive& archive);

    // ---- image library conversions (VQMemoryDIBImage.cpp) ----

    // Decodes an image of a named format (VQImageFormat: "BMP", "DIB", "JPEG", "PNG",
    // "TGA", "TIFF", "GIF"; "JPG" and "TIF" are accepted too) from memory into a 24-bit
    // image, or a 32-bit one when it has alpha. The library's exception severity and
    // texts are passed back; a severity of 400 or more is a failure (false). With
    // invertBMPAlpha a BMP's alpha bytes are stored as 255 - a.
    bool LoadFromMemory(const void* data, size_t length, const VQString& format, int32_t& severity,
                        VQString& reason, VQString& description, bool invertBMPAlpha = false);
    // Reads a file and decodes it in the format its extension names (see
    // VQImageFormatFromPath); a file of another extension fails.
    bool LoadFromFile(const VQString& path, int32_t& severity, VQString& reason, VQString& description,
                      bool invertBMPAlpha = false);
    // Decodes a built-in image resource (see VQFindResource): its type is the name of
    // its format ("PNG", "BMP", ...). The library's severity and texts are dropped.
    bool LoadFromResource(uint32_t id, const char16_t* type, bool invertBMPAlpha = false);
    // Encodes the picture in a named format and writes it to the sink. With flip the
    // picture is written upside down. BMP is written with the alpha byte taken as
    // opacity. False when no image could be made or encoding failed; the sink is
    // untouched then.
    bool SaveToMemory(VQFile* sink, const VQString& format, bool flip);

    // Resizing through the library's filters (3 = triangle). The new objects belong
    // to the caller.
    VQMemoryDIB* CreateResized(int32_t width, int32_t height, bool opacityMap, int32_t filter) const;
    bool Resize(int32_t width, int32_t height, bool opacityMap, int32_t filter);
    VQMemoryDIB* CreateScaled(double factor, bool opacityMap) const;
    VQMemoryDIB* CreateFitted(int32_t& width, int32_t& height, bool keepAspect, bool opacityMap, bool letterbox,
                              uint32_t fillValue, int32_t filter) const;
    bool FitFrom(const VQMemoryDIB& source, int32_t width, int32_t height, bool keepAspect, bool opacityMap,
                 bool letterbox, uint32_t fillValue, int32_t filter);

    // The library image of this picture (32 or 24 bits; null for other depths) and
    // back. The image is the library's Image*, passed untyped so that this header
    // does not carry the library's.
    void* ToImage(bool opacityMap) const;
    bool FromImage(void* image, bool invertBMPAlpha);

private:
    bool CreateLike(const VQMemoryDIB& source);
    void StoreTo(VQArchive& archive) const;
    void LoadFrom(VQArchive& archive);

    int32_t m_xResolution = 0;
    int32_t m_yResolution = 0;
    uint32_t m_bitmapInfoSize = 0;
    int32_t m_stride = 0;
    uint32_t m_flags = 0;
    std::unique_ptr<uint8_t[]> m_infoStore;
    std::unique_ptr<uint8_t[]> m_bitsStore;
    std::vector<VQRGBAColor> m_colors;
};

// Compression of the stored form; tests replace it to show how a failure is handled.
// Returns false on failure; out receives the zlib stream of both parts.
using VQBitmapDeflateFunction = bool (*)(const uint8_t* info, size_t infoSize, const uint8_t* bits,
                                         size_t bitsSize, std::vector<uint8_t>& out);
VQBitmapDeflateFunction VQSetBitmapDeflateFunction(VQBitmapDeflateFunction function);
