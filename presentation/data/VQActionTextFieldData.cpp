/*
 * Owns a list of formatted text blocks and gives a theme a number standing for it. The number
 * comes from a handle table that keeps a plain pointer to this object, so the destructor must
 * unregister, and a table destroyed first must call ForgetTextTable. Text edits are compared by
 * their stored bytes, and undo entries own full copies of the old list. After loading, fonts are
 * resolved by name and style through the archive's context.
 */
#include "presentation/data/VQActionTextFieldData.h"

#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQMap.h"
#include "foundation/io/VQMemoryFile.h"
#include "presentation/data/VQActionTextHandleTable.h"
#include "script/value/VQRenderActionObject.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/text/VQRenderFontDef.h"

VQ_IMPLEMENT_CLASS(VQActionTextFieldData, VQActionData, VQActionTextFieldData::kClassId, 0x80000002u)

namespace {
constexpr uint32_t kActorTextText = 12301;

// The stored bytes of a block list: two lists are the same text when these are equal.
std::vector<uint8_t> TextRunsBytes(const VQRenderActionTextFormatBlockList& runs) {
    VQMemoryFile file(256);
    {
        // The inner scope ends the archive before the file's bytes are copied out, and the flush
        // makes sure that everything written has reached the file.
        VQArchive archive(&file, VQArchive::store);
        // Serialize handles both directions and is therefore not const; this archive is a storing
        // one.
        const_cast<VQRenderActionTextFormatBlockList&>(runs).Serialize(archive);
        archive.Flush();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}
}  // namespace

// Each constructor allocates the list, and the other methods use the pointer without testing it.
VQActionTextFieldData::VQActionTextFieldData() : m_runs(std::make_unique<VQRenderActionTextFormatBlockList>()) {}

// The blocks are copied into a new list, but the table and handle stay unset. A copy sharing the
// handle would unregister the original's entry when destroyed; instead it gets its own handle on
// first use.
VQActionTextFieldData::VQActionTextFieldData(const VQActionTextFieldData& other)
    : VQActionData(other),
      m_runs(std::make_unique<VQRenderActionTextFormatBlockList>(*other.m_runs)),
      m_fieldId(other.m_fieldId) {}

VQActionTextFieldData::~VQActionTextFieldData() {
    // Without this the table would keep a pointer to a destroyed object and Lookup would follow
    // it.
    if (m_textTable) m_textTable->Unregister(m_textHandle);
}

void VQActionTextFieldData::SetTextFormat(const VQRenderActionTextFormatBlockList& runs) {
    // The address test saves storing the same list twice. A difference that Serialize does not
    // write counts as no change.
    if (&runs == m_runs.get() || TextRunsBytes(runs) == TextRunsBytes(*m_runs)) return;
    auto* old = new VQRenderActionTextFormatBlockList(*m_runs);
    // When the change is recorded, the undo entry owns the copy and FreeUndoData deletes it later.
    // When it is not recorded, the copy still belongs to this method.
    if (!RecordOwnedDataChangeRes(old, kChangeTextFormat, kActorTextText, false)) delete old;
    *m_runs = runs;
    NotifyChange(kChangeTextFormat, this);
}

void VQActionTextFieldData::SetFieldId(int32_t fieldId) {
    if (m_fieldId == fieldId) return;
    RecordIntChange(m_fieldId, kChangeFieldId, nullptr, true);
    m_fieldId = fieldId;
    NotifyChange(kChangeFieldId, this);
}

uint32_t VQActionTextFieldData::GetTextHandle(VQActionTextHandleTable* table) {
    if (!table) return 0;
    // Repeated calls for the same table return the same number, so a theme's earlier handle stays
    // valid.
    if (m_textTable == table && m_textHandle != 0) return m_textHandle;
    // An object is registered in one table at a time, so the entry in the previous table goes
    // before the new one is made.
    if (m_textTable) m_textTable->Unregister(m_textHandle);
    m_textTable = table;
    m_textHandle = table->Register(this);
    // With no handle left to give, the table is forgotten too. The destructor then has nothing to
    // unregister, and the next call tries again.
    if (m_textHandle == 0) m_textTable = nullptr;
    return m_textHandle;
}

VQActionData* VQActionTextFieldData::Clone() const { return new VQActionTextFieldData(*this); }

void VQActionTextFieldData::ApplyToArguments(VQRenderActionObject& arguments, VQActionPlayer* player,
                                             VQActionTextHandleTable* textTable) {
    const VQRenderActionObject variable(m_name);
    // The test looks at the blocks, not the text. An empty list removes the variable unless the
    // flag asks for empty text to be passed.
    if (!HasRuns() && !(m_flags & kFlagPassEmptyText)) {
        arguments.DeleteMember(variable);
        return;
    }
    // The theme gets a number that only the engine's table turns back into the runs.
    // A counted number, so that its "mText" member survives every read of the variable.
    VQRenderActionObject* handle =
        VQRenderActionObject::NewHeapValue(player, VQRenderActionObject(int32_t(GetTextHandle(textTable))));
    // The variable is set to this reference, not to the bare number, so the text member added next
    // can be read through it. Without a table the number is 0, which Lookup never finds because
    // handles start at 1.
    const VQRenderActionObject reference(handle);
    handle->SetMember(u"mText", VQRenderActionObject(m_runs->text), 0);
    arguments.SetMember(variable, reference, 0);
}

void VQActionTextFieldData::MarkUsedDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target) {
    // Only the presence of a target is passed on; each block marks the font it uses itself.
    for (VQRenderActionTextFormatBlock& block : m_runs->blocks) block.MarkFontForExport(dictionary, target != nullptr);
}

