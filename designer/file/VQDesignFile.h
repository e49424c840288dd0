#pragma once
// The theme-design file (".vqcd"): a storage container whose streams hold, in write
// order (each stream's content is archive data in document mode, little-endian):
//
//   1 "VQVersion"              u32 2; string "vqcd"
//   2 "VQThemeAsset"           object record of the theme under design
//   3 "VQPresentationAsset"    object record of the sample presentation's media
//                              library, then the theme entries (VQThemeEntries)
//   4 "VQPresentation"         object record of the sample presentation (read with the
//                              theme as the archive's context)
//   5 "VQThemeInfo"            the theme information record (version 2)
//   6 "VQPreviewSnapshot"      as the presentation document stores it
//   7 "VQPreviewPresentation"  as the presentation document stores it
//   8 "VQDesignerSplash"       the designer splash image's bytes, no length
//   9 "VQPresentationSplash"   the presentation splash image's bytes, no length
//
// An auto-save writes streams 1 to 4 into the same file under "VQASVersion",
// "VQASThemeAsset", "VQASPresentationAsset" and "VQASPresentation", leaving the others
// as they are. Readers accept version 1 (no tag) and version 2 with the tag "vqcd"
// exactly; streams 5 to 7 are never read back (the theme carries the same values).

#include "studio/document/file/VQDocumentContents.h"

class VQArchive;
class VQStorage;
struct VQCompressedImage;

namespace VQDesignStreams {
inline constexpr const char16_t* kVersion = u"VQVersion";
inline constexpr const char16_t* kThemeAsset = u"VQThemeAsset";
inline constexpr const char16_t* kPresentationAsset = u"VQPresentationAsset";
inline constexpr const char16_t* kPresentation = u"VQPresentation";
inline constexpr const char16_t* kThemeInfo = u"VQThemeInfo";
inline constexpr const char16_t* kPreviewSnapshot = u"VQPreviewSnapshot";
inline constexpr const char16_t* kPreviewPresentation = u"VQPreviewPresentation";
inline constexpr const char16_t* kDesignerSplash = u"VQDesignerSplash";
inline constexpr const char16_t* kPresentationSplash = u"VQPresentationSplash";

inline constexpr const char16_t* kAutoSaveVersion = u"VQASVersion";
inline constexpr const char16_t* kAutoSaveThemeAsset = u"VQASThemeAsset";
inline constexpr const char16_t* kAutoSavePresentationAsset = u"VQASPresentationAsset";
inline constexpr const char16_t* kAutoSavePresentation = u"VQASPresentation";

inline constexpr uint32_t kVersionNumber = 2;
inline constexpr const char16_t* kTag = u"vqcd";
}  // namespace VQDesignStreams

class VQDesignFile {
public:
    // Streams 1 to 4 (under the auto-save names with autoSave), then, without autoSave,
    // streams 5 to 9. image is the compressed published sample, or null when it could
    // not be built. Throws archive and file exceptions (cause 8 for a stream that cannot
    // be created).
    static void Write(VQArchive& archive, const VQDocumentContents& contents, bool autoSave,
                      const VQCompressedImage* image);
    // Streams 1 to 5 only: the design kept inside another program's document, which
    // needs no preview and no splash pictures.
    static void WriteEmbedded(VQArchive& archive, const VQDocumentContents& contents);

    // Reads streams 1 to 4 (the auto-save ones with autoSave) and the splash streams
    // into fresh objects in out (left empty on failure). Throws cause 8 for a missing
    // stream, a version or a tag not accepted.
    static void Read(VQArchive& archive, VQDocumentContents& out, bool autoSave);

    // Whether all four auto-save streams are in the storage.
    static bool HasAutoSaveStreams(const VQStorage& storage);
    // The four auto-save stream names, in the order they are written.
    static const char16_t* const* AutoSaveStreamNames();
    static constexpr int kAutoSaveStreamCount = 4;

private:
    // Streams 1 to 4 (under the auto-save names with autoSave), and stream 5.
    static void WriteModel(VQArchive& archive, const VQDocumentContents& contents, bool autoSave);
    static void WriteThemeInfo(VQArchive& archive, const VQDocumentContents& contents);
};
