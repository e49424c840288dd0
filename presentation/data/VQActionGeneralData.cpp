/*
 * Keeps the name and rectangle of a media and passes them to a theme as script variables. The
 * setters share one pattern: compare, record the old value for undo, store the new one, then
 * notify. ApplyUndo goes back through those setters. For a publication, marking looks the name up
 * in the dictionary and notes whether the definition was missing. The rectangle is held in twips,
 * 20 to a pixel, and is converted only when it is handed to the theme.
 */
#include "presentation/data/VQActionGeneralData.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQMap.h"
#include "script/value/VQRenderActionObject.h"
#include "swf/core/VQRenderDictionary.h"

VQ_IMPLEMENT_CLASS(VQActionGeneralData, VQActionData, VQActionGeneralData::kClassId, 0x80000002u)

namespace {
constexpr uint32_t kGeneralMediaText = 12300;
}  // namespace

// A field added to the class must be added here too, because Clone relies on this constructor. The
// publication flag is left at false in the copy.
VQActionGeneralData::VQActionGeneralData(const VQActionGeneralData& other)
    : VQActionData(other), m_mediaName(other.m_mediaName) {
    for (int i = 0; i < 4; ++i) m_bounds[i] = other.m_bounds[i];
}

bool VQActionGeneralData::HasBounds() const { return !VQRect(m_bounds[0], m_bounds[1], m_bounds[2], m_bounds[3]).IsEmpty(); }

void VQActionGeneralData::SetMedia(const char16_t* mediaName) {
    // Null counts as the empty name, so an undo entry without a string clears the media.
    if (!mediaName) mediaName = u"";
    if (m_mediaName == mediaName) return;
    // The old name is read from the field itself, so recording has to come before the assignment.
    RecordStringChangeRes(m_mediaName.c_str(), kChangeMedia, kGeneralMediaText, true);
    m_mediaName = mediaName;
    NotifyChange(kChangeMedia, this);
}

void VQActionGeneralData::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t bounds[4] = {left, top, right, bottom};
    bool same = true;
    // One differing edge is enough to go on; all four are then recorded and replaced as one
    // change.
    for (int i = 0; i < 4; ++i) same = same && bounds[i] == m_bounds[i];
    if (same) return;
    RecordRectChange(m_bounds, kChangeBounds, nullptr, true);
    for (int i = 0; i < 4; ++i) m_bounds[i] = bounds[i];
    NotifyChange(kChangeBounds, this);
}

VQRenderDefinition* VQActionGeneralData::FindMediaDefinition(VQRenderDictionary* dictionary) const {
    if (!dictionary || m_mediaName.IsEmpty()) return nullptr;
    return dictionary->FindByName(m_mediaName);
}

VQActionData* VQActionGeneralData::Clone() const { return new VQActionGeneralData(*this); }

void VQActionGeneralData::ApplyToArguments(VQRenderActionObject& arguments, VQActionPlayer*,
                                           VQActionTextHandleTable*) {
    const VQRenderActionObject variable(m_name);
    // Without a media the variable is removed rather than set to an empty string, and the size
    // members below are not written.
    if (m_mediaName.IsEmpty()) {
        arguments.DeleteMember(variable);
        return;
    }
    arguments.SetMember(variable, VQRenderActionObject(m_mediaName), 0);
    // The rectangle in pixels; a media without one reports the none marker as it is.
    const double left = m_bounds[0] / 20.0, top = m_bounds[1] / 20.0;
    const double right = m_bounds[2] / 20.0, bottom = m_bounds[3] / 20.0;
    // Widening to double before subtracting avoids int32 overflow for far apart edges. Edges of
    // 200 and 2200 twips give a width of 100 pixels; four none markers give a width of 0.
    arguments.SetMember(u"VQMediaWidth", VQRenderActionObject((double(m_bounds[2]) - m_bounds[0]) / 20.0), 0);
    arguments.SetMember(u"VQMediaHeight", VQRenderActionObject((double(m_bounds[3]) - m_bounds[1]) / 20.0), 0);
    arguments.SetMember(u"VQMediaXMin", VQRenderActionObject(left), 0);
    arguments.SetMember(u"VQMediaYMin", VQRenderActionObject(top), 0);
    arguments.SetMember(u"VQMediaXMax", VQRenderActionObject(right), 0);
    arguments.SetMember(u"VQMediaYMax", VQRenderActionObject(bottom), 0);
}

void VQActionGeneralData::MarkUsedDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target) {
    // A missing definition is only not marked: the publication leaves the media out of
    // its output, and the document keeps the name.
    VQRenderDefinition* definition = FindMediaDefinition(dictionary);
    // Assigned on every marking, so a later publication that finds the definition clears the flag
    // again.
    m_leftOutOfPublication = !m_mediaName.IsEmpty() && !definition;
    MarkDefinitionTree(definition, target);
}

void VQActionGeneralData::CollectNames(VQMapStringToDWord& pool) const {
    static const char16_t* const kNames[] = {u"VQMediaWidth", u"VQMediaHeight", u"VQMediaXMin",
                                             u"VQMediaYMin",  u"VQMediaXMax",   u"VQMediaYMax"};
    // These match the member names ApplyToArguments sets, so a member added there belongs in this
    // list as well.
    for (const char16_t* name : kNames) AddPoolName(pool, VQString(name));
    AddPoolName(pool, m_name);
    AddPoolName(pool, m_mediaName);
}

void VQActionGeneralData::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
    case kChangeMedia: SetMedia(entry->GetString()); return;
    case kChangeBounds:
        SetBounds(entry->GetIntAt(0), entry->GetIntAt(1), entry->GetIntAt(2), entry->GetIntAt(3));
        return;
    default: VQActionData::ApplyUndo(entry); return;
    }
}

void VQActionGeneralData::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        VQActionData::Serialize(ar);
        ar << m_mediaName;
        ar << VQRect(m_bounds[0], m_bounds[1], m_bounds[2], m_bounds[3]);
        // The rectangle is packed in bits; flushing ends it on a whole byte, and ResetBits does
        // the matching step on reading.
        ar.FlushBits();
        return;
    }
    const uint32_t version = ar.ReadU32();
    if (version != 1 && version != 2)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"general data: unknown version"));
    VQActionData::Serialize(ar);
    ar >> m_mediaName;
    VQRect rect;
    // Version 1 has no rectangle in the stream, so the bounds below come from the
    // default-constructed one.
    if (version >= 2) {
        ar >> rect;
        ar.ResetBits();
    }
    m_bounds[0] = rect.left;
    m_bounds[1] = rect.top;
    m_bounds[2] = rect.right;
    m_bounds[3] = rect.bottom;
}