void VQActionTextFieldData::CollectNames(VQMapStringToDWord& pool) const {
    static const char16_t* const kNames[] = {
        u"mText",     u"mBackground", u"mBackgroundColor", u"mBorder",     u"mBorderColor", u"__VQTextFormat",
        u"align",     u"blockIndent", u"bold",             u"bullet",      u"color",        u"font",
        u"indent",    u"italic",      u"kerning",          u"leading",     u"leftMargin",   u"letterSpacing",
        u"rightMargin", u"size",      u"target",           u"underline",   u"url",          u"mBeginIndex",
        u"mEndIndex"};
    for (const char16_t* name : kNames) AddPoolName(pool, VQString(name));
    // The same condition as in ApplyToArguments: when the variable would be deleted, its name and
    // text are not needed in the pool.
    if (!HasRuns() && !(m_flags & kFlagPassEmptyText)) return;
    AddPoolName(pool, m_name);
    AddPoolName(pool, m_runs->text);
    static const VQRenderActionTextFormat::Property kStringProperties[] = {
        VQRenderActionTextFormat::kAlign, VQRenderActionTextFormat::kFont, VQRenderActionTextFormat::kTarget,
        VQRenderActionTextFormat::kUrl};
    for (const VQRenderActionTextFormatBlock& block : m_runs->blocks)
        for (VQRenderActionTextFormat::Property property : kStringProperties) {
            // A property may be held through a reference, so it is followed to the actual value;
            // those that are not strings add nothing.
            const VQRenderActionObject* value = block.format.GetProperty(property).Dereference();
            if (value->IsString()) AddPoolName(pool, value->GetString());
        }
}

void VQActionTextFieldData::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
    case kChangeTextFormat:
        // The kind is checked before the cast, since only an owned-data entry holds a block list.
        // SetTextFormat copies it, so the entry keeps its ownership.
        if (entry->GetKind() == VQUndoKindOwnedData && entry->GetOwnedData())
            SetTextFormat(*static_cast<VQRenderActionTextFormatBlockList*>(entry->GetOwnedData()));
        return;
    case kChangeFieldId: SetFieldId(entry->GetInt()); return;
    default: VQActionData::ApplyUndo(entry); return;
    }
}

void VQActionTextFieldData::FreeUndoData(VQUndoData* entry) {
    if (entry && entry->GetPropertyId() == kChangeTextFormat && entry->GetKind() == VQUndoKindOwnedData) {
        delete static_cast<VQRenderActionTextFormatBlockList*>(entry->GetOwnedData());
        // Cleared before the base class sees the entry, so that no freed pointer is passed on.
        entry->SetPointer(nullptr);
    }
    VQActionData::FreeUndoData(entry);
}

void VQActionTextFieldData::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        VQActionData::Serialize(ar);
        m_runs->Serialize(ar);
        ar.WriteS32(m_fieldId);
        return;
    }
    const uint32_t version = ar.ReadU32();
    if (version != 1 && version != 2)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"text field data: unknown version"));
    VQActionData::Serialize(ar);
    m_runs->Serialize(ar);
    // Set explicitly for version 1 as well, so an object that already had a field id does not keep
    // it.
    m_fieldId = version >= 2 ? ar.ReadS32() : -1;
    // Has to follow the reading of the blocks, whose font names and styles it looks up.
    AssignFonts(ar);
}

void VQActionTextFieldData::AssignFonts(VQArchive& ar) {
    auto* context = static_cast<VQObject*>(ar.GetSWFContext());
    VQRenderDictionary* dictionary = VQDynamicCast<VQRenderDictionary>(context);
    // The context may be a dictionary itself or a filter that has one; for a filter, its
    // dictionary is used. With neither, the blocks keep their font names without a resolved font.
    if (auto* filter = VQDynamicCast<VQRenderSWFFilter>(context)) dictionary = filter->GetDictionary();
    if (!dictionary) return;
    for (VQRenderActionTextFormatBlock& block : m_runs->blocks) {
        const VQRenderActionObject* name = block.format.GetProperty(VQRenderActionTextFormat::kFont).Dereference();
        if (!name->IsString()) continue;
        const bool bold = block.format.GetProperty(VQRenderActionTextFormat::kBold).ToBoolean();
        const bool italic = block.format.GetProperty(VQRenderActionTextFormat::kItalic).ToBoolean();
        // A result that is not a font definition leaves the block as it was read.
        if (auto* font = VQDynamicCast<VQRenderFontDef>(dictionary->FindFont(name->GetString(), bold, italic)))
            block.format.SetFontDef(font);
    }
}
