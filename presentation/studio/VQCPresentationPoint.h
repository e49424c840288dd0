#pragma once
// VQCPresentationPoint: a scene of the authoring programs. It adds one stored setting and
// makes the asset-bound actions of the Studio.

#include <cstdint>

#include "presentation/section/VQPresentationPoint.h"

class VQCPresentationPointAction;
class VQPresentationAsset;

class VQCPresentationPoint : public VQPresentationPoint {
    VQ_DECLARE_CLASS(VQCPresentationPoint)
public:
    static constexpr int32_t kClassId = 11011;
    static constexpr uint32_t kStudioVersion = 1;
    static constexpr int32_t kDefaultSetting = 100;
    // Recorded elsewhere; the undo applier ignores it.
    static constexpr int32_t kIgnoredUndoProperty = 7600;

    VQCPresentationPoint() = default;
    VQCPresentationPoint(const VQCPresentationPoint& other);
    VQCPresentationPoint& operator=(const VQCPresentationPoint&) = delete;
    ~VQCPresentationPoint() override = default;

    int32_t GetSetting() const { return m_setting; }
    void SetSetting(int32_t value) { m_setting = value; }

    // A new action at the head of the scene's list, waiting for the actor's first add
    // action there; the scene sends 5102 with it. The action belongs to the scene.
    VQCPresentationPointAction* AddAction(VQPresentationAsset* asset, int32_t actorId, int32_t actionId,
                                          const VQString& actionName, const VQString& targetPath, uint32_t flags);
    // The same on any scene, a layout's own point too.
    static VQCPresentationPointAction* AddActionTo(VQPresentationPoint& point, VQPresentationAsset* asset,
                                                   int32_t actorId, int32_t actionId, const VQString& actionName,
                                                   const VQString& targetPath, uint32_t flags);
    // From the oldest action back to the newest, the first of the actor that has a
    // timeline; null when none.
    VQCPresentationPointAction* FindActorAction(int32_t actorId) const;

    VQPresentationPoint* Duplicate() override;
    void Serialize(VQArchive& archive) override;
    void ApplyUndo(VQUndoData* entry) override;
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    int32_t m_setting = kDefaultSetting;
};
