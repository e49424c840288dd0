#pragma once
// VQCAssetSequenceAction: one timed action of an actor that an author can place on a
// sequence (a sound has five: add, remove, volume, pan, transform). It carries the
// action's short name, duration, menu prompt, whether its clip is searched for content
// containers, and its ribbon image index.

#include "assets/core/VQCAsset.h"

class VQCAssetSequenceAction : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetSequenceAction)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kSequenceAction;
    static constexpr uint32_t kVersion = 2;

    enum Change : int32_t {
        kChangeDuration = 7800,
        kChangeMenuPrompt = 7801,
        kChangeShortName = 7802,
        kChangeParseFlag = 7803,
    };

    VQCAssetSequenceAction();

    const VQString& GetShortName() const { return m_shortName; }
    int32_t GetDurationMs() const { return m_duration; }
    int32_t GetDuration() const override { return m_duration; }
    const VQString& GetMenuPrompt() const { return m_menuPrompt; }
    uint8_t GetParseFlag() const { return m_parseFlag; }

    // Undoable; the text setters do nothing for an unchanged text (case counts).
    void SetDuration(int32_t milliseconds);
    void SetMenuPrompt(const VQString& text);
    void SetShortName(const VQString& text);
    void SetParseFlag(uint8_t flag);

    void ApplyUndo(VQUndoData* entry) override;
    // Version 2 written; version 1 (without the parse flag) read.
    void Serialize(VQArchive& archive) override;
    int32_t GetImageIndex() const override { return m_imageIndex; }
    void SetImageIndex(int32_t index) override { m_imageIndex = index; }

private:
    VQString m_shortName;
    int32_t m_duration = 0;
    VQString m_menuPrompt;
    uint8_t m_parseFlag = 0;
    int32_t m_imageIndex = -1;
};
