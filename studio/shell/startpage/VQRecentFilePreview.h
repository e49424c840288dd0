#pragma once
// The small copy of a presentation a document carries for its preview
// ("VQPreviewPresentation"): u32 (unused), u32 raw size R, u32 stored size S, S stored
// bytes (the payload, or its zlib stream when S differs from R). The payload is a viewer
// file's: the character dictionary, background colour, frame rate and the presentation's
// playback form.
//
// The sizes are checked before anything is allocated: S must lie within the stream, and
// R under kMaxRawSize and within zlib's best ratio of S; the payload must inflate to
// exactly R bytes.

#include <cstdint>
#include <string>

#include "players/viewer/VQViewerFile.h"

class VQRecentFilePreview {
public:
    // Previews are a few scenes of small pictures; far more than any holds.
    static constexpr uint64_t kMaxRawSize = uint64_t(64) << 20;
    static constexpr const char16_t* kStreamName = u"VQPreviewPresentation";

    enum class Status { ok, none, unreadable, badSizes, badImage, badContent };

    // Reads the preview of the document at path into out (left as it was on failure).
    static Status Read(const std::string& path, VQViewerFile& out);
};
