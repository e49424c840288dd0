/*
 * Packs an actor's image into a blob of a header and zlib data, and unpacks it again. FromImage
 * compresses first and then fills in the header, whose sizes are known only afterwards; ToImage
 * runs Validate before it relies on those sizes.
 */
#include "plugin/blob/VQActorBlob.h"

#include <zlib.h>

#include <cstring>

#include "foundation/storage/VQStorageFormat.h"

namespace {

constexpr uint8_t kMarker[10] = {'V', 0, 'Q', 0, 'Z', 0, 'S', 0, 0, 0};

}  // namespace

VQActorBlob::Check VQActorBlob::Validate(const uint8_t* data, size_t size) {
    if (!data || size < kHeaderSize) return Check::kTooShort;
    // Only "VQ" is compared: older writers varied the rest of the marker.
    if (std::memcmp(data, kMarker, 4) != 0) return Check::kBadMarker;
    // The stored length must match exactly, so trailing bytes are refused as well as missing ones.
    if (VQStorageFormat::Get32(data + kLengthOffset) != size) return Check::kLengthMismatch;
    // Held in 64 bits so that adding the data offset cannot wrap around and pass the check.
    const uint64_t compressed = VQStorageFormat::Get32(data + kCompressedSizeOffset);
    if (kDataOffset + compressed > size) return Check::kCompressedOutside;
    const uint64_t image = VQStorageFormat::Get32(data + kImageSizeOffset);
    // The claimed image size is bounded before ToImage allocates a buffer from it.
    if (image > kMaxImageSize || image > compressed * kMaxInflateRatio) return Check::kImageTooLarge;
    return Check::kOk;
}

uint32_t VQActorBlob::LengthWord(const uint8_t* data) { return VQStorageFormat::Get32(data + kLengthOffset); }

std::vector<uint8_t> VQActorBlob::FromImage(const uint8_t* image, size_t size) {
    if (size > kMaxImageSize) return {};
    // compressBound gives the worst case for the buffer; compress then sets the real size, and the
    // blob is cut to it.
    uLongf compressed = compressBound(uLong(size));
    std::vector<uint8_t> blob(kHeaderSize + compressed, 0);
    if (compress(blob.data() + kDataOffset, &compressed, image, uLong(size)) != Z_OK) return {};
    blob.resize(kHeaderSize + compressed);
    std::memcpy(blob.data(), kMarker, sizeof kMarker);
    VQStorageFormat::Put32(blob.data() + kLengthOffset, uint32_t(blob.size()));
    VQStorageFormat::Put32(blob.data() + kCompressedSizeOffset, uint32_t(compressed));
    VQStorageFormat::Put32(blob.data() + kImageSizeOffset, uint32_t(size));
    return blob;
}

bool VQActorBlob::ToImage(const uint8_t* data, size_t size, std::vector<uint8_t>& image) {
    // Cleared first, so a failure leaves the caller an empty image.
    image.clear();
    if (Validate(data, size) != Check::kOk) return false;
    const uint32_t compressed = VQStorageFormat::Get32(data + kCompressedSizeOffset);
    const uint32_t expected = VQStorageFormat::Get32(data + kImageSizeOffset);
    // One byte more than the header says, so a stream that inflates to more is seen.
    std::vector<uint8_t> out(size_t(expected) + 1);
    uLongf produced = uLongf(out.size());
    int status = uncompress(out.data(), &produced, data + kDataOffset, compressed);
    // With 1000 expected, the buffer holds 1001: a stream of 1001 bytes fails the comparison, a
    // longer one fails in uncompress, and a shorter one is refused too.
    if (status != Z_OK || produced != expected) return false;
    out.resize(produced);
    image = std::move(out);
    return true;
}
