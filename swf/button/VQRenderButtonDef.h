#pragma once
// VQRenderButtonDef (DefineButton2, tag 34; DefineButton, tag 7, reads as the same class):
// an interactive symbol: records showing characters in the four button states, the
// actions of the nine state transitions and of key presses (every condition record of a
// transition or key a block of its own, chained in file order, so that each loads its
// own constant pool), and the button's sounds. Tag 7 is read in its
// own layout (records without colour transforms, one action list run on release) and
// every button is written as tag 34.

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "swf/action/VQRenderDoAction.h"
#include "swf/button/VQRenderButtonRecord.h"
#include "swf/core/VQRenderDefinition.h"

class VQRenderButtonSoundDef;
class VQRenderPlayerServices;

class VQRenderButtonDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderButtonDef)
public:
    static constexpr int32_t kTagCode = 34;
    static constexpr int kConditionCount = 9;
    // The transition a DefineButton's actions run on: over down -> over up (release).
    static constexpr uint16_t kReleaseCondition = 0x0008;
    // Buttons inside buttons deeper than this are neither locked nor drawn.
    static constexpr int kMaxNesting = 64;
    // Records one top-level drawing of a button may draw, nested buttons included.
    static constexpr int kMaxDrawnRecords = 1 << 16;

    VQRenderButtonDef();
    ~VQRenderButtonDef() override;

    int CountHitStateRecords() const;
    // Deletes the previous button sound, keeps the new one and gives it the dictionary.
    void SetButtonSound(VQRenderButtonSoundDef* sound);
    VQRenderButtonSoundDef* GetButtonSound() const { return m_buttonSound; }
    // Chains the actions, as a block of their own, after the blocks of every condition bit
    // 0..8 set, or, without any, after those of the key code in bits 9..15.
    void AddConditionActions(const VQRenderDoAction& actions, uint16_t conditions);
    const VQRenderDoAction& GetConditionActions(int bit) const { return m_conditions[size_t(bit % kConditionCount)]; }
    const std::map<uint8_t, std::unique_ptr<VQRenderDoAction>>& GetKeyActions() const { return m_keyActions; }
    std::vector<VQRenderButtonRecord>& Records() { return m_records; }
    const std::vector<VQRenderButtonRecord>& GetRecords() const { return m_records; }
    bool IsTrackAsMenu() const { return m_trackAsMenu; }
    void SetTrackAsMenu(bool track) { m_trackAsMenu = track; }

    void Serialize(VQArchive& archive) override;
    int Lock() override;
    int Unlock() override;
    bool Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                VQRasterFillStyle* maskStyle) override;
    void ResetMarks() override;
    VQRenderDefinition* Clone() const override;
    void ApplyIdRemap(const VQMapDWordToDWord& idMap) override;
    void CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) override;

private:
    void ReadButton2(VQArchive& archive);
    void ReadButton1(VQArchive& archive);
    void WriteButton2(VQArchive& archive) const;
    // The characters the first Lock locks.
    std::vector<VQRenderDefinition*> CharactersToLock() const;
    void DrawHitArea(VQRenderDisplayServices* displayObject, VQRenderPlayerServices& player,
                     const VQRenderMatrix& matrix, bool clip, VQRasterFillStyle* clipChain,
                     VQRasterFillStyle* maskStyle);

    std::array<VQRenderDoAction, kConditionCount> m_conditions;
    VQRenderButtonSoundDef* m_buttonSound = nullptr;  // owned
    std::vector<VQRenderButtonRecord> m_records;
    std::map<uint8_t, std::unique_ptr<VQRenderDoAction>> m_keyActions;
    bool m_trackAsMenu = false;
    // What the first Lock locked, released by the last Unlock (each holds one use).
    std::vector<VQRenderDefinition*> m_lockedCharacters;
    bool m_locking = false;  // its characters are being locked
    bool m_drawing = false;  // its hit area is being drawn
};
