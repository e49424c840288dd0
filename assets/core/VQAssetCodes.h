#pragma once
// The numbers the asset model shares with the programs: type codes, flag bits, change
// codes and the id spaces of sources.

#include <cstdint>

namespace VQAssetType {
constexpr int32_t kNone = -1;
constexpr int32_t kLibrary = 0;
constexpr int32_t kSource = 1;
constexpr int32_t kDesignElement = 2;
constexpr int32_t kImage = 3;
constexpr int32_t kSound = 4;
constexpr int32_t kVideo = 5;
constexpr int32_t kMovieClip = 6;
constexpr int32_t kFont = 7;
constexpr int32_t kContentContainer = 10;
constexpr int32_t kSequenceAction = 11;
// Folders.
constexpr int32_t kFolder = 13;
constexpr int32_t kImportedMediaFolder = 14;
constexpr int32_t kSourceFilesFolder = 15;
constexpr int32_t kActorsFolder = 16;
constexpr int32_t kInternalActorsFolder = 17;
constexpr int32_t kPicturesFolder = 18;
constexpr int32_t kSoundsFolder = 19;
constexpr int32_t kVideosFolder = 20;
constexpr int32_t kMovieClipsFolder = 21;
constexpr int32_t kFontsFolder = 22;
constexpr int32_t kContentContainersFolder = 23;
constexpr int32_t kSequenceActionsFolder = 24;
// Assets entered into a library's name map: design elements to fonts.
constexpr bool IsNamedMedia(int32_t type) { return type >= kDesignElement && type <= kFont; }
}  // namespace VQAssetType

namespace VQAssetFlag {
constexpr uint32_t kLibraryOrSource = 0x1;
constexpr uint32_t kBuiltInFolder = 0x4;
constexpr uint32_t kFromDefinition = 0x8;
}  // namespace VQAssetFlag

namespace VQAssetChange {
constexpr int32_t kBelowTheme = 7100;
constexpr int32_t kSourceUpdateBegin = 7101;
constexpr int32_t kSourceUpdateEnd = 7102;
constexpr int32_t kSourceRemovalBegin = 7103;
constexpr int32_t kSourceRemovalEnd = 7104;
constexpr int32_t kUseCount = 7200;
constexpr int32_t kParentOrDescription = 7202;
constexpr int32_t kChildChanged = 7203;
constexpr int32_t kPropertyObjectReplaced = 7204;
constexpr int32_t kPropertyObjectChanged = 7205;
constexpr int32_t kDropRibbonElement = 7206;
constexpr int32_t kStoredPath = 7900;
constexpr int32_t kFileStatus = 7901;
constexpr int32_t kBlobData = 8200;
constexpr int32_t kUniqueId = 8300;
}  // namespace VQAssetChange

namespace VQAssetIds {
// Sources read from files take ids from here up; every id of kFileSourceFloor or more
// is a file source, and every id above kResourceSourceLimit a source id at all.
constexpr uint32_t kFirstSourceId = 0x10000000u;
constexpr uint32_t kFileSourceFloor = 0x8000000u;
constexpr uint32_t kResourceSourceLimit = 0x7FFFFFFu;
constexpr uint32_t kFirstAssetId = 0x20000u;
// The asset key and source id of fonts shared between sources.
constexpr int32_t kSharedFontKey = 1;
constexpr bool IsSourceId(int32_t id) { return id > int32_t(kResourceSourceLimit); }
}  // namespace VQAssetIds

// Class ids of the asset model.
namespace VQAssetClassId {
constexpr int32_t kTheme = 10000;
constexpr int32_t kAsset = 10001;
constexpr int32_t kBase = 10002;
constexpr int32_t kPresentation = 10003;
constexpr int32_t kDesignElement = 10004;
constexpr int32_t kFont = 10005;
constexpr int32_t kImage = 10006;
constexpr int32_t kContentContainer = 10007;
constexpr int32_t kMovieClip = 10008;
constexpr int32_t kCommonMedia = 10009;
constexpr int32_t kSequenceAction = 10010;
constexpr int32_t kSound = 10011;
constexpr int32_t kSource = 10012;
constexpr int32_t kSourceSWF = 10013;
constexpr int32_t kVideo = 10014;
constexpr int32_t kSourceImage = 10017;
constexpr int32_t kSourceBlob = 10019;
constexpr int32_t kSourceVideo = 10020;
constexpr int32_t kSourceSound = 10021;
}  // namespace VQAssetClassId
