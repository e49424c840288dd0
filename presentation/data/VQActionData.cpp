/*
 * Holds the content name and flags common to action data, with defaults that do nothing for a
 * plain one, and helpers for publishing. A change made through SetContentName or ChangeFlags is
 * recorded first and then stored. ApplyUndo sends old values back through those same two methods,
 * so an undo is recorded like an edit. Names for published code are numbered in the order in which
 * they reach the pool.
 */
#include "presentation/data/VQActionData.h"

#include <cmath>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQLitePtrList.h"
#include "foundation/collections/VQMap.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"

VQ_IMPLEMENT_CLASS(VQActionData, VQNamedUndoObject, VQActionData::kClassId, 0x80000002u)

VQActionData::VQActionData(const VQActionData& other)
    : VQNamedUndoObject(other), m_contentName(other.m_contentName), m_flags(other.m_flags) {}

void VQActionData::SetContentName(const char16_t* name) {
    if (!name) name = u"";
    if (m_contentName == name) return;
    // The old text must be recorded before the assignment below replaces it.
    RecordStringChange(m_contentName.c_str(), kChangeContentName, nullptr, true);
    m_contentName = name;
    NotifyChange(kChangeContentName, const_cast<char16_t*>(m_contentName.c_str()));
}

void VQActionData::ChangeFlags(uint32_t flags) {
    if (m_flags == flags) return;
    // The cast keeps the bit pattern, and ApplyUndo casts back, so flags with the top bit set
    // survive although the recorded integer is negative.
    RecordIntChange(int32_t(m_flags), kChangeFlags);
    m_flags = flags;
}

VQActionData* VQActionData::Clone() const { return nullptr; }

void VQActionData::ApplyToArguments(VQRenderActionObject&, VQActionPlayer*, VQActionTextHandleTable*) {}

int32_t VQActionData::GetDuration() const { return -1; }

void VQActionData::MarkUsedDefinitions(VQRenderDictionary*, VQRenderDictionary*) {}

void VQActionData::CollectNames(VQMapStringToDWord&) const {}

void VQActionData::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    // Both the property and the kind must match before the value is read; an entry that fits
    // neither pair goes to the base class.
    if (entry->GetPropertyId() == kChangeContentName && entry->GetKind() == VQUndoKindString) {
        SetContentName(entry->GetString());
        return;
    }
    if (entry->GetPropertyId() == kChangeFlags && entry->GetKind() == VQUndoKindInt) {
        ChangeFlags(uint32_t(entry->GetInt()));
        return;
    }
    VQNamedUndoObject::ApplyUndo(entry);
}

void VQActionData::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        VQNamedUndoObject::Serialize(ar);
        ar << m_contentName;
        ar.WriteU32(ar.IsPublishing() ? (m_flags | kFlagPublished) : m_flags);
        return;
    }
    const uint32_t version = ar.ReadU32();
    // Checked before the body is read, since the layout of an unknown version cannot be relied on.
    if (version != 1 && version != 2)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"action data: unknown version"));
    VQNamedUndoObject::Serialize(ar);
    ar >> m_contentName;
    // A version 1 record ends after the content name. Reading flags there would consume the first
    // four bytes of whatever follows.
    m_flags = version >= 2 ? ar.ReadU32() : 0;
}

void VQActionData::MarkDefinitionTree(VQRenderDefinition* definition, VQRenderDictionary* target) {
    if (!definition) return;
    VQLitePtrList walk;
    definition->CollectDependencies(walk, nullptr);
    for (void* entry : walk) {
        auto* used = static_cast<VQRenderDefinition*>(entry);
        // The visited mark is cleared again so that it does not linger into the next walk over the
        // same definitions.
        used->ClearFlags(VQRenderDefinition::flagVisited);
        used->SetMarked(true);
        if (target) {
            used->SetRemappedId(target->AllocateId());
            used->AddFlags(VQRenderDefinition::flagRemapPending);
        }
    }
}

void VQActionData::AddPoolName(VQMapStringToDWord& pool, const VQString& name) {
    uint32_t index = 0;
    if (pool.Lookup(name, index)) return;
    // The count must be taken before the next line inserts the name: the first name gets 0 and the
    // second 1. Numbers stay without gaps as long as names enter the pool only this way.
    const uint32_t next = uint32_t(pool.GetCount());
    pool[name] = next;
}

bool VQActionData::RecordIntChangeText(int32_t old, int32_t code, uint32_t textId) {
    VQString text;
    if (textId != 0) text.LoadString(textId);
    // With text id 0, or a text that comes out empty, the step is recorded without a description.
    return RecordIntChange(old, code, text.IsEmpty() ? nullptr : text.c_str(), true);
}

double VQActionData::ReadFiniteDouble(VQArchive& ar) {
    const double value = ar.ReadDouble();
    if (!std::isfinite(value))
        VQThrowArchiveException(VQArchiveException::badFormat, VQString(u"action data: a number that is not finite"));
    return value;
}
