#pragma once
// VQPackedDIB: a picture kept in its stored form (the BMP file header and zlib stream of
// VQMemoryDIB's Serialize) and unpacked only when its pixels are wanted.
//
// Assets keep their previews this way. A preview is drawn once, written with every save
// and looked at, scaled down, only while a thumbnail shows it; held as pixels, the
// previews of a large theme took most of its memory (a 256 x 192 preview is 192 KB of
// pixels and a few KB packed), and every save deflated all of them again. Packed, a save
// writes the bytes it holds and a load keeps the bytes it read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class VQArchive;
class VQMemoryDIB;

class VQPackedDIB {
public:
    VQPackedDIB();
    ~VQPackedDIB();
    VQPackedDIB(const VQPackedDIB&) = delete;
    VQPackedDIB& operator=(const VQPackedDIB&) = delete;

    // Packs a copy of the picture; an invalid picture leaves this empty.
    void Pack(const VQMemoryDIB& picture);
    // Unpacks the picture into out. False, out unchanged, when this is empty; stored
    // pixels found damaged are dropped (this becomes empty) and give false too.
    bool Unpack(VQMemoryDIB& out);
    void Clear();

    bool IsValid() const { return m_width > 0; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    // The memory the picture takes here.
    size_t GetHeldBytes() const;

    // The stored form of VQMemoryDIB, byte for byte. Loading checks the file header and
    // the bitmap header as VQMemoryDIB does (without "BM" nothing changes; a damaged
    // header loads empty) and keeps the bytes; the pixels are checked when unpacked.
    void Serialize(VQArchive& archive);

private:
    void SetSize(int32_t width, int32_t height, int32_t bitsPerPixel);

    // The stored bytes after their length.
    std::vector<uint8_t> m_stored;
    // A picture that could not be compressed is kept whole; storing tries again and
    // reports the failure then, as VQMemoryDIB does.
    std::unique_ptr<VQMemoryDIB> m_whole;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bitsPerPixel = 0;
};
