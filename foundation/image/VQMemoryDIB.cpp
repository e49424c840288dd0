#include "foundation/image/VQMemoryDIB.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/archive/VQArchive.h"

VQ_IMPLEMENT_ABSTRACT_CLASS(VQBaseDIB, VQObject)
VQ_IMPLEMENT_CLASS(VQMemoryDIB, VQBaseDIB, 3008, VQSchemaDefault)

namespace {

constexpr uint16_t kBitmapFileType = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderSize = 14;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool IsSupportedDepth(int32_t bits) { return bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Palette entries (or 16-bit masks) that follow the header for a depth.
uint32_t PaletteEntries(int32_t bits) {
    switch (bits) {
    case 4: return 16;
    case 8: return 256;
    case 16: return 3;
    default: return 0;
    }
}

// One compressor a thread, reset for each picture: its quarter megabyte of state is made
// once, not for every preview an import draws, and reset it writes what a new one would.
struct ThreadDeflater {
    z_stream zs{};
    bool ready = false;
    ThreadDeflater() = default;
    ThreadDeflater(const ThreadDeflater&) = delete;
    ThreadDeflater& operator=(const ThreadDeflater&) = delete;
    ~ThreadDeflater() {
        if (ready) deflateEnd(&zs);
    }
    bool Start() {
        if (ready) return deflateReset(&zs) == Z_OK;
        ready = deflateInit(&zs, Z_DEFAULT_COMPRESSION) == Z_OK;
        return ready;
    }
};

bool DefaultDeflate(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                    std::vector<uint8_t>& out) {
    thread_local ThreadDeflater deflater;
    if (!deflater.Start()) return false;
    z_stream& zs = deflater.zs;
    // The output is collected as it comes: room for the bound would be as large as the
    // picture, which mostly compresses to a few KB.
    uint8_t chunk[16384];
    out.clear();
    const struct {
        const uint8_t* data;
        size_t size;
        int flush;
    } parts[] = {{info, infoSize, Z_NO_FLUSH}, {bits, bitsSize, Z_FINISH}};
    try {
        for (const auto& part : parts) {
            zs.next_in = const_cast<Bytef*>(part.data);
            zs.avail_in = uInt(part.size);
            for (;;) {
                zs.next_out = chunk;
                zs.avail_out = sizeof chunk;
                const int rc = deflate(&zs, part.flush);
                const size_t produced = sizeof chunk - zs.avail_out;
                out.insert(out.end(), chunk, chunk + produced);
                if (rc == Z_STREAM_END) break;
                if (part.flush == Z_NO_FLUSH && zs.avail_in == 0 && (rc == Z_BUF_ERROR || zs.avail_out > 0)) break;
                if (rc != Z_OK) return false;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Read by the packing thread too (VQPackedDIB::PackLater).
std::atomic<VQBitmapDeflateFunction> s_deflate{&DefaultDeflate};

// Inflates exactly size bytes into out; false when the stream ends early or fails.
bool InflateExactly(z_stream& zs, uint8_t* out, size_t size) {
    while (size > 0) {
        uInt chunk = uInt(std::min<size_t>(size, 1u << 30));
        zs.next_out = out;
        zs.avail_out = chunk;
        int rc = inflate(&zs, Z_SYNC_FLUSH);
        size_t produced = chunk - zs.avail_out;
        out += produced;
        size -= produced;
        if (size == 0) break;
        if (rc != Z_OK || produced == 0) return false;
    }
    return true;
}

}  // namespace

VQBitmapDeflateFunction VQSetBitmapDeflateFunction(VQBitmapDeflateFunction function) {
    return s_deflate.exchange(function ? function : &DefaultDeflate);
}

void VQBitmapInfoHeader::Encode(uint8_t* out) const {
    Put32(out, size);
    Put32(out + 4, uint32_t(width));
    Put32(out + 8, uint32_t(height));
    Put16(out + 12, planes);
    Put16(out + 14, bitCount);
    Put32(out + 16, compression);
    Put32(out + 20, sizeImage);
    Put32(out + 24, uint32_t(xPelsPerMeter));
    Put32(out + 28, uint32_t(yPelsPerMeter));
    Put32(out + 32, clrUsed);
    Put32(out + 36, clrImportant);
}

VQBitmapInfoHeader VQBitmapInfoHeader::Decode(const uint8_t* in) {
    VQBitmapInfoHeader h;
    h.size = Get32(in);
    h.width = int32_t(Get32(in + 4));
    h.height = int32_t(Get32(in + 8));
    h.planes = Get16(in + 12);
    h.bitCount = Get16(in + 14);
    h.compression = Get32(in + 16);
    h.sizeImage = Get32(in + 20);
    h.xPelsPerMeter = int32_t(Get32(in + 24));
    h.yPelsPerMeter = int32_t(Get32(in + 28));
    h.clrUsed = Get32(in + 32);
    h.clrImportant = Get32(in + 36);
    return h;
}

int32_t VQDIBStride(int32_t width, int32_t bitsPerPixel) {
    return int32_t(((int64_t(width) * bitsPerPixel + 31) >> 3) & ~int64_t(3));
}

VQMemoryDIB::~VQMemoryDIB() { Free(); }

bool VQMemoryDIB::Create(int32_t width, int32_t height, int32_t bitsPerPixel, bool withColorArray, int32_t xDpi,
                         int32_t yDpi) {
    Free();
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension ||
        !IsSupportedDepth(bitsPerPixel))
        return false;
    if (uint64_t(VQDIBStride(width, bitsPerPixel)) * uint64_t(height) > kMaxImageBytes) return false;
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    m_xResolution = xDpi;
    m_yResolution = yDpi;
    if (!CreateSection()) {
        Free();
        return false;
    }
    if (withColorArray) {
        try {
            m_colors.resize(size_t(width) * size_t(height));
        } catch (const std::bad_alloc&) {
            Free();
            return false;
        }
    }
    return true;
}

bool VQMemoryDIB::CreateSection() {
    if (m_width < 1 || m_height < 1 || !IsSupportedDepth(m_bitsPerPixel)) return false;
    m_stride = VQDIBStride(m_width, m_bitsPerPixel);
    if (!m_bitmapInfo) {
        uint32_t entries = PaletteEntries(m_bitsPerPixel);
        m_bitmapInfoSize = VQBitmapInfoHeader::kSize + 4 * entries;
        m_infoStore.reset(new (std::nothrow) uint8_t[m_bitmapInfoSize]());
        if (!m_infoStore) return false;
        m_bitmapInfo = m_infoStore.get();
        VQBitmapInfoHeader header;
        header.width = m_width;
        header.height = m_height;
        header.bitCount = uint16_t(m_bitsPerPixel);
        header.sizeImage = GetImageSize();
        header.xPelsPerMeter = int32_t(float(m_xResolution) * 39.3701f);
        header.yPelsPerMeter = int32_t(float(m_yResolution) * 39.3701f);
        header.clrUsed = entries;
        header.Encode(m_bitmapInfo);
        uint8_t* palette = m_bitmapInfo + VQBitmapInfoHeader::kSize;
        if (m_bitsPerPixel == 4) {
            for (uint32_t i = 0; i < 16; ++i) {
                palette[4 * i + 0] = (i & 4) ? 255 : 0;
                palette[4 * i + 1] = (i & 2) ? 255 : 0;
                palette[4 * i + 2] = (i & 1) ? 255 : 0;
            }
        } else if (m_bitsPerPixel == 8) {
            for (uint32_t i = 0; i < 256; ++i) {
                palette[4 * i + 0] = uint8_t(((i >> 6) & 3) * 85);
                palette[4 * i + 1] = uint8_t(((i >> 3) & 7) * 255 / 7);
                palette[4 * i + 2] = uint8_t((i & 7) * 255 / 7);
            }
        } else if (m_bitsPerPixel == 16) {
            Put32(palette, 0x7C00);
            Put32(palette + 4, 0x03E0);
            Put32(palette + 8, 0x001F);
        }
    }
    m_bitsStore.reset(new (std::nothrow) uint8_t[GetImageSize()]());
    m_bits = m_bitsStore.get();
    return m_bits != nullptr;
}

void VQMemoryDIB::Free() {
    m_bitsStore.reset();
    m_infoStore.reset();
    m_bits = nullptr;
    m_bitmapInfo = nullptr;
    m_bitmapInfoSize = 0;
    m_stride = 0;
    m_width = 0;
    m_height = 0;
    std::vector<VQRGBAColor>().swap(m_colors);
}

void VQMemoryDIB::Swap(VQMemoryDIB& other) {
    std::swap(m_bitsPerPixel, other.m_bitsPerPixel);
    std::swap(m_bits, other.m_bits);
    std::swap(m_bitmapInfo, other.m_bitmapInfo);
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_xResolution, other.m_xResolution);
    std::swap(m_yResolution, other.m_yResolution);
    std::swap(m_bitmapInfoSize, other.m_bitmapInfoSize);
    std::swap(m_stride, other.m_stride);
    std::swap(m_flags, other.m_flags);
    std::swap(m_infoStore, other.m_infoStore);
    std::swap(m_bitsStore, other.m_bitsStore);
    std::swap(m_colors, other.m_colors);
}

bool VQMemoryDIB::SetSize(int32_t width, int32_t height) {
    int32_t bits = m_bitsPerPixel;
    bool withColors = !m_colors.empty();
    return Create(width, height, bits, withColors, m_xResolution, m_yResolution);
}

VQBitmapInfoHeader VQMemoryDIB::GetHeader() const {
    return m_bitmapInfo ? VQBitmapInfoHeader::Decode(m_bitmapInfo) : VQBitmapInfoHeader{};
}

bool VQMemoryDIB::CreateFromPixels(const uint16_t* pixels, int32_t width, int32_t height, bool bottomUp,
                                   bool invertAlpha) {
    if (!pixels || !Create(width, height, 32)) return false;
    bool anyAlpha = false;
    for (int32_t i = 0; i < height; ++i) {
        const uint16_t* src = pixels + size_t(i) * size_t(width) * 4;
        uint8_t* dst = bottomUp ? GetRowBottomUp(i) : GetRow(i);
        for (int32_t x = 0; x < width; ++x, src += 4, dst += 4) {
            dst[0] = uint8_t(src[0]);
            dst[1] = uint8_t(src[1]);
            dst[2] = uint8_t(src[2]);
            uint8_t a = uint8_t(src[3]);
            dst[3] = invertAlpha ? uint8_t(255 - a) : a;
            anyAlpha |= dst[3] != 255;
        }
    }
    if (anyAlpha) SetAlphaFlag();
    return true;
}

void VQMemoryDIB::UpdateAlphaFlag() {
    ClearAlphaFlag();
    if (!IsValid() || m_bitsPerPixel != 32) return;
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* p = GetRowBottomUp(y);
        for (int32_t x = 0; x < m_width; ++x)
            if (p[4 * x + 3] != 255) {
                SetAlphaFlag();
                return;
            }
    }
}

bool VQMemoryDIB::Fill(uint32_t value) {
    if (!IsValid() || m_bitsPerPixel != 32) return false;
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* p = GetRowBottomUp(y);
        for (int32_t x = 0; x < m_width; ++x) std::memcpy(p + 4 * x, bytes, 4);
    }
    return true;
}

bool VQMemoryDIB::Clear() {
    if (!IsValid()) return false;
    std::memset(m_bits, 0, GetImageSize());
    return true;
}

uint8_t* VQMemoryDIB::GetRow(int32_t y) const {
    if (!m_bits || y < 0 || y >= m_height) return nullptr;
    return m_bits + GetImageSize() - size_t(m_stride) * size_t(y + 1);
}

uint8_t* VQMemoryDIB::GetRowBottomUp(int32_t y) const {
    if (!m_bits || y < 0 || y >= m_height) return nullptr;
    return m_bits + size_t(m_stride) * size_t(y);
}

uint8_t* VQMemoryDIB::GetPixel24(int32_t row, int32_t column) const {
    if (!IsValid() || m_bitsPerPixel != 24) return nullptr;
    int32_t r = std::clamp(row >> 16, 0, m_height - 1);
    int32_t c = std::clamp(column >> 16, 0, m_width - 1);
    return GetRowBottomUp(r) + 3 * c;
}

uint8_t* VQMemoryDIB::GetPixel32(int32_t row, int32_t column) const {
    if (!IsValid() || m_bitsPerPixel != 32) return nullptr;
    int32_t r = std::clamp(row >> 16, 0, m_height - 1);
    int32_t c = std::clamp(column >> 16, 0, m_width - 1);
    return GetRowBottomUp(r) + 4 * c;
}

bool VQMemoryDIB::InvertAlpha() {
    if (!IsValid() || m_bitsPerPixel != 32) return false;
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* p = GetRowBottomUp(y);
        for (int32_t x = 0; x < m_width; ++x) p[4 * x + 3] = uint8_t(255 - p[4 * x + 3]);
    }
    return true;
}

