#pragma once
// The presentation document (".vqcs"): a storage container whose streams hold, in write
// order (each stream's content is archive data in document mode, little-endian):
//
//   1 "VQVersion"              u32 2; string "vqcs"
//   2 "VQPresentation"         object record of the presentation
//   3 "VQPresentationAsset"    object record of the presentation's media library, then
//                              the theme entries (VQThemeEntries)
//   4 "VQPresentationTheme"    the theme reference (the theme information record,
//                              version 2), the used actors (a dictionary record of the
//                              root sprite and a copy of every theme definition the
//                              presentation uses, with the sound actor and the point
//                              picker), u32 default background colour, u32 frame rate
//   5 "VQPreviewSnapshot"      the preview of the root act (first scene) as a stored
//                              bitmap, u32 the presentation's background colour
//   6 "VQPreviewPresentation"  u32 1, u32 raw size R, u32 stored size S, S bytes of the
//                              published image (zlib, or raw when S = R); u32 1, 0, 0
//                              when no image can be built
//
// An auto-save writes streams 1 to 3 under the names "VQASVersion", "VQASPresentation"
// and "VQASPresentationAsset". Readers accept version 1 (no tag) and 2 (tag "vqcs"),
// and files that name their theme in "VQThemeAsset" in place of "VQPresentationTheme".
//
// These are the stream-level steps; the document (VQAppThemeDoc) binds the theme
// between reading the reference and reading the model.

#include <cstdint>

#include "foundation/uniqueid/VQUniqueID.h"
#include "studio/document/file/VQDocumentContents.h"

class VQArchive;
struct VQCompressedImage;

// What a document names of its theme; numbers a file does not carry are 0.
struct VQThemeReference {
    VQUniqueID themeId;
    uint32_t major = 0, minor = 0, build = 0;
    bool hasThemeStream = false;  // "VQPresentationTheme" was there (not the older form)
};

class VQDocumentFile {
public:
    // Sound actor and point picker: theme actors every saved document carries.
    static constexpr const char16_t* kSoundActorName = u"VQSoundActor";
    static constexpr const char16_t* kPointPickerName = u"VQPresentationPointPicker";
    // Flags of the used-actors dictionary and of its root sprite.
    static constexpr uint32_t kUsedActorsRootFlags = 2;

    // Streams 1 to 3 (under the auto-save names with autoSave), then, without autoSave,
    // streams 4 to 6. image is the compressed published image, or null when it could
    // not be built. Throws archive and file exceptions.
    static void Write(VQArchive& archive, const VQDocumentContents& contents, bool autoSave,
                      const VQCompressedImage* image);

    // The version stream; throws cause 8 for a version or tag not accepted and cause 3
    // (end of data) when the stream is missing.
    static void ReadVersion(VQArchive& archive, bool autoSave);
    // The theme reference of "VQPresentationTheme", else of "VQThemeAsset" (cause 8
    // when neither is there).
    static VQThemeReference ReadThemeReference(VQArchive& archive);
    // The theme of a document whose theme is not installed, built from what the
    // document carries ("VQPresentationTheme": the whole information record, the used
    // actors, colour and rate). False when the document has no such stream (the theme
    // then only carries the referenced id).
    static bool ReadSubstituteTheme(VQArchive& archive, VQCAssetTheme& theme);
    // Streams 3 and 2 into contents, whose theme is bound: the library (attached to the
    // theme) with the theme entries, then the presentation, read with the theme as the
    // archive's context.
    static void ReadModel(VQArchive& archive, VQDocumentContents& contents, bool autoSave);

    // The body of "VQPreviewSnapshot": the root act's preview (its first scene's when it
    // has scenes) as a stored bitmap, then the presentation's background colour.
    static void WritePreviewSnapshot(VQArchive& archive, const VQCPresentation& presentation);
    // The body of "VQPreviewPresentation": u32 1, raw size, stored size, the stored bytes
    // (u32 1, 0, 0 when image is null).
    static void WritePublishedImage(VQArchive& archive, const VQCompressedImage* image);

    // Stream 4 after the reference record: the used actors, colour and rate.
    static void WriteUsedActors(VQArchive& archive, const VQDocumentContents& contents);
};
