#pragma once
// VQCAssetSound: a sound of the library. Its sequence-actions folder holds the five
// actions an author can place for it (add, remove, volume, pan, transform); it is shown
// on a stage as the theme's sound actor with its name written in.

#include "assets/core/VQCAsset.h"

class VQPlayerDisplayObject;

class VQCAssetSound : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetSound)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kSound;
    static constexpr uint32_t kVersion = 1;

    VQCAssetSound();

    VQCAsset* GetSequenceActionsFolder() const { return m_actionsFolder; }
    // A new sequence action of that name and duration in the folder, unless the folder
    // already holds one of that name.
    void AddSoundAction(const VQString& actionName, int32_t duration);
    // The theme's "VQSoundActor" placed, fitted, with the sound's name written in.
    static VQPlayerDisplayObject* CreateSoundActorInstance(VQCAssetSound* sound, VQPresentationRenderer* renderer);

    void Serialize(VQArchive& archive) override;
    void SetName(const char16_t* name) override;
    bool CreateWrapperSymbol(VQString& symbolName, int32_t first, int32_t second, VQObject* owner) override;
    VQPlayerMovieClip* CreateStageInstance(VQPresentationRenderer* renderer, const VQPoint* position,
                                           VQPlayerMovieClip* parentClip) override;
    void UpdateFromDefinition() override;
    void AddActionData(VQActionDataList* list, const VQString& actionName) override;
    void UpdateDescription() override;
    void GeneratePreview() override;

private:
    VQCAsset* m_actionsFolder = nullptr;
};

// Sample rate in hertz of bits 2-3 of a sound format.
int32_t VQSoundFormatRate(uint8_t format);
