#pragma once
// Gallery pictures made from a theme's bitmap definitions: each definition is decoded
// and scaled to the gallery's size once, and every rebuild of a category takes the
// kept picture.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class VQRibbonBitmapDefinition;

class VQRibbonGalleryPictureCache {
public:
    static constexpr int32_t kPictureSize = 32;
    // Bitmaps larger than this on a side are refused rather than decoded into a picture.
    static constexpr int32_t kMaxSourceSide = 4096;

    // The picture of a definition as 32 x 32 0xAARRGGBB pixels (alpha as stored); null when
    // it has no bitmap or a refused one.
    std::shared_ptr<const std::vector<uint32_t>> GetPicture(VQRibbonBitmapDefinition& definition);
    // Forgets every picture (a theme was unloaded).
    void Clear() { m_pictures.clear(); }
    size_t GetSize() const { return m_pictures.size(); }

private:
    std::map<uint64_t, std::shared_ptr<const std::vector<uint32_t>>> m_pictures;
};
