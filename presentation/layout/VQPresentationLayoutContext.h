#pragma once
// VQPresentationLayoutContext: what belongs to one point as placed by one layout: the
// layouts hung there (the branches), the point's preview in this placement, its print
// flag, two text-run lists, and the id that the placement's playback point takes.

#include <cstdint>

#include "foundation/change/VQChangeListener.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "foundation/undo/VQUndoObject.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"

class VQPresentationLayout;
class VQPresentationLayoutList;

class VQPresentationLayoutContext : public VQUndoObject, public VQChangeListener {
    VQ_DECLARE_CLASS(VQPresentationLayoutContext)
public:
    static constexpr int32_t kClassId = 1106;
    // Change codes.
    static constexpr int32_t kChangePreviewCleared = 6702;
    static constexpr int32_t kChangePrintFlag = 6703;
    static constexpr int32_t kChangeReservedWord = 6704;
    // Bit 0 of the flags: the scene is printed.
    static constexpr uint32_t kFlagPrinted = 0x1;

    VQPresentationLayoutContext();
    // A new context id, the same flags and the same nested layouts (shared).
    VQPresentationLayoutContext(const VQPresentationLayoutContext& other);
    VQPresentationLayoutContext& operator=(const VQPresentationLayoutContext&) = delete;
    ~VQPresentationLayoutContext() override;

    // Overwrites flags and nested layouts with the other's (shared references).
    void CopyFrom(const VQPresentationLayoutContext& other);
    // Takes the other's flags only.
    void CopyFlagsFrom(const VQPresentationLayoutContext& other) { m_flags = other.m_flags; }

    VQPresentationLayoutList* GetLayouts() const { return m_layouts; }
    int GetLayoutCount() const;
    VQPresentationLayout* GetLayoutAt(int index) const;

    uint32_t GetFlags() const { return m_flags; }
    bool IsPrinted() const { return (m_flags & kFlagPrinted) != 0; }
    // Flips the print flag (recorded, 6703).
    void ToggleFlag();
    int32_t GetReservedWord() const { return m_reservedWord; }

    VQMemoryDIB& GetPreview() { return m_preview; }
    const VQMemoryDIB& GetPreview() const { return m_preview; }
    bool HasPreview() const { return m_preview.IsValid(); }
    // Records the clearing, frees the preview and sends 6702.
    void ClearPreview();

    const VQUniqueID& GetContextId() const { return m_contextId; }
    VQRenderActionTextFormatBlockList& GetTextRunsA() { return m_textRunsA; }
    VQRenderActionTextFormatBlockList& GetTextRunsB() { return m_textRunsB; }

    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;
    // The nested list's 700-703 become 6603 and 704-706 become 6604.
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    VQPresentationLayoutList* m_layouts = nullptr;
    VQRenderActionTextFormatBlockList m_textRunsA;
    uint32_t m_flags = kFlagPrinted;
    int32_t m_reservedWord = -1;
    VQMemoryDIB m_preview;
    VQRenderActionTextFormatBlockList m_textRunsB;
    VQUniqueID m_contextId;
};
