// VQMemoryDIB's conversions through the image library: decoding, encoding, resizing
// and fitting. Every operation uses its own exception record and destroys every
// image it made before returning.

#include <magick/MagickCore.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/image/VQImageLibrary.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/io/VQFile.h"
#include "foundation/text/VQStringTable.h"

namespace {

constexpr int32_t kSeverityError = 400;
// Image files larger than this are refused before they are read.
constexpr int64_t kMaxImageFileBytes = 256ll << 20;

struct ExceptionRecord {
    ExceptionInfo* info = AcquireExceptionInfo();
    ~ExceptionRecord() { DestroyExceptionInfo(info); }
};

struct ImageList {
    Image* image = nullptr;
    ~ImageList() {
        if (image) DestroyImageList(image);
    }
};

struct ImageInfoHolder {
    ImageInfo* info = AcquireImageInfo();
    ~ImageInfoHolder() { DestroyImageInfo(info); }
};

VQString FromLibraryText(const char* text) { return text ? VQString::FromUtf8(text) : VQString(); }

void PassBack(const ExceptionInfo* exception, int32_t& severity, VQString& reason, VQString& description) {
    severity = int32_t(exception->severity);
    reason = FromLibraryText(exception->reason);
    description = FromLibraryText(exception->description);
}

bool IsValidFilter(int32_t filter) { return filter >= 0 && filter < int32_t(SentinelFilter); }

}  // namespace

void* VQMemoryDIB::ToImage(bool opacityMap) const {
    if (!IsValid() || (m_bitsPerPixel != 32 && m_bitsPerPixel != 24) || !VQInitImageLibrary()) return nullptr;
    size_t channels = m_bitsPerPixel == 32 ? 4 : 3;
    size_t rowBytes = size_t(m_width) * channels;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[rowBytes * size_t(m_height)]);
    if (!buffer) return nullptr;
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* src = GetRow(y);
        uint8_t* dst = buffer.get() + rowBytes * size_t(y);
        if (channels == 4) {
            std::memcpy(dst, src, rowBytes);
        } else {
            for (int32_t x = 0; x < m_width; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        }
    }
    const char* map = channels == 3 ? "RGB" : (opacityMap ? "BGRO" : "BGRA");
    // Built step by step rather than by the library's one-call constitute, which
    // stops the process on an assertion when the size is over the resource limits.
    Image* image = AcquireImage(nullptr);
    if (!image) return nullptr;
    if (SetImageExtent(image, size_t(m_width), size_t(m_height)) == MagickFalse ||
        ImportImagePixels(image, 0, 0, size_t(m_width), size_t(m_height), map, CharPixel, buffer.get()) ==
            MagickFalse) {
        DestroyImage(image);
        return nullptr;
    }
    if (channels == 4) image->matte = MagickTrue;
    return image;
}

bool VQMemoryDIB::FromImage(void* imageHandle, bool invertBMPAlpha) {
    auto* image = static_cast<Image*>(imageHandle);
    if (!image) return false;
    ExceptionRecord exception;
    // Pixels are handed over in sRGB whatever the file held (grey, CMYK, linear).
    if (image->colorspace != sRGBColorspace && TransformImageColorspace(image, sRGBColorspace) == MagickFalse) {
        Free();
        return false;
    }
    bool alpha = image->matte != MagickFalse;
    if (image->columns < 1 || image->rows < 1 || image->columns > size_t(kMaxDimension) ||
        image->rows > size_t(kMaxDimension) || !Create(int32_t(image->columns), int32_t(image->rows), alpha ? 32 : 24)) {
        Free();
        return false;
    }
    size_t channels = alpha ? 4 : 3;
    size_t rowBytes = size_t(m_width) * channels;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[rowBytes * size_t(m_height)]);
    if (!buffer || ExportImagePixels(image, 0, 0, image->columns, image->rows, alpha ? "BGRA" : "BGR", CharPixel,
                                     buffer.get(), exception.info) == MagickFalse) {
        Free();
        return false;
    }
    bool invert = alpha && invertBMPAlpha && LocaleCompare(image->magick, "BMP") == 0;
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* dst = GetRow(y);
        std::memcpy(dst, buffer.get() + rowBytes * size_t(y), rowBytes);
        if (invert)
            for (int32_t x = 0; x < m_width; ++x) dst[4 * x + 3] = uint8_t(255 - dst[4 * x + 3]);
    }
    return true;
}