bool VQMemoryDIB::PremultiplyAlpha() {
    if (!IsValid() || m_bitsPerPixel != 32) return false;
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* p = GetRowBottomUp(y);
        for (int32_t x = 0; x < m_width; ++x, p += 4) {
            uint32_t a = p[3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * a >> 8);
        }
    }
    return true;
}

bool VQMemoryDIB::SetAlphaGradient(uint8_t startAlpha, uint8_t endAlpha, bool horizontal) {
    if (!IsValid() || m_bitsPerPixel != 32) return false;
    int32_t n = horizontal ? m_width : m_height;
    std::vector<uint8_t> ramp(static_cast<size_t>(n));
    double step = (double(endAlpha) - double(startAlpha)) / n;
    for (int32_t i = 0; i < n; ++i) ramp[size_t(i)] = uint8_t(int32_t(startAlpha + step * i));
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* p = GetRow(y);
        for (int32_t x = 0; x < m_width; ++x, p += 4) {
            uint32_t a = ramp[size_t(horizontal ? x : y)];
            p[3] = uint8_t(a);
            if (a < 255)
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * a >> 8);
        }
    }
    return true;
}

bool VQMemoryDIB::CopyBits(const VQMemoryDIB& source) {
    if (&source == this) return false;  // the pixels would overlap themselves
    if (!IsValid() || !source.IsValid() || source.m_bitsPerPixel != m_bitsPerPixel || source.m_width != m_width ||
        source.m_height != m_height)
        return false;
    std::memcpy(m_bits, source.m_bits, GetImageSize());
    return true;
}

