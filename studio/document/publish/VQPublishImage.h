#pragma once
// The published presentation image and the two outputs built directly on it.
//
// Image (the inner archive, written in document-archive mode): the publish dictionary
// (written with itself as the archive's context, carrying the publishing flag), the
// background colour (u32), the frame rate (int32, 8.8) and the presentation's playback
// form.
//
// Compressed image: raw size R, stored size S and S bytes, which are the image's zlib
// stream (compress() at the default level) when that is shorter than R, else the R raw
// bytes themselves. A reader tells the two apart by S == R alone, so a stream of R bytes
// or more is never stored: it would read back as raw.
//
// Viewer file (".vqcv"), little-endian: the archive string "vqcv" (FF FE FF 04 and four
// UTF-16LE characters), u32 version 1, u32 R, u32 S, the S stored bytes. No trailer.
//
// Projector executable: the bytes of a given Projector program with the viewer file
// appended as the resource "_"/"__" (see VQAppendedResources.h).
//
// Every file is written to a new file beside the target and renamed over it, so a
// failed publish leaves any old file whole.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/errors/VQException.h"
#include "foundation/text/VQString.h"

class VQMemoryFile;
class VQPresentation;
class VQRenderDictionary;
struct VQPublishContext;

// Why a publish failed: a sentence the user is shown, and the file error when a file
// could not be written (cause none otherwise).
struct VQPublishFailure {
    VQString reason;
    VQFileException file;
    // Fills both from a file error of the target (a Linux path).
    void SetFileError(const VQFileException& error, const std::string& target);
};

// What a publish writes: the publish dictionary, the colour and rate the player starts
// with, and the presentation whose chain is played.
struct VQPublishSource {
    VQRenderDictionary* dictionary = nullptr;
    uint32_t backgroundColor = 0;
    int32_t frameRate = 0;  // 8.8 fixed point
    VQPresentation* presentation = nullptr;
};

struct VQCompressedImage {
    uint32_t rawSize = 0;
    uint32_t storedSize = 0;
    std::vector<uint8_t> stored;
};

class VQPublisher {
public:
    static constexpr uint32_t kViewerFileVersion = 1;
    static constexpr size_t kViewerHeaderSize = 24;
    static constexpr const char* kProjectorResourceType = "_";
    static constexpr const char* kProjectorResourceName = "__";

    // The file name proposed for a document title: cut at its last '.' unless that is
    // its first character, then before the first ':', '/' or '\\', and the extension
    // (".vqcv", ".exe") appended.
    static VQString ProposedFileName(const VQString& title, const VQString& extension);
    // Writes the image into the memory file; false when the source lacks a dictionary
    // or a presentation, or writing failed.
    static bool WritePublishImage(const VQPublishSource& source, VQMemoryFile& file);
    // The image, compressed by the rule above; false when it could not be built or is
    // larger than a viewer file's 32-bit sizes allow.
    static bool CompressPublishImage(const VQPublishSource& source, VQCompressedImage& out);
    // The stored form of raw bytes by the rule above.
    static bool Compress(const uint8_t* raw, size_t size, VQCompressedImage& out);
    // The complete bytes of a viewer file of a compressed image.
    static std::vector<uint8_t> ViewerFileBytes(const VQCompressedImage& image);
    // Writes the viewer file to path (a Linux path).
    static bool WriteViewerFile(const VQPublishSource& source, const std::string& path,
                                VQFileException* error = nullptr);
    // Writes a copy of the Projector program at projectorPath with the viewer file
    // appended to targetPath. A program that already carries resources keeps them, its
    // presentation replaced. Nothing is written when the image cannot be built.
    static bool WriteProjectorExecutable(const VQPublishSource& source, const std::string& projectorPath,
                                         const std::string& targetPath, VQFileException* error = nullptr);

    // ---- from the presentation, through its publish dictionary (VQPublishDictionary.h) ----
    // The compressed image of the presentation with its publish dictionary (built for
    // the players, previews freed afterwards).
    static bool CompressPublishImage(const VQPublishContext& context, VQCompressedImage& out,
                                     VQPublishFailure* failure = nullptr);
    static bool WriteViewerFile(const VQPublishContext& context, const std::string& path,
                                VQPublishFailure* failure = nullptr);
    static bool WriteProjectorExecutable(const VQPublishContext& context, const std::string& projectorPath,
                                         const std::string& targetPath, VQPublishFailure* failure = nullptr);
};
