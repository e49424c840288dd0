#pragma once
// VQActionTextFieldData: the formatted text a text actor shows (a text-format block
// list, owned) and the id of the actor's text field that receives it.
//
// Stored form (version 2): u32 2, the action data form, the block list's body, s32 text
// field. Version 1 lacks the text field (-1). After reading, each run's font is looked up
// by name and style in the dictionary that is being read, when there is one.
//
// The theme receives the runs as a handle: a number registered in the engine's text
// handle table, which turns it back into the runs while this data lives.

#include <memory>

#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/data/VQActionData.h"

class VQActionTextFieldData : public VQActionData {
    VQ_DECLARE_CLASS(VQActionTextFieldData)
public:
    static constexpr int32_t kClassId = 1125;
    static constexpr uint32_t kVersion = 2;
    static constexpr int32_t kChangeTextFormat = 5700;
    static constexpr int32_t kChangeFieldId = 5702;

    VQActionTextFieldData();
    VQActionTextFieldData(const VQActionTextFieldData& other);
    ~VQActionTextFieldData() override;

    const VQRenderActionTextFormatBlockList& GetTextFormat() const { return *m_runs; }
    bool HasRuns() const { return !m_runs->blocks.empty(); }
    int32_t GetFieldId() const { return m_fieldId; }

    // Undoable: the undo entry owns a copy of the old runs; the runs become a copy of the
    // given list. Nothing happens when the lists store the same bytes.
    void SetTextFormat(const VQRenderActionTextFormatBlockList& runs);
    // Undoable, no description.
    void SetFieldId(int32_t fieldId);

    // The handle of this data in the table (registered on first use); 0 without a table.
    uint32_t GetTextHandle(VQActionTextHandleTable* table);
    // Called by a table that is going away.
    void ForgetTextTable() {
        m_textTable = nullptr;
        m_textHandle = 0;
    }

    VQActionData* Clone() const override;
    void ApplyToArguments(VQRenderActionObject& arguments, VQActionPlayer* player,
                          VQActionTextHandleTable* textTable) override;
    void MarkUsedDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target) override;
    void CollectNames(VQMapStringToDWord& pool) const override;
    void EmitCode(VQPresentationDefinition& definition) const override;
    void ApplyUndo(VQUndoData* entry) override;
    void FreeUndoData(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;

private:
    void AssignFonts(VQArchive& archive);

    std::unique_ptr<VQRenderActionTextFormatBlockList> m_runs;
    int32_t m_fieldId = -1;
    VQActionTextHandleTable* m_textTable = nullptr;
    uint32_t m_textHandle = 0;
};
