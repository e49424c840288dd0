#pragma once
// VQActionGeneralData: the media (image, SWF or video asset) a media actor shows: its
// linkage name and its rectangle in twips.
//
// Stored form (version 2): u32 2, the action data form, string media name, the rectangle
// as an SWF RECT (the empty rectangle is written with 0 bits and reads back as none).
// Version 1 lacks the rectangle.

#include "foundation/geometry/VQRect.h"
#include "presentation/data/VQActionData.h"

class VQActionGeneralData : public VQActionData {
    VQ_DECLARE_CLASS(VQActionGeneralData)
public:
    static constexpr int32_t kClassId = 1123;
    static constexpr uint32_t kVersion = 2;
    static constexpr int32_t kChangeMedia = 5600;
    static constexpr int32_t kChangeBounds = 5601;
    static constexpr int32_t kNone = int32_t(0x80000000u);

    VQActionGeneralData() = default;
    VQActionGeneralData(const VQActionGeneralData& other);

    const VQString& GetMedia() const { return m_mediaName; }
    // left, top, right, bottom in twips; all kNone when the media has no rectangle.
    const int32_t* GetBounds() const { return m_bounds; }
    bool HasBounds() const;

    // Undoable setters; each does nothing when the value does not change.
    void SetMedia(const char16_t* mediaName);
    void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // The definition the media name names in the dictionary, or null. A publication leaves
    // media whose definition is missing out of its output; the data keeps its name.
    VQRenderDefinition* FindMediaDefinition(VQRenderDictionary* dictionary) const;

    VQActionData* Clone() const override;
    void ApplyToArguments(VQRenderActionObject& arguments, VQActionPlayer* player,
                          VQActionTextHandleTable* textTable) override;
    void MarkUsedDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target) override;
    void CollectNames(VQMapStringToDWord& pool) const override;
    void EmitCode(VQPresentationDefinition& definition) const override;
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;

private:
    VQString m_mediaName;
    int32_t m_bounds[4] = {kNone, kNone, kNone, kNone};
    // Set by the marking of a publication whose dictionary lacks the media: the code of
    // that publication leaves the media out. Never stored, never copied.
    bool m_leftOutOfPublication = false;
};
