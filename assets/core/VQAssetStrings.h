#pragma once
// The texts of the asset model (folder names, kind texts, undo titles, notices) as a
// resource module. VQAssetString looks an id up in the program's registered modules
// first, so a program may replace a text, and falls back to the model's own table.

#include <cstdint>

#include "foundation/text/VQString.h"
#include "foundation/text/VQStringTable.h"

namespace VQAssetText {
constexpr uint32_t kAssetSource = 602;
constexpr uint32_t kImage = 603;
constexpr uint32_t kSound = 604;
constexpr uint32_t kVideo = 605;
constexpr uint32_t kTheme = 601;
constexpr uint32_t kActor = 606;
constexpr uint32_t kContentContainer = 609;
constexpr uint32_t kAssetFolder = 612;
constexpr uint32_t kSourceFiles = 613;
constexpr uint32_t kPictures = 614;
constexpr uint32_t kSounds = 615;
constexpr uint32_t kVideos = 616;
constexpr uint32_t kMovieClips = 618;
constexpr uint32_t kFonts = 619;
constexpr uint32_t kContentContainers = 620;
constexpr uint32_t kSequenceActions = 621;
constexpr uint32_t kCustomSequenceActions = 622;
constexpr uint32_t kTextContentContainer = 630;
constexpr uint32_t kMediaContentContainer = 631;
constexpr uint32_t kActors = 640;
constexpr uint32_t kMiscellaneous = 641;
constexpr uint32_t kDisplayedMedia = 642;
constexpr uint32_t kImportedMedia = 643;
constexpr uint32_t kInternalActors = 647;
constexpr uint32_t kFont = 701;
constexpr uint32_t kGeneratingPreview = 902;
constexpr uint32_t kDefaultAspect = 1600;
constexpr uint32_t kBackgroundColor = 12001;
constexpr uint32_t kFrameRate = 12003;
constexpr uint32_t kOperatingMode = 12005;
constexpr uint32_t kDesignerNotes = 12040;
constexpr uint32_t kThemeVersion = 12043;
constexpr uint32_t kDesignerCompany = 12044;
constexpr uint32_t kDesignerContact = 12045;
constexpr uint32_t kDesignerName = 12046;
constexpr uint32_t kAddFont = 12102;
constexpr uint32_t kChangeDefaultAspect = 12383;
constexpr uint32_t kWarning = 22003;
constexpr uint32_t kVideoDataMissing = 22050;
constexpr uint32_t kImageTooLarge = 22220;
constexpr uint32_t kNoDetails = 27625;
}  // namespace VQAssetText

const VQResourceModule& VQAssetStrings();
// The texts of media assets, import, source update and removal (media/VQAssetMediaStrings.cpp).
const VQResourceModule& VQAssetMediaStrings();
// The text of id: a registered module's, else the asset model's own, else empty.
VQString VQAssetString(uint32_t id);
