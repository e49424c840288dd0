#pragma once
// VQCAssetImage: a picture of the library (a bitmap, or a sprite showing one bitmap).
// It describes its size, draws its preview, shows itself on a stage through the
// theme's image actor and builds the wrapper sprites that show it in design elements.

#include <initializer_list>

#include "assets/core/VQCAsset.h"

class VQCAssetImage : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetImage)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kImage;
    static constexpr uint32_t kVersion = 1;

    VQCAssetImage();

    // "__<linkage>__" of the definition; out is left alone without a definition.
    void GetLinkageName(VQString& out) const;
    // Builds (or refreshes) the sprite of that name showing the image, fitted into the
    // target rectangle (twips); with reduce, the bitmap may first make a smaller copy.
    // True when the image has a definition and the theme a dictionary.
    bool BuildWrapperSprite(const VQString& wrapperName, const VQRect& target, bool reduce);

    void Serialize(VQArchive& archive) override;
    bool CreateWrapperSymbol(VQString& symbolName, int32_t first, int32_t second, VQObject* owner) override;
    VQPlayerMovieClip* CreateStageInstance(VQPresentationRenderer* renderer, const VQPoint* position,
                                           VQPlayerMovieClip* parentClip) override;
    void RemoveGeneratedSymbols(VQRenderDictionary* dictionary) override;
    void UpdateDescription() override;
    void GeneratePreview() override;
};

// The preview of a picture or a video: the definition placed, fitted, in the thumbnail
// renderer and drawn once.
void VQGenerateStillPreview(VQCAsset& asset);
// A theme actor (by symbol name) shows the medium: its definition is instantiated with
// a script object whose "mLibraryMediaName" is mediaName. Null when anything is missing.
struct VQMediaActorMember {
    const char16_t* name;
    double value;
};
VQPlayerMovieClip* VQCreateMediaActor(VQCAsset& asset, const char16_t* actorName, VQPresentationRenderer* renderer,
                                      const VQPoint* position, const VQString& mediaName,
                                      std::initializer_list<VQMediaActorMember> extraMembers = {});