bool VQMemoryDIB::CopyBitsBySize(const VQMemoryDIB& source) {
    if (&source == this) return false;  // the pixels would overlap themselves
    if (!IsValid() || !source.IsValid() || source.GetImageSize() != GetImageSize()) return false;
    std::memcpy(m_bits, source.m_bits, GetImageSize());
    return true;
}

bool VQMemoryDIB::CopyBitsFlipped(const VQMemoryDIB& source) {
    if (&source == this) return false;  // the pixels would overlap themselves
    if (!IsValid() || !source.IsValid() || source.m_bitsPerPixel != m_bitsPerPixel || source.m_width != m_width ||
        source.m_height != m_height)
        return false;
    for (int32_t y = 0; y < m_height; ++y) std::memcpy(GetRow(y), source.GetRowBottomUp(y), size_t(m_stride));
    return true;
}

bool VQMemoryDIB::CopyBitsFlippedBySize(const VQMemoryDIB& source) {
    if (&source == this) return false;  // the pixels would overlap themselves
    if (!IsValid() || !source.IsValid() || source.GetImageSize() != GetImageSize()) return false;
    // Rows of the source's own stride, so equal sizes with other strides stay in bounds.
    uint32_t size = GetImageSize();
    uint32_t stride = uint32_t(source.m_stride);
    for (uint32_t offset = 0; offset + stride <= size; offset += stride)
        std::memcpy(m_bits + size - offset - stride, source.m_bits + offset, stride);
    return true;
}