bool VQMemoryDIB::LoadFromMemory(const void* data, size_t length, const VQString& format, int32_t& severity,
                                 VQString& reason, VQString& description, bool invertBMPAlpha) {
    severity = 0;
    reason.Empty();
    description.Empty();
    VQString name = VQImageFormat(format);
    if (name.IsEmpty()) {
        severity = int32_t(MissingDelegateError);
        reason = VQString(u"image format not supported");
        description = format;
        return false;
    }
    if (!VQInitImageLibrary()) {
        severity = int32_t(PolicyError);
        reason = VQString(u"image library policy could not be installed");
        return false;
    }
    if (!data || length == 0) {
        severity = int32_t(CorruptImageError);
        reason = VQString(u"no image data");
        return false;
    }
    ExceptionRecord exception;
    ImageInfoHolder info;
    // The coder is the one named, never one guessed from the bytes.
    CopyMagickString(info.info->magick, name.ToUtf8().c_str(), MaxTextExtent);
    info.info->affirm = MagickTrue;
    // The first frame of an animation or a multi-page file only.
    info.info->scene = 0;
    info.info->number_scenes = 1;
    SetImageOption(info.info, "tiff:ignore-layers", "true");
    ImageList images;
    images.image = BlobToImage(info.info, data, length, exception.info);
    PassBack(exception.info, severity, reason, description);
    if (severity >= kSeverityError) return false;
    if (!images.image) {
        severity = int32_t(CorruptImageError);
        reason = VQString(u"no image decoded");
        return false;
    }
    bool ok = FromImage(images.image, invertBMPAlpha);
    if (ok) {
        UpdateAlphaFlag();
    } else {
        Free();
        // A decoder that gave an image without usable pixels and without an error.
        if (severity < kSeverityError) {
            severity = int32_t(CorruptImageError);
            reason = VQString(u"image has no usable pixels");
        }
    }
    return ok;
}

bool VQMemoryDIB::LoadFromFile(const VQString& path, int32_t& severity, VQString& reason, VQString& description,
                               bool invertBMPAlpha) {
    severity = 0;
    reason.Empty();
    description.Empty();
    VQString format = VQImageFormatFromPath(path);
    if (format.IsEmpty()) {
        severity = int32_t(MissingDelegateError);
        reason = VQString(u"image format not supported");
        description = path;
        return false;
    }
    std::vector<uint8_t> bytes;
    VQFile file;
    VQFileException error;
    if (!file.Open(path, VQFile::modeRead | VQFile::shareDenyWrite, &error)) {
        severity = int32_t(FileOpenError);
        reason = VQString(u"unable to open image file");
        description = path;
        return false;
    }
    int64_t size = file.GetLength();
    if (size <= 0 || size > kMaxImageFileBytes) {
        severity = int32_t(size <= 0 ? CorruptImageError : ResourceLimitError);
        reason = VQString(size <= 0 ? u"no image data" : u"image file too large");
        description = path;
        return false;
    }
    bytes.resize(size_t(size));
    if (file.Read(bytes.data(), uint32_t(size)) != uint32_t(size)) {
        severity = int32_t(CorruptImageError);
        reason = VQString(u"image file could not be read");
        description = path;
        return false;
    }
    return LoadFromMemory(bytes.data(), bytes.size(), format, severity, reason, description, invertBMPAlpha);
}

bool VQMemoryDIB::LoadFromResource(uint32_t id, const char16_t* type, bool invertBMPAlpha) {
    const VQResourceData* resource = VQFindResource(id, type);
    if (!resource) return false;
    int32_t severity;
    VQString reason, description;
    return LoadFromMemory(resource->data, resource->size, VQString(type), severity, reason, description,
                          invertBMPAlpha);
}

bool VQMemoryDIB::SaveToMemory(VQFile* sink, const VQString& format, bool flip) {
    VQString name = VQImageFormat(format);
    if (!sink || name.IsEmpty() || !IsValid()) return false;
    const VQMemoryDIB* source = this;
    VQMemoryDIB flipped;
    if (flip) {
        if (!flipped.CopyFlippedFrom(*this)) return false;
        source = &flipped;
    }
    ImageList image;
    image.image = static_cast<Image*>(source->ToImage(name == u"BMP"));
    if (!image.image) return false;
    std::string magick = name.ToUtf8();
    CopyMagickString(image.image->magick, magick.c_str(), MaxTextExtent);
    image.image->quality = 100;
    ImageInfoHolder info;
    CopyMagickString(info.info->magick, magick.c_str(), MaxTextExtent);
    info.info->quality = 100;
    info.info->affirm = MagickTrue;
    ExceptionRecord exception;
    size_t length = 0;
    void* blob = ImageToBlob(info.info, image.image, &length, exception.info);
    bool ok = blob && length > 0 && length <= 0xFFFFFFFFu && exception.info->severity < kSeverityError;
    if (ok) sink->Write(blob, uint32_t(length));
    if (blob) RelinquishMagickMemory(blob);
    return ok;
}

