#pragma once
// Names of the streams of the Studio's stored files, and the theme entries that two of
// them carry.
//
// A presentation document (".vqcs") holds, in write order, the version, the
// presentation, its media library with the theme entries, the theme reference with the
// used actors, the preview snapshot and the published image; an auto-save writes the
// first three under the "VQAS" names. A published theme (".vqct") holds the theme
// information, the theme, the sample's media library with the theme entries and the
// sample presentation.

#include <cstdint>

class VQArchive;
class VQRenderDictionary;

namespace VQDocumentStreams {

inline constexpr const char16_t* kVersion = u"VQVersion";
inline constexpr const char16_t* kPresentation = u"VQPresentation";
inline constexpr const char16_t* kPresentationAsset = u"VQPresentationAsset";
inline constexpr const char16_t* kTheme = u"VQPresentationTheme";
inline constexpr const char16_t* kPreviewSnapshot = u"VQPreviewSnapshot";
inline constexpr const char16_t* kPreviewPresentation = u"VQPreviewPresentation";
// Files of older releases name their theme here (its first item is the theme's id).
inline constexpr const char16_t* kLegacyThemeAsset = u"VQThemeAsset";

inline constexpr const char16_t* kAutoSaveVersion = u"VQASVersion";
inline constexpr const char16_t* kAutoSavePresentation = u"VQASPresentation";
inline constexpr const char16_t* kAutoSavePresentationAsset = u"VQASPresentationAsset";

inline constexpr const char16_t* kThemeInfo = u"THIN";
inline constexpr const char16_t* kThemeAsset = u"THAS";
inline constexpr const char16_t* kSampleLibrary = u"PRAS";
inline constexpr const char16_t* kSamplePresentation = u"PR";

// The document version written, and the tag that follows it from version 2 on.
inline constexpr uint32_t kDocumentVersion = 2;
inline constexpr const char16_t* kDocumentTag = u"vqcs";

// Archives on a storage: 4096-byte buffers; load mode 3, store mode 2.
inline constexpr int kArchiveBuffer = 4096;
inline constexpr uint32_t kLoadMode = 3;
inline constexpr uint32_t kStoreMode = 2;

// Image symbols added while a presentation is edited are given ids of this range of the
// theme's dictionary; the files carry exactly these entries.
inline constexpr int32_t kThemeEntryFirst = 0x8000;
inline constexpr int32_t kThemeEntryLast = 0xBFFF;

}  // namespace VQDocumentStreams

// The theme entries: a dictionary record (u32 1, package name, u32 1, count, pairs of
// id and object record) of the theme dictionary's definitions in the entry range.
namespace VQThemeEntries {
// Writes them; the dictionary's marks are cleared afterwards.
void Write(VQArchive& archive, VQRenderDictionary& dictionary);
// Adds the stored entries to the dictionary (its name index rebuilt).
void Read(VQArchive& archive, VQRenderDictionary& dictionary);
}  // namespace VQThemeEntries