bool VQMemoryDIB::CopyRows(const VQMemoryDIB& source, bool bottomUp) {
    if (&source == this) return false;  // the pixels would overlap themselves
    if (!IsValid() || !source.IsValid() || source.m_bitsPerPixel != m_bitsPerPixel) return false;
    int32_t rows = std::min(m_height, source.m_height);
    size_t bytes = size_t(std::min(m_stride, source.m_stride));
    for (int32_t i = 0; i < rows; ++i) {
        if (bottomUp)
            std::memcpy(GetRowBottomUp(i), source.GetRowBottomUp(i), bytes);
        else
            std::memcpy(GetRow(i), source.GetRow(i), bytes);
    }
    return true;
}

bool VQMemoryDIB::CreateLike(const VQMemoryDIB& source) {
    return Create(source.m_width, source.m_height, source.m_bitsPerPixel);
}

bool VQMemoryDIB::CopyFrom(const VQMemoryDIB& source) {
    if (&source == this) return true;
    if (IsValid() && CopyBits(source)) return true;
    Free();
    if (!source.IsValid()) return true;
    if (!CreateLike(source)) return false;
    CopyBits(source);
    if (m_bitsPerPixel == 32 && source.HasAlpha())
        SetAlphaFlag();
    else
        ClearAlphaFlag();
    return true;
}

