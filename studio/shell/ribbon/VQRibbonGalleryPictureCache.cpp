/*
 * Turns a bitmap definition into a picture of the gallery's size and keeps the result under the
 * definition's key. A hit returns the shared picture at once; a miss decodes, checks and scales
 * it. Ownership is shared, so a picture already handed out outlives Clear.
 */
#include "studio/shell/ribbon/VQRibbonGalleryPictureCache.h"

#include <cstring>

#include "foundation/image/VQMemoryDIB.h"
#include "studio/shell/ribbon/VQRibbonScriptSource.h"

namespace {

// Scales the 0xAARRGGBB pixels to the gallery's size through the image library's
// triangle filter; the alpha is kept as stored.
std::shared_ptr<const std::vector<uint32_t>> ScalePicture(int32_t width, int32_t height,
                                                          const std::vector<uint32_t>& pixels) {
    // Each 8-bit channel gets its own 16-bit lane, lowest byte first and without stretching the
    // value: 0x80FF0000 becomes 0, 0, 255, 128.
    std::vector<uint16_t> lanes(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t pixel = pixels[i];
        lanes[i * 4 + 0] = pixel & 0xFF;
        lanes[i * 4 + 1] = (pixel >> 8) & 0xFF;
        lanes[i * 4 + 2] = (pixel >> 16) & 0xFF;
        lanes[i * 4 + 3] = (pixel >> 24) & 0xFF;
    }
    VQMemoryDIB picture;
    if (!picture.CreateFromPixels(lanes.data(), width, height, false, false)) return nullptr;
    constexpr int32_t size = VQRibbonGalleryPictureCache::kPictureSize;
    // A source that is already 32 x 32 skips the filter.
    if ((width != size || height != size) && !picture.Resize(size, size, false, 3)) return nullptr;
    // The copy below takes four bytes per pixel, so any other depth would be misread.
    if (picture.GetWidth() != size || picture.GetBitsPerPixel() != 32) return nullptr;
    auto scaled = std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(size) * size);
    for (int32_t row = 0; row < size; ++row) {
        std::memcpy(scaled->data() + static_cast<size_t>(row) * size, picture.GetRow(row),
                    static_cast<size_t>(size) * 4);
    }
    return scaled;
}

}  // namespace

std::shared_ptr<const std::vector<uint32_t>> VQRibbonGalleryPictureCache::GetPicture(
    VQRibbonBitmapDefinition& definition) {
    const uint64_t key = definition.GetKey();
    auto kept = m_pictures.find(key);
    if (kept != m_pictures.end()) return kept->second;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::shared_ptr<const std::vector<uint32_t>> picture;
    // The count must match the sides, because the scaler is given only the lanes' address and the
    // two sides.
    if (definition.Decode(width, height, pixels) && width > 0 && height > 0 && width <= kMaxSourceSide &&
        height <= kMaxSourceSide && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height)) {
        picture = ScalePicture(width, height, pixels);
    }
    // A definition without a usable bitmap is remembered too, so it is not decoded again.
    m_pictures.emplace(key, picture);
    return picture;
}
