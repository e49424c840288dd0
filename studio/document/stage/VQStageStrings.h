#pragma once
// The texts of the stage editor and the document's presentation commands, by string id:
// undo descriptions and one-time notices ("%s" is filled by the caller).

#include <cstdint>

#include "foundation/text/VQString.h"

namespace VQStageText {
// Undo descriptions.
constexpr uint32_t kChangeBackground = 12004;
constexpr uint32_t kOperatingMode = 12005;
constexpr uint32_t kChangeSceneName = 12028;
constexpr uint32_t kMoveActor = 12201;
constexpr uint32_t kDeleteActor = 12202;
constexpr uint32_t kRemoveActor = 12203;
constexpr uint32_t kTransformActor = 12204;
constexpr uint32_t kCutActor = 12206;
constexpr uint32_t kCreateAddContent = 12212;
constexpr uint32_t kAddScene = 12220;
constexpr uint32_t kDeleteScene = 12221;
constexpr uint32_t kGoToNextScene = 12222;
constexpr uint32_t kGoToPreviousScene = 12223;
constexpr uint32_t kChangeScene = 12224;
constexpr uint32_t kGoToBeginning = 12225;
constexpr uint32_t kGoToEnd = 12226;
constexpr uint32_t kGoToNextAct = 12227;
constexpr uint32_t kGoToPreviousAct = 12228;
constexpr uint32_t kRemoveSound = 12231;
constexpr uint32_t kAddSoundVolume = 12232;
constexpr uint32_t kAddSoundBalance = 12233;
constexpr uint32_t kModifySoundVolume = 12234;
constexpr uint32_t kModifySoundBalance = 12235;
constexpr uint32_t kModifySoundLoops = 12236;
constexpr uint32_t kAddTransformAction = 12240;
constexpr uint32_t kChangeActorTransform = 12350;
constexpr uint32_t kAddAct = 12370;
constexpr uint32_t kAddAspect = 12380;
constexpr uint32_t kEditAspect = 12381;
constexpr uint32_t kDeleteAspect = 12382;
constexpr uint32_t kChangeDefaultAspect = 12383;
constexpr uint32_t kCustomizeAspect = 12387;
constexpr uint32_t kChangeAspect = 12388;
// Names.
constexpr uint32_t kCustomAspectName = 1606;
constexpr uint32_t kNewAspectName = 1620;
// One-time notices and their "Warning Flags" bits.
constexpr uint32_t kNoticeRemoveOnAddScene = 22021;
constexpr uint32_t kNoticeRemoveSoundOnAddScene = 22022;
constexpr uint32_t kNoticeTransformOnAddScene = 22040;
constexpr uint32_t kNoticeSecondTransform = 22041;
constexpr uint32_t kNoticeNestedDelete = 22070;
constexpr uint32_t kNoticeBitRemoveOnAddScene = 0x2;
constexpr uint32_t kNoticeBitRemoveSoundOnAddScene = 0x4;
constexpr uint32_t kNoticeBitTransformOnAddScene = 0x20;
constexpr uint32_t kNoticeBitSecondTransform = 0x40;
constexpr uint32_t kNoticeBitNestedDelete = 0x1000;
// The transform commands' descriptions, which have no string id of their own.
constexpr const char16_t* kChangeTransformDuration = u"Change Transform Duration";
constexpr const char16_t* kChangeTransformOpacity = u"Change Transform Opacity";
constexpr const char16_t* kClearTransformOpacity = u"Clear Transform Opacity";
// The asset name of an actor that has none.
constexpr const char16_t* kNoAssetName = u"!!ERROR!!";
}  // namespace VQStageText

// The text of the string, or empty for an id the stage does not use.
VQString VQStageString(uint32_t id);
// The string with its "%s" (each in turn) filled by the arguments.
VQString VQStageStringWith(uint32_t id, const VQString& first, const VQString& second = VQString());