bool VQMemoryDIB::Assign(const VQMemoryDIB& source) {
    if (&source == this) return true;
    if (IsValid() && source.IsValid() && source.m_bitsPerPixel == m_bitsPerPixel && source.m_width == m_width &&
        source.m_height == m_height)
        return CopyBitsBySize(source);
    Free();
    if (!source.IsValid()) return true;
    if (!CreateLike(source)) return false;
    CopyBitsBySize(source);
    if (m_bitsPerPixel == 32 && source.HasAlpha())
        SetAlphaFlag();
    else
        ClearAlphaFlag();
    return true;
}

bool VQMemoryDIB::CopyFlippedFrom(const VQMemoryDIB& source) {
    if (&source == this) {
        // Flipping in place goes through a copy.
        VQMemoryDIB copy;
        return !IsValid() || (copy.CopyFrom(*this) && CopyBitsFlipped(copy));
    }
    if (IsValid() && CopyBitsFlipped(source)) return true;
    Free();
    if (!source.IsValid()) return true;
    if (!CreateLike(source)) return false;
    CopyBitsFlipped(source);
    if (m_bitsPerPixel == 32 && source.HasAlpha())
        SetAlphaFlag();
    else
        ClearAlphaFlag();
    return true;
}

bool VQMemoryDIB::AssignFlipped(const VQMemoryDIB& source) {
    if (&source == this) {
        // Flipping in place goes through a copy.
        VQMemoryDIB copy;
        return !IsValid() || (copy.CopyFrom(*this) && CopyBitsFlipped(copy));
    }
    if (IsValid() && source.IsValid() && source.m_bitsPerPixel == m_bitsPerPixel && source.m_width == m_width &&
        source.m_height == m_height)
        return CopyBitsFlippedBySize(source);
    Free();
    if (!source.IsValid()) return true;
    if (!CreateLike(source)) return false;
    return CopyBitsFlippedBySize(source);
}

bool VQMemoryDIB::SetPixels(const VQBitmapInfoHeader& header, const uint8_t* bits) {
    if (!IsValid() || !bits) return false;
    if (header.width != m_width || header.height != m_height) return false;
    if (header.bitCount == m_bitsPerPixel) {
        std::memcpy(m_bits, bits, GetImageSize());
        return true;
    }
    bool widen = header.bitCount == 24 && m_bitsPerPixel == 32;
    bool narrow = header.bitCount == 32 && m_bitsPerPixel == 24;
    if (!widen && !narrow) return false;
    size_t srcStride = size_t(VQDIBStride(header.width, header.bitCount));
    int srcStep = header.bitCount / 8;
    int dstStep = m_bitsPerPixel / 8;
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* s = bits + srcStride * size_t(y);
        uint8_t* d = GetRowBottomUp(y);
        for (int32_t x = 0; x < m_width; ++x, s += srcStep, d += dstStep) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (widen) d[3] = 255;
        }
    }
    return true;
}

bool VQMemoryDIB::Blit(const VQMemoryDIB& source, int32_t x, int32_t y) {
    if (&source == this) return false;  // the pixels would overlap themselves
    if (!IsValid() || !source.IsValid() || m_bitsPerPixel != 32 || source.m_bitsPerPixel != 32) return false;
    // Source columns and rows that land inside this image.
    int32_t sx0 = std::max(0, -x), sy0 = std::max(0, -y);
    int32_t sx1 = std::min(source.m_width, m_width - x), sy1 = std::min(source.m_height, m_height - y);
    if (sx0 >= sx1 || sy0 >= sy1) return true;
    for (int32_t sy = sy0; sy < sy1; ++sy)
        std::memcpy(GetRow(y + sy) + 4 * size_t(x + sx0), source.GetRow(sy) + 4 * size_t(sx0),
                    4 * size_t(sx1 - sx0));
    return true;
}

