#pragma once
// A picture of the program's resources held for drawing by the windows that paint their
// own pixels (picture buttons, toolbar buttons): premultiplied 0xAARRGGBB, rows top
// down, blended onto 0xRRGGBB pixels with an opacity.

#include <cstddef>
#include <cstdint>
#include <vector>

// The bar's face and its 3D edges, and the frame the hot and checked states draw
// (0xRRGGBB).
namespace VQAppBarColours {
constexpr uint32_t kBarFace = 0xF0F0F0, kBarShadow = 0xA0A0A0, kBarHighlight = 0xFFFFFF;
constexpr uint32_t kHotFill = 0xFFE8A6, kHotBorder = 0xC2A35C, kCheckedFill = 0xFFD27A, kCheckedBorder = 0xC28A30;
constexpr uint32_t kGreyText = 0x808080;
}  // namespace VQAppBarColours

class VQAppPicture {
public:
    // The picture resource of this id and type (straight alpha, premultiplied here);
    // false when it is missing or cannot be decoded (the picture is then empty).
    bool Load(uint32_t id, const char16_t* type);
    bool IsEmpty() const { return m_pixels.empty(); }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

    // Blends the picture with opacity 0..255 onto target (targetWidth x targetHeight
    // pixels 0xRRGGBB) with its top left corner at left, top; what falls outside is cut.
    void BlendOnto(std::vector<uint32_t>& target, int32_t targetWidth, int32_t targetHeight, int32_t left,
                   int32_t top, int32_t opacity) const;

private:
    std::vector<uint32_t> m_pixels;
    int32_t m_width = 0, m_height = 0;
};

// Copies a rectangle of 0xRRGGBB pixels (width x height) into 24-bit RGB rows; pixels
// outside take fill.
void VQAppCopyPixels(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                     int32_t copyWidth, int32_t copyHeight, uint8_t* rgb, size_t stride, uint32_t fill);