VQMemoryDIB* VQMemoryDIB::CreateResized(int32_t width, int32_t height, bool opacityMap, int32_t filter) const {
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension || !IsValidFilter(filter))
        return nullptr;
    ImageList image;
    image.image = static_cast<Image*>(ToImage(opacityMap));
    if (!image.image) return nullptr;
    ExceptionRecord exception;
    ImageList resized;
    resized.image = ResizeImage(image.image, size_t(width), size_t(height), FilterTypes(filter), 1.0, exception.info);
    if (!resized.image) return nullptr;
    auto result = std::make_unique<VQMemoryDIB>();
    if (!result->FromImage(resized.image, true)) return nullptr;
    return result.release();
}

bool VQMemoryDIB::Resize(int32_t width, int32_t height, bool opacityMap, int32_t filter) {
    if (width == m_width && height == m_height) return true;
    std::unique_ptr<VQMemoryDIB> resized(CreateResized(width, height, opacityMap, filter));
    if (!resized) return false;
    uint32_t flags = m_flags;
    bool ok = CopyFrom(*resized);
    m_flags = flags;
    return ok;
}

VQMemoryDIB* VQMemoryDIB::CreateScaled(double factor, bool opacityMap) const {
    if (factor == 0) factor = 1;
    double width = double(m_width) * factor, height = double(m_height) * factor;
    if (!(width >= 1 && height >= 1 && width <= kMaxDimension && height <= kMaxDimension)) return nullptr;
    VQMemoryDIB* result = CreateResized(int32_t(width), int32_t(height), opacityMap, int32_t(TriangleFilter));
    if (result && HasAlpha()) result->SetAlphaFlag();
    return result;
}

VQMemoryDIB* VQMemoryDIB::CreateFitted(int32_t& width, int32_t& height, bool keepAspect, bool opacityMap,
                                       bool letterbox, uint32_t fillValue, int32_t filter) const {
    if (!IsValid()) return nullptr;
    int32_t targetWidth = width, targetHeight = height;
    if (!keepAspect) {
        if (width == 0) width = 1;
        if (height == 0) height = 1;
        targetWidth = width;
        targetHeight = height;
    } else {
        if (width < 1 && height < 1) return nullptr;
        long double r = (long double)m_width / m_height;
        auto round = [](long double v) -> int32_t {
            v = std::floor(v + 0.5L);
            return v > kMaxDimension ? kMaxDimension + 1 : int32_t(v);
        };
        if (width <= 0) {
            targetWidth = width = round(r * height);
        } else if (height <= 0) {
            targetHeight = height = round(width / r);
        } else {
            long double requested = (long double)width / height;
            if (std::fabs(requested - r) <= 0.01L) {
            } else if (r < requested) {
                targetWidth = round(r * height);
            } else {
                targetHeight = round(width / r);
            }
        }
    }
    std::unique_ptr<VQMemoryDIB> resized(CreateResized(targetWidth, targetHeight, opacityMap, filter));
    if (!resized) return nullptr;
    if (!keepAspect || !letterbox) {
        if (HasAlpha()) resized->SetAlphaFlag();
        return resized.release();
    }
    auto boxed = std::make_unique<VQMemoryDIB>();
    if (!boxed->Create(width, height, resized->GetBitsPerPixel())) return nullptr;
    boxed->Fill(fillValue);
    if (targetHeight == height)
        boxed->Blit(*resized, (width - targetWidth) / 2, 0);
    else
        boxed->Blit(*resized, 0, (height - targetHeight) / 2);
    // The fill's alpha is its highest byte (pixels are B, G, R, A).
    if (HasAlpha() || (fillValue >> 24) != 0xFF) boxed->SetAlphaFlag();
    return boxed.release();
}

bool VQMemoryDIB::FitFrom(const VQMemoryDIB& source, int32_t width, int32_t height, bool keepAspect, bool opacityMap,
                          bool letterbox, uint32_t fillValue, int32_t filter) {
    if (!source.IsValid()) return false;
    if (width == 0) width = 1;
    if (height == 0) height = 1;
    int32_t targetWidth = width, targetHeight = height;
    if (keepAspect) {
        double r = double(source.m_width) / source.m_height;
        if (double(width) / height > r)
            targetWidth = int32_t(std::min(r * height, double(kMaxDimension + 1)));
        else
            targetHeight = int32_t(std::min(width / r, double(kMaxDimension + 1)));
    }
    std::unique_ptr<VQMemoryDIB> resized(source.CreateResized(targetWidth, targetHeight, opacityMap, filter));
    if (!resized) return false;
    if (keepAspect && letterbox) {
        bool hadAlpha = HasAlpha();
        if (!Create(width, height, resized->GetBitsPerPixel())) return false;
        Fill(fillValue);
        if (targetHeight == height)
            Blit(*resized, (width - targetWidth) / 2, 0);
        else
            Blit(*resized, 0, (height - targetHeight) / 2);
        if (hadAlpha || (fillValue >> 24) != 0xFF) SetAlphaFlag();
        return true;
    }
    if (!CopyFrom(*resized)) return false;
    if (source.HasAlpha()) SetAlphaFlag();
    return true;
}
