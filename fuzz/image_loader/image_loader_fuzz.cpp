// The bitmap loader under arbitrary bytes: the first byte picks the format (or the
// stored form read through the archive), the rest is the file. A decoded picture is
// also stored, read back and encoded again.
#include <cstddef>
#include <cstdint>

#include "foundation/archive/VQArchive.h"
#include "foundation/image/VQImageLibrary.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/io/VQMemoryFile.h"

namespace {

const char16_t* const kFormats[] = {u"BMP", u"DIB", u"JPEG", u"PNG", u"TGA", u"TIFF", u"GIF"};

bool Setup() {
    // Smaller limits than the program's keep each run quick.
    VQImageLimits limits;
    limits.maxWidth = 4096;
    limits.maxHeight = 4096;
    limits.maxArea = 1u << 20;
    limits.maxMemory = 64u << 20;
    limits.maxMap = 64u << 20;
    limits.maxListLength = 4;
    VQSetImageLimits(limits);
    return true;
}

void RoundTrip(VQMemoryDIB& dib) {
    VQMemoryFile stored;
    {
        VQArchive ar(&stored, VQArchive::store);
        dib.Serialize(ar);
        ar.Close();
    }
    stored.Seek(0, VQFile::begin);
    VQMemoryDIB back;
    VQArchive in(&stored, VQArchive::load);
    back.Serialize(in);
    VQMemoryFile png;
    back.SaveToMemory(&png, u"PNG", true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    if (size < 1) return 0;
    uint8_t selector = data[0] % 8;
    VQMemoryDIB dib;
    try {
        if (selector < 7) {
            int32_t severity;
            VQString reason, description;
            if (dib.LoadFromMemory(data + 1, size - 1, kFormats[selector], severity, reason, description, true))
                RoundTrip(dib);
        } else {
            VQMemoryFile file(const_cast<uint8_t*>(data + 1), uint32_t(size - 1), false);
            VQArchive ar(&file, VQArchive::load);
            dib.Serialize(ar);
            // The stored form read whatever it held: exactly its version, its length
            // and that many bytes, so the object around it reads on from there.
            const uint8_t* stored = data + 1;
            uint32_t length = uint32_t(stored[4] | stored[5] << 8 | stored[6] << 16 | uint32_t(stored[7]) << 24);
            if (ar.GetPosition() != 8 + int64_t(length)) __builtin_trap();
            if (dib.IsValid() && dib.GetImageSize() <= (1u << 20)) RoundTrip(dib);
        }
    } catch (const VQException&) {
    }
    return 0;
}
