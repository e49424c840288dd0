#pragma once
// The one-time notices: messages the user can turn off for good. Each has a bit of the
// "Warning Flags" word (set: still shown); the word starts with every bit set.
//
// The notice of the video tutorials once shared bit 0x2000 with the auto-save notice, so
// turning either off turned off both. It has a bit of its own now. A word saved before
// that (no "Warning Flags Split" beside it) with 0x2000 clear meant both notices were off,
// and is read so: the tutorials bit is cleared with it.

#include <cstdint>
#include <functional>

namespace VQOneTimeNotices {

// A question, not a notice: media dropped on the Actors or Theme Media palette; its
// remembered answer is the same bit of "Warning Answer Flags".
constexpr uint32_t kDropOnOtherPalette = 0x1;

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

// A one-time question: asked while its bit of the flags is set. Yes sets the bit of the
// answers and No clears it; a ticked "Don't show this message again." clears the bit of
// the flags, and both words must then be saved at once. Once it is no longer asked, the
// remembered answer holds (and the caller beeps instead of asking).
struct QuestionOutcome {
    uint32_t flags = 0, answers = 0;
    bool asked = false;
    bool save = false;  // the check box was ticked
    bool yes = false;   // the answer given or remembered
};
// ask shows the question with the check box and returns true for Yes, setting
// dontAskAgain when the box was ticked.
QuestionOutcome AskOnce(uint32_t flags, uint32_t answers, uint32_t bit,
                        const std::function<bool(bool& dontAskAgain)>& ask);

}  // namespace VQOneTimeNotices
