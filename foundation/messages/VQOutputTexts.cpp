#include "foundation/messages/VQOutputTexts.h"

namespace {

constexpr const char16_t* kUndefined = u"** Undefined Tag **";

// Kept in rows of a few codes, each row's first and last code at its end.
// clang-format off
constexpr const char16_t* kTagNames[VQOutputText::kTagNameCount] = {
    u"tagEnd", u"tagShowFrame", u"tagShapeDef", u"tagFreeCharacter", u"tagPlaceObject",            // 0-4
    u"tagRemoveObject1", u"tagBitmapDef", u"tagDefineButton", u"tagJPEGTableDef",                  // 5-8
    u"tagSetBackgroundColor", u"tagFontDef", u"tagTextDef", u"tagDoAction", u"tagFontInfoDef",     // 9-13
    u"tagSoundDef", u"tagStartSound", kUndefined, u"tagButtonSoundDef", u"tagSoundStreamHead",     // 14-18
    u"tagSoundStreamBlock", u"tagDefineBitsLossless", u"tagDefineBitsJPEG2", u"tagDefineShape2",   // 19-22
    u"tagDefineButtonTransform", u"tagProtect", kUndefined, u"tagPlaceObject2", kUndefined,        // 23-27
    u"tagRemoveObject", kUndefined, kUndefined, u"tagFreeAll", u"tagDefineShape3",                 // 28-32
    u"tagDefineText2", u"tagButtonDef", u"tagDefineBitsJPEG3", u"tagDefineBitsLossless2",          // 33-36
    u"tagTextFieldDef", u"tagDefineMouseTarget", u"tagSpriteDef", u"tagNameCharacter",             // 37-40
    kUndefined, kUndefined, u"tagFrameLabel", kUndefined, u"tagSoundStreamHead2", u"tagMorphDef",  // 41-46
    kUndefined, u"tagDefineFont2", kUndefined, kUndefined, kUndefined, kUndefined, kUndefined,      // 47-53
    kUndefined, kUndefined, u"tagExportAssets", u"tagImportAssets", u"tagEnableDebugger",          // 54-58
    u"tagDoInitAction", u"tagVideoStreamDef", u"tagVideoFrame", u"tagFontInfo2", kUndefined,       // 59-63
    u"tagEnableDebugger2", u"tagScriptLimits", u"tagSetTabIndex", kUndefined, kUndefined,          // 64-68
    u"tagFileAttributes", u"tagPlaceObject3", u"tagImportAssets2", kUndefined,                     // 69-72
    u"tagDefineFontAlignZones", u"tagCSMTextSettings", u"tagDefineFont3", u"tagSymbolClass",       // 73-76
    u"tagMetadata", u"tagDefineScalingGrid", kUndefined, kUndefined, kUndefined, u"tagDoABC",      // 77-82
    u"tagDefineShape4", u"tagMorphDef2", kUndefined, u"tagDefineSceneAndFrameLabelData",           // 83-86
    u"tagDefineBinaryData", u"tagDefineFontName", u"tagStartSound2",                               // 87-89
};
// clang-format on

}  // namespace

const char16_t* VQOutputText::TagName(uint32_t code) {
    return code < uint32_t(kTagNameCount) ? kTagNames[code] : nullptr;
}
