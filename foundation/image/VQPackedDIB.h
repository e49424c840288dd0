#pragma once
// VQPackedDIB: a picture kept in its stored form (the BMP file header and zlib stream of
// VQMemoryDIB's Serialize) and unpacked only when its pixels are wanted.
//
// Assets keep their previews this way. A preview is drawn once, written with every save
// and looked at, scaled down, only while a thumbnail shows it; held as pixels, the
// previews of a large theme took most of its memory (a 256 x 192 preview is 192 KB of
// pixels and a few KB packed), and every save deflated all of them again. Packed, a save
// writes the bytes it holds and a load keeps the bytes it read.
//
// A holder is used by one thread at a time. PackLater hands the compression to one
// packing thread of the process; the holder waits for it only when the bytes are asked
// for.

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
    // Takes the picture (it is left empty) and packs it on the packing thread: the size
    // is known at once, the bytes when they are wanted. At most a few pictures wait to be
    // packed; beyond that this waits, so that pictures drawn faster than they are packed
    // cannot fill the memory.
    void PackLater(VQMemoryDIB&& picture);
    // Unpacks the picture into out. False, out unchanged, when this is empty; stored
    // pixels found damaged are dropped (this becomes empty) and give false too.
    bool Unpack(VQMemoryDIB& out);
    void Clear();

    bool IsValid() const { return m_width > 0; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    // The memory the picture takes here (while it waits to be packed, its pixels).
    size_t GetHeldBytes() const;

    // The stored form of VQMemoryDIB, byte for byte. Loading checks the file header and
    // the bitmap header as VQMemoryDIB does (without "BM" nothing changes; a damaged
    // header loads empty) and keeps the bytes; the pixels are checked when unpacked.
    void Serialize(VQArchive& archive);

    // A picture on its way to the packing thread and back.
    struct Job;

private:
    void SetSize(int32_t width, int32_t height, int32_t bitsPerPixel);
    // Takes the packing thread's result, waiting for it when it is not there yet.
    void Settle();

    // The stored bytes after their length.
    std::vector<uint8_t> m_stored;
    // A picture that could not be compressed is kept whole; storing tries again and
    // reports the failure then, as VQMemoryDIB does.
    std::unique_ptr<VQMemoryDIB> m_whole;
    std::shared_ptr<Job> m_pending;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bitsPerPixel = 0;
};
