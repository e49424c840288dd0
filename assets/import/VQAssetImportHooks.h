#pragma once
// How an import tells the kind of a file and makes its source: the converters' probes
// and the source classes, in a table keyed by kind, filled with the library's own
// sources and the video and audio converters' probes; tests put stand-ins in their
// place (VQSetImportProbe, VQSetImportSourceFactory). A kind with no entry is not
// supported.

#include <cstdint>

#include "foundation/text/VQString.h"

class VQCAssetSource;

enum class VQImportSourceKind : int {
    kMovie = 0,  // a SWF merged into the library
    kMovieBlob,  // a SWF kept whole
    kVideo,
    kSound,
    kImage,
    kCount,
};

enum class VQImportProbeKind : int { kVideo = 0, kAudio, kCount };

// A converter's probe of a file: above 0 the flags bit 0 (container opened), bit 1
// (audio stream), bit 2 (video stream); 0 or below: not recognised.
using VQImportProbe = int32_t (*)(const VQString& path);
using VQImportSourceFactory = VQCAssetSource* (*)();

namespace VQImportProbeFlag {
constexpr int32_t kOpened = 0x1;
constexpr int32_t kAudio = 0x2;
constexpr int32_t kVideo = 0x4;
}  // namespace VQImportProbeFlag

// Both return the previous entry (null: none).
VQImportProbe VQSetImportProbe(VQImportProbeKind kind, VQImportProbe probe);
VQImportSourceFactory VQSetImportSourceFactory(VQImportSourceKind kind, VQImportSourceFactory factory);
// A new source of the kind (not yet counted), or null when nothing makes that kind.
VQCAssetSource* VQCreateImportSource(VQImportSourceKind kind);

// The class choice of a file: the kind, or none with the id of the message that says
// why (0: no message).
struct VQImportChoice {
    bool found = false;
    VQImportSourceKind kind = VQImportSourceKind::kMovie;
    uint32_t messageId = 0;
};
// ".swf" (any case) is a movie, merged or kept whole when it goes to a folder; else the
// video converter, then the audio converter, then the image reader decide.
VQImportChoice VQChooseImportSource(const VQString& path, bool toFolder);
