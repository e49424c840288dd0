/*
 * Names the numeric ids under which the media texts are looked up, so that code passes a constant
 * to VQAssetString instead of a bare number. Each constant has one row with the same number in the
 * table of VQAssetMediaStrings, and the two must change together.
 */
#pragma once
// Text ids of media assets, imports and source updates (texts in VQAssetMediaStrings).

#include <cstdint>

namespace VQAssetMediaText {
constexpr uint32_t kSound = 604;
constexpr uint32_t kVideo = 605;
constexpr uint32_t kMovieClip = 607;
constexpr uint32_t kFont = 608;
constexpr uint32_t kSequenceAction = 610;
constexpr uint32_t kSequenceActions = 621;
constexpr uint32_t kAnalyzingAsset = 900;
constexpr uint32_t kMergingNewAssets = 901;
constexpr uint32_t kRemovingObsoleteAsset = 903;
constexpr uint32_t kRemovingChangedAsset = 904;
constexpr uint32_t kUpdatingAsset = 905;
constexpr uint32_t kImportAssets = 12100;
constexpr uint32_t kUpdateAssets = 12101;
constexpr uint32_t kRemoveSource = 12103;
constexpr uint32_t kFileAlreadyAdded = 20002;
constexpr uint32_t kSharedResourcesRecovered = 20010;
constexpr uint32_t kDuplicateNames = 20011;
constexpr uint32_t kSourceHasDependents = 20012;
constexpr uint32_t kVideoUnreadable = 20030;
constexpr uint32_t kAudioUnreadable = 20031;
constexpr uint32_t kFileNotSupported = 20032;
constexpr uint32_t kMovieScriptTooLong = 20033;
constexpr uint32_t kMovieUnreadable = 20034;
constexpr uint32_t kSourceFileMissing = 20035;
constexpr uint32_t kSourceFileUnreadable = 20036;
// The details texts are format strings: this one takes width, height and bits per pixel, in that
// order, all as integers.
constexpr uint32_t kImageDetails = 27626;
constexpr uint32_t kSoundDetails = 27627;
constexpr uint32_t kVideoDetails = 27628;
constexpr uint32_t kMovieDetails = 27629;
}  // namespace VQAssetMediaText