// ---- stored form ----

namespace {

// An inflate stream over the zlib part of stored bytes (at least the file header long).
struct StoredInflater {
    z_stream zs{};
    explicit StoredInflater(const std::vector<uint8_t>& bytes) {
        if (inflateInit(&zs) != Z_OK) VQThrowMemoryException();
        zs.next_in = const_cast<Bytef*>(bytes.data() + kFileHeaderSize);
        zs.avail_in = uInt(bytes.size() - kFileHeaderSize);
    }
    ~StoredInflater() { inflateEnd(&zs); }
    StoredInflater(const StoredInflater&) = delete;
    StoredInflater& operator=(const StoredInflater&) = delete;
};

bool IsStoredPicture(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= kFileHeaderSize && Get16(bytes.data()) == kBitmapFileType;
}

// Inflates the bitmap header of stored bytes (the stream is left just after it) and
// checks that every size the file header and the bitmap header imply agrees, and that
// the compressed data could hold that many bytes, so that nothing that size is allocated
// for a lie. False for damaged bytes.
bool ReadStoredHeaders(const std::vector<uint8_t>& bytes, z_stream& zs, VQBitmapInfoHeader& header,
                       uint32_t& infoSize, uint64_t& imageSize) {
    const uint32_t fileSize = Get32(bytes.data() + 2);
    const uint32_t pixelOffset = Get32(bytes.data() + 10);
    uint8_t headerBytes[VQBitmapInfoHeader::kSize];
    if (!InflateExactly(zs, headerBytes, sizeof headerBytes)) return false;
    header = VQBitmapInfoHeader::Decode(headerBytes);
    if (header.size != VQBitmapInfoHeader::kSize) return false;
    if (header.width < 1 || header.height < 1 || header.width > VQMemoryDIB::kMaxDimension ||
        header.height > VQMemoryDIB::kMaxDimension)
        return false;
    if (header.planes != 1 || !IsSupportedDepth(header.bitCount) || header.compression != 0) return false;
    if (header.clrUsed > 256 || (header.bitCount <= 8 && header.clrUsed > (1u << header.bitCount))) return false;
    infoSize = VQBitmapInfoHeader::kSize + 4 * header.clrUsed;
    imageSize = uint64_t(VQDIBStride(header.width, header.bitCount)) * uint64_t(header.height);
    if (imageSize > VQMemoryDIB::kMaxImageBytes) return false;
    if (header.sizeImage != 0 && header.sizeImage != imageSize) return false;
    if (pixelOffset != kFileHeaderSize + infoSize) return false;
    if (fileSize != kFileHeaderSize + infoSize + imageSize) return false;
    // zlib expands at most about 1032 times.
    return (uint64_t(bytes.size()) - kFileHeaderSize) * 1032 + 64 >= infoSize + imageSize;
}

}  // namespace

void VQMemoryDIB::Serialize(VQArchive& ar) {
    if (ar.IsStoring())
        StoreTo(ar);
    else
        LoadFrom(ar);
}

void VQMemoryDIB::StoreTo(VQArchive& ar) const {
    if (!m_bitmapInfo || !m_bits || GetImageSize() == 0) {
        ar.WriteU32(1);
        ar.WriteU32(0);
        return;
    }
    std::vector<uint8_t> stored;
    if (!EncodeStored(stored))
        VQThrowArchiveException(VQArchiveException::badFormat, VQString::FromAscii("bitmap could not be compressed"));
    if (stored.size() > 0xFFFFFFFFu)
        VQThrowArchiveException(VQArchiveException::badFormat, VQString::FromAscii("bitmap too large to store"));
    ar.WriteU32(1);
    ar.WriteU32(uint32_t(stored.size()));
    ar.Write(stored.data(), uint32_t(stored.size()));
}

