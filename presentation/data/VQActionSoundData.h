#pragma once
// VQActionSoundData: the settings of a sound action: balance, the duration of its fade
// or change, loops, the loop-forever flag, the sound's linkage name and the volume.
//
// Stored form (version 1): u32 1, the action data form, s32 balance, u32 effect
// duration, s32 loops, u8 loop forever, string sound name, s32 volume.

#include "presentation/data/VQActionData.h"

class VQActionSoundData : public VQActionData {
    VQ_DECLARE_CLASS(VQActionSoundData)
public:
    static constexpr int32_t kClassId = 1124;
    static constexpr uint32_t kVersion = 1;
    static constexpr int32_t kLoopForeverCount = 2147483647;
    enum ChangeCode : int32_t {
        kChangeLoops = 6100,
        kChangeLoopFlag = 6101,
        kChangeBalance = 6102,
        kChangeVolume = 6103,
        kChangeEffectDuration = 6104,
    };

    VQActionSoundData() = default;
    VQActionSoundData(const VQActionSoundData& other);

    int32_t GetBalance() const { return m_balance; }
    uint32_t GetEffectDuration() const { return m_effectDuration; }
    int32_t GetLoops() const { return m_loops; }
    bool GetLoopFlag() const { return m_loopForever != 0; }
    const VQString& GetSoundName() const { return m_soundName; }
    int32_t GetVolume() const { return m_volume; }

    // Undoable setters; each does nothing when the value does not change.
    void SetLoops(int32_t loops);
    void SetLoopFlag(bool loopForever);
    void SetBalance(int32_t balance);  // clamped to -100 .. 100
    void SetVolume(int32_t volume);    // clamped to 0 .. 100
    void SetEffectDuration(uint32_t milliseconds);
    // The linkage name is set by whoever creates the data (no change code).
    void SetSoundName(const VQString& name) { m_soundName = name; }

    VQActionData* Clone() const override;
    void ApplyToArguments(VQRenderActionObject& arguments, VQActionPlayer* player,
                          VQActionTextHandleTable* textTable) override;
    int32_t GetDuration() const override { return int32_t(m_effectDuration); }
    void MarkUsedDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target) override;
    void CollectNames(VQMapStringToDWord& pool) const override;
    void EmitCode(VQPresentationDefinition& definition) const override;
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;

private:
    void ChangeInt(int32_t& field, int32_t value, int32_t code, uint32_t textId);

    int32_t m_balance = 0;
    uint32_t m_effectDuration = 2000;
    int32_t m_loops = 1;
    uint8_t m_loopForever = 1;
    VQString m_soundName;
    int32_t m_volume = 100;
};
