#pragma once
// VQCPresentationPointAction: a point action of the authoring programs, bound to the asset
// that supplies its actor (a design element, a sound or none). The action keeps the asset
// with one reference, listens to it, to its element for the action's name and to every
// action data, and takes its duration and property variables from them. The base's
// symbol-name field holds the asset's unique name, by which loading finds the asset again
// in the theme's library.

#include <cstdint>

#include "foundation/change/VQChangeListener.h"
#include "presentation/action/VQPresentationPointAction.h"

class VQPresentationAsset;

class VQCPresentationPointAction : public VQPresentationPointAction, public VQChangeListener {
    VQ_DECLARE_CLASS(VQCPresentationPointAction)
public:
    static constexpr int32_t kClassId = 11012;
    static constexpr uint32_t kStudioVersion = 1;

    // Changes the action listens for: a duration (a sound's fade, a transform's time) of
    // the asset or of one of its data, and a data's variables; 7701 is recorded elsewhere
    // and ignored by the undo applier.
    static constexpr int kChangeAssetSoundDuration = 6104;
    static constexpr int kChangeAssetTransformDuration = 6308;
    static constexpr int kChangeDataVariables = 7205;
    static constexpr int32_t kIgnoredUndoProperty = 7701;

    VQCPresentationPointAction();
    // The action of an actor on the asset; the duration, the data bindings and the
    // property variables come from the asset's element for the action name.
    VQCPresentationPointAction(VQPresentationAsset* asset, int32_t actorId, int32_t actionId,
                               const VQString& actionName, const VQString& targetPath, uint32_t flags);
    VQCPresentationPointAction(const VQCPresentationPointAction& other);
    VQCPresentationPointAction& operator=(const VQCPresentationPointAction&) = delete;
    ~VQCPresentationPointAction() override;

    VQPresentationAsset* GetAsset() const { return m_asset; }
    // The asset's unique name, or an empty text without an asset.
    VQString GetAssetName() const;
    // The duration of the element for the action name when it is a sequence action (else
    // 0), raised to the longest positive duration of the action data.
    void UpdateDuration();
    // Lets the asset bind the data list to its element; listens to every data.
    void BindActionData();
    // Drops the asset, finds the stored asset name in the library and keeps a design
    // element or a sound found there, then updates the duration.
    void RebindAsset(VQPresentationAsset* library);
    // Whether the asset, or its element for the action name, has a timeline.
    bool HasTimeline() const;
    // Starts the sequence on the asset with the loop rule of the action's kind: for theme
    // actions the sequence's loop count (0 starts nothing, above 1 loops), for the others
    // looping exactly for added content. False when nothing was started.
    bool StartSequenceAction(VQPresentationAsset* sequence);

    bool AddActionData(VQActionData* data) override;
    VQPresentationPointAction* Clone() const override;
    void Serialize(VQArchive& archive) override;
    void ApplyUndo(VQUndoData* entry) override;
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    void TakeAsset(VQPresentationAsset* asset);
    void DropAsset();
    void ListenToData();
    void BuildVariables();

    VQPresentationAsset* m_asset = nullptr;    // one counted reference
    VQPresentationAsset* m_element = nullptr;  // the asset's element for the action name, counted
    uint32_t m_variableFlags = 0;
};
