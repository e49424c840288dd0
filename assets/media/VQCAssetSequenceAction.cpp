/*
 * Holds the editable values of a sequence action and makes each edit undoable. The setters record
 * the old value under the property's change id, assign the new one, then notify. ApplyUndo feeds a
 * recorded value back through the same setter, so an undo passes through recording and
 * notification again. Serialize works on the fields directly and does neither for them.
 */
#include "assets/media/VQCAssetSequenceAction.h"

#include "assets/core/VQAssetStrings.h"
#include "assets/media/VQAssetMediaText.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoData.h"

VQ_IMPLEMENT_CLASS(VQCAssetSequenceAction, VQCAsset, VQCAssetSequenceAction::kClassId,
                   VQSchemaVersionable | VQCAssetSequenceAction::kVersion)

VQCAssetSequenceAction::VQCAssetSequenceAction() {
    m_type = VQAssetType::kSequenceAction;
    m_kindText = VQAssetString(VQAssetMediaText::kSequenceAction);
}

void VQCAssetSequenceAction::SetDuration(int32_t milliseconds) {
    RecordIntChange(m_duration, kChangeDuration);
    m_duration = milliseconds;
    NotifyChange(kChangeDuration, nullptr);
}

void VQCAssetSequenceAction::SetMenuPrompt(const VQString& text) {
    if (text == m_menuPrompt) return;
    // The old text has to be recorded before the assignment, because c_str() points into the
    // member that is about to be overwritten.
    RecordStringChange(m_menuPrompt.c_str(), kChangeMenuPrompt);
    m_menuPrompt = text;
    NotifyChange(kChangeMenuPrompt, nullptr);
}

void VQCAssetSequenceAction::SetShortName(const VQString& text) {
    if (text == m_shortName) return;
    RecordStringChange(m_shortName.c_str(), kChangeShortName);
    m_shortName = text;
    NotifyChange(kChangeShortName, nullptr);
}

void VQCAssetSequenceAction::SetParseFlag(uint8_t flag) {
    RecordBoolChange(m_parseFlag, kChangeParseFlag);
    m_parseFlag = flag;
    NotifyChange(kChangeParseFlag, nullptr);
}

// The property id decides which typed getter reads the entry, so it has to match the record call
// the setter made. Ids other than these four go to the base class.
void VQCAssetSequenceAction::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
    case kChangeDuration: SetDuration(entry->GetInt()); return;
    case kChangeMenuPrompt: SetMenuPrompt(VQString(entry->GetString())); return;
    case kChangeShortName: SetShortName(VQString(entry->GetString())); return;
    case kChangeParseFlag: SetParseFlag(entry->GetByte()); return;
    default: VQCAsset::ApplyUndo(entry);
    }
}

void VQCAssetSequenceAction::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeAsset(ar);
        ar << m_shortName;
        ar.WriteS32(m_duration);
        ar << m_menuPrompt;
        ar.WriteU8(m_parseFlag);
        return;
    }
    const uint32_t version = ar.ReadU32();
    if (version != 1 && version != 2) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeAsset(ar);
    ar >> m_shortName;
    m_duration = ar.ReadS32();
    ar >> m_menuPrompt;
    // A version 1 record ends with the menu prompt. Reading a flag byte there would eat into
    // whatever follows in the archive, so the flag becomes 0 instead.
    m_parseFlag = version >= 2 ? ar.ReadU8() : 0;
}