bool VQMemoryDIB::EncodeStored(std::vector<uint8_t>& out) const {
    if (!m_bitmapInfo || !m_bits || GetImageSize() == 0) return false;
    std::vector<uint8_t> compressed;
    if (!s_deflate.load()(m_bitmapInfo, m_bitmapInfoSize, m_bits, GetImageSize(), compressed)) return false;
    const VQBitmapInfoHeader header = VQBitmapInfoHeader::Decode(m_bitmapInfo);
    // A vector of its own, exactly the size: the compressor's holds room for the whole
    // picture.
    std::vector<uint8_t> stored(kFileHeaderSize + compressed.size());
    Put16(stored.data(), kBitmapFileType);
    Put32(stored.data() + 2, kFileHeaderSize + m_bitmapInfoSize + GetImageSize());
    Put32(stored.data() + 10, kFileHeaderSize + VQBitmapInfoHeader::kSize + 4 * header.clrUsed);
    std::memcpy(stored.data() + kFileHeaderSize, compressed.data(), compressed.size());
    out = std::move(stored);
    return true;
}

void VQMemoryDIB::ReadStoredVersion(VQArchive& ar) {
    const int64_t start = ar.GetPosition();
    if (const uint32_t version = ar.ReadU32(); version != 1)
        VQThrowArchiveException(VQArchiveException::badSchema,
                                VQString::Formatted(u"stored bitmap at byte %lld: version %u",
                                                    static_cast<long long>(start), version));
}

void VQMemoryDIB::LoadFrom(VQArchive& ar) {
    ReadStoredVersion(ar);
    const uint32_t length = ar.ReadU32();
    if (length == 0) return;
    // The stored bytes are taken whole, so whatever they hold the object around the
    // picture reads on from the right place.
    std::vector<uint8_t> bytes = ar.ReadBytes(length);
    // Without the file type the bytes are no picture at all: nothing changes.
    if (!IsStoredPicture(bytes)) return;
    // A damaged picture loads empty.
    if (!DecodeStored(bytes)) Free();
}

VQMemoryDIB::StoredKind VQMemoryDIB::PeekStored(const std::vector<uint8_t>& bytes, VQBitmapInfoHeader& header) {
    if (!IsStoredPicture(bytes)) return storedNoPicture;
    StoredInflater inflater(bytes);
    uint32_t infoSize = 0;
    uint64_t imageSize = 0;
    return ReadStoredHeaders(bytes, inflater.zs, header, infoSize, imageSize) ? storedPicture : storedDamaged;
}

bool VQMemoryDIB::DecodeStored(const std::vector<uint8_t>& bytes) {
    if (!IsStoredPicture(bytes)) return false;
    StoredInflater inflater(bytes);
    z_stream& zs = inflater.zs;
    VQBitmapInfoHeader header;
    uint32_t infoSize = 0;
    uint64_t imageSize = 0;
    if (!ReadStoredHeaders(bytes, zs, header, infoSize, imageSize)) return false;

    std::unique_ptr<uint8_t[]> info(new (std::nothrow) uint8_t[infoSize]);
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[size_t(imageSize)]);
    if (!info || !bits) VQThrowMemoryException();
    header.Encode(info.get());
    if (!InflateExactly(zs, info.get() + VQBitmapInfoHeader::kSize, infoSize - VQBitmapInfoHeader::kSize) ||
        !InflateExactly(zs, bits.get(), size_t(imageSize)))
        return false;
    // Nothing may follow the pixels.
    uint8_t extra;
    zs.next_out = &extra;
    zs.avail_out = 1;
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END || zs.avail_out != 1) return false;

    uint32_t flags = m_flags;
    int32_t xRes = m_xResolution, yRes = m_yResolution;
    Free();
    m_width = header.width;
    m_height = header.height;
    m_bitsPerPixel = header.bitCount;
    m_stride = VQDIBStride(m_width, m_bitsPerPixel);
    m_bitmapInfoSize = infoSize;
    m_infoStore = std::move(info);
    m_bitmapInfo = m_infoStore.get();
    m_bitsStore = std::move(bits);
    m_bits = m_bitsStore.get();
    m_flags = flags;
    m_xResolution = xRes;
    m_yResolution = yRes;
    return true;
}
