/*
 * Turns the bitmap behind an asset's symbol name into a PNG file. Export looks up the definition,
 * converts its decoded pixels to straight colour, encodes them in memory and only then writes to
 * the path. HasBitmap uses the same lookup but does not decode, so Export can still fail after it
 * answers true.
 */
#include "designer/assets/VQThemeAssetImageExport.h"

#include <algorithm>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/io/VQMemoryFile.h"
#include "platform/files/VQReplacementFile.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

VQRenderBitmapDef* BitmapOf(const VQCAsset& asset) {
    VQRenderDictionary* dictionary = asset.GetThemeDictionary();
    if (!dictionary || asset.GetSymbolName().IsEmpty()) return nullptr;
    const int32_t id = dictionary->LookupName(asset.GetSymbolName());
    VQRenderDefinition* definition = id >= 0 ? dictionary->GetDefinition(id) : nullptr;
    // A symbol name can lead to another kind of definition, so the class is checked before the
    // cast.
    return definition && definition->IsKindOf(VQ_RUNTIME_CLASS(VQRenderBitmapDef))
               ? static_cast<VQRenderBitmapDef*>(definition)
               : nullptr;
}

// The decoded bitmap is premultiplied; a PNG stores straight colour.
uint16_t Straight(uint16_t colour, uint16_t alpha) {
    // A fully transparent pixel has no colour to recover, and the division below needs a nonzero
    // alpha.
    if (alpha == 0) return 0;
    // Adding half the alpha rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 =
    // 128. The cap covers a colour greater than its alpha.
    return uint16_t(std::min<uint32_t>(255, (uint32_t(colour) * 255 + alpha / 2) / alpha));
}

// Keeps the definition in use (its decoded bitmap there) for as long as it lives.
class DefinitionLock {
public:
    explicit DefinitionLock(VQRenderDefinition& definition) : m_definition(definition) { m_definition.Lock(); }
    ~DefinitionLock() { m_definition.Unlock(); }
    // A copy would unlock the definition a second time.
    DefinitionLock(const DefinitionLock&) = delete;
    DefinitionLock& operator=(const DefinitionLock&) = delete;

private:
    VQRenderDefinition& m_definition;
};

}  // namespace

namespace VQThemeAssetImageExport {

bool HasBitmap(const VQCAsset& asset) { return BitmapOf(asset) != nullptr; }

bool Export(const VQCAsset& asset, const std::string& path, std::string& error) {
    VQRenderBitmapDef* definition = BitmapOf(asset);
    if (!definition) {
        error = "The asset has no picture to export.";
        return false;
    }
    VQMemoryFile png;
    {
        // Held while the bitmap's rows are read, and released at the end of this block or on an
        // early return, before the file is written.
        DefinitionLock lock(*definition);
        const VQRenderBitmap* bitmap = definition->GetBitmap();
        if (!bitmap || bitmap->IsEmpty()) {
            error = "The asset's picture could not be decoded.";
            return false;
        }
        const int32_t width = bitmap->GetWidth(), height = bitmap->GetHeight();
        // Four 16-bit lanes a pixel, in the order blue, green, red, alpha. Widening before the
        // multiplication keeps the product out of 32-bit range.
        std::vector<uint16_t> lanes(size_t(width) * size_t(height) * 4);
        for (int32_t y = 0; y < height; ++y) {
            const VQPixel* row = bitmap->GetRow(y);
            for (int32_t x = 0; x < width; ++x) {
                uint16_t* out = &lanes[(size_t(y) * size_t(width) + size_t(x)) * 4];
                const VQPixel& pixel = row[x];
                out[0] = Straight(pixel.b, pixel.a);
                out[1] = Straight(pixel.g, pixel.a);
                out[2] = Straight(pixel.r, pixel.a);
                out[3] = std::min<uint16_t>(pixel.a, 255);
            }
        }
        VQMemoryDIB picture;
        if (!picture.CreateFromPixels(lanes.data(), width, height, false, false) ||
            !picture.SaveToMemory(&png, VQString(u"PNG"), false)) {
            error = "The picture could not be encoded as PNG.";
            return false;
        }
    }
    // Reached only with a complete PNG in memory, so a failed decode or encode leaves the file at
    // the path untouched.
    if (!VQReplaceFileContents(path, png.GetData(), size_t(png.GetLength()))) {
        error = "The file " + path + " could not be written.";
        return false;
    }
    return true;
}

}  // namespace VQThemeAssetImageExport
