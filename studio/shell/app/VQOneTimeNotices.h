#pragma once
// The one-time notices: messages the user can turn off for good. Each has a bit of the
// "Warning Flags" word (set: still shown); the word starts with every bit set.
//
// The notice of the video tutorials once shared bit 0x2000 with the auto-save notice, so
// turning either off turned off both. It has a bit of its own now. A word saved before
// that (no "Warning Flags Split" beside it) with 0x2000 clear meant both notices were off,
// and is read so: the tutorials bit is cleared with it.

#include <cstdint>

namespace VQOneTimeNotices {

constexpr uint32_t kRemoveActorOnAddScene = 0x2;
constexpr uint32_t kRemoveSoundOnAddScene = 0x4;
constexpr uint32_t kAutoPlayBranch = 0x10;
constexpr uint32_t kTransformOnAddScene = 0x20;
constexpr uint32_t kSecondTransform = 0x40;
constexpr uint32_t kLockedActor = 0x200;
constexpr uint32_t kMaximumPointSize = 0x400;
constexpr uint32_t kNestedDelete = 0x1000;
constexpr uint32_t kAutoSave = 0x2000;
constexpr uint32_t kReadOnlyDocument = 0x4000;
constexpr uint32_t kTermsOfUse = 0x8000;
constexpr uint32_t kSharingOverwrite = 0x10000;
constexpr uint32_t kImageReduced = 0x20000;
constexpr uint32_t kVideoTutorials = 0x40000;

constexpr uint32_t kAllShown = 0xFFFFFFFFu;

// The settings value saved beside the word once the tutorials notice has its own bit.
constexpr const char16_t* kSplitMarkerName = u"Warning Flags Split";

inline bool IsShown(uint32_t flags, uint32_t bit) { return (flags & bit) != 0; }
inline uint32_t Suppress(uint32_t flags, uint32_t bit) { return flags & ~bit; }

// The word as read, in the meaning of this version (see above).
uint32_t AdoptStoredFlags(uint32_t stored, bool savedWithSplit);

}  // namespace VQOneTimeNotices
