/*
 * Holds the settings of a sound action and turns them into the script members a theme reads. Edits
 * come in through setters that record the old value, store the new one and notify; most integer
 * fields share ChangeInt for this. Balance and volume are limited in their setters only, while
 * undo and loading take values as they are, so ApplyToArguments checks both ranges again before
 * passing them on.
 */
#include "presentation/data/VQActionSoundData.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQMap.h"
#include "script/value/VQRenderActionObject.h"
#include "swf/core/VQRenderDictionary.h"

VQ_IMPLEMENT_CLASS(VQActionSoundData, VQActionData, VQActionSoundData::kClassId, VQSchemaDefault)

namespace {
// Undo descriptions (string-table ids) of the sound setters.
constexpr uint32_t kSoundLoopsText = 12302;
constexpr uint32_t kSoundBalanceText = 12303;
constexpr uint32_t kSoundVolumeText = 12304;
constexpr uint32_t kSoundEffectDurationText = 12305;
}  // namespace

VQActionSoundData::VQActionSoundData(const VQActionSoundData& other)
    : VQActionData(other),
      m_balance(other.m_balance),
      m_effectDuration(other.m_effectDuration),
      m_loops(other.m_loops),
      m_loopForever(other.m_loopForever),
      m_soundName(other.m_soundName),
      m_volume(other.m_volume) {}

// The field is passed by reference, and its old value is recorded before it is overwritten. No
// range is applied here: callers limit the value first, or leave it alone on purpose as ApplyUndo
// does.
void VQActionSoundData::ChangeInt(int32_t& field, int32_t value, int32_t code, uint32_t textId) {
    if (field == value) return;
    RecordIntChangeText(field, code, textId);
    field = value;
    NotifyChange(code, this);
}

void VQActionSoundData::SetLoops(int32_t loops) { ChangeInt(m_loops, loops, kChangeLoops, kSoundLoopsText); }

void VQActionSoundData::SetLoopFlag(bool loopForever) {
    const uint8_t value = loopForever ? 1 : 0;
    // Compared as truth values, since a loaded byte may be any nonzero number. A stored 2 already
    // counts as true, so setting true changes nothing.
    if ((m_loopForever != 0) == loopForever) return;
    // Uses the same description as the loop count, so both edits carry one undo text.
    RecordBoolChangeRes(m_loopForever, kChangeLoopFlag, kSoundLoopsText, true);
    m_loopForever = value;
    NotifyChange(kChangeLoopFlag, this);
}

void VQActionSoundData::SetBalance(int32_t balance) {
    // Limiting comes before the comparison in ChangeInt: 150 becomes 100, and if the balance is
    // already 100 nothing is recorded.
    balance = balance < -100 ? -100 : balance > 100 ? 100 : balance;
    ChangeInt(m_balance, balance, kChangeBalance, kSoundBalanceText);
}

void VQActionSoundData::SetVolume(int32_t volume) {
    // A volume of -5 becomes 0 and 130 becomes 100.
    volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    ChangeInt(m_volume, volume, kChangeVolume, kSoundVolumeText);
}

void VQActionSoundData::SetEffectDuration(uint32_t milliseconds) {
    if (m_effectDuration == milliseconds) return;
    // The undo entry holds a signed integer. A duration above 2147483647 is recorded as a negative
    // number, and the cast back in ApplyUndo restores it: 3000000000 travels as -1294967296.
    RecordIntChangeText(int32_t(m_effectDuration), kChangeEffectDuration, kSoundEffectDurationText);
    m_effectDuration = milliseconds;
    NotifyChange(kChangeEffectDuration, this);
}

VQActionData* VQActionSoundData::Clone() const { return new VQActionSoundData(*this); }

void VQActionSoundData::ApplyToArguments(VQRenderActionObject& arguments, VQActionPlayer*, VQActionTextHandleTable*) {
    arguments.SetMember(u"VQSoundName", VQRenderActionObject(m_soundName), 0);
    // Stored in milliseconds, handed over in seconds: the default 2000 becomes 2.0.
    arguments.SetMember(u"VQSoundEffectDuration", VQRenderActionObject(double(m_effectDuration) / 1000.0), 0);
    // Values outside their ranges come only from a damaged file: the theme never sees them.
    if (m_volume >= 0 && m_volume <= 100) arguments.SetMember(u"VQSoundVolume", VQRenderActionObject(m_volume), 0);
    // A value out of range is not replaced by a limit; the member is simply not set.
    if (m_balance >= -100 && m_balance <= 100)
        arguments.SetMember(u"VQSoundPan", VQRenderActionObject(m_balance), 0);
    // The flag overrides the count without erasing it, so clearing the flag brings the stored
    // number of loops back into use.
    arguments.SetMember(u"VQSoundLoops", VQRenderActionObject(m_loopForever ? kLoopForeverCount : m_loops), 0);
}

void VQActionSoundData::MarkUsedDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target) {
    if (!dictionary) return;
    MarkDefinitionTree(dictionary->FindByName(m_soundName), target);
}

void VQActionSoundData::CollectNames(VQMapStringToDWord& pool) const {
    static const char16_t* const kNames[] = {u"VQSoundVolume", u"VQSoundPan", u"VQSoundName", u"VQSoundLoops",
                                             u"VQSoundEffectDuration"};
    // The fixed names are the members ApplyToArguments sets. The variable name of the base data is
    // not added, because this class sets no member under it.
    for (const char16_t* name : kNames) AddPoolName(pool, VQString(name));
    AddPoolName(pool, m_soundName);
}

void VQActionSoundData::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
    case kChangeLoops: SetLoops(entry->GetInt()); return;
    case kChangeLoopFlag: SetLoopFlag(entry->GetByte() != 0); return;
    // Restored as recorded: a stored value outside the range comes back unclamped.
    case kChangeBalance: ChangeInt(m_balance, entry->GetInt(), kChangeBalance, kSoundBalanceText); return;
    // Bypasses the limit for the same reason as the balance.
    case kChangeVolume: ChangeInt(m_volume, entry->GetInt(), kChangeVolume, kSoundVolumeText); return;
    case kChangeEffectDuration: SetEffectDuration(uint32_t(entry->GetInt())); return;
    default: VQActionData::ApplyUndo(entry); return;
    }
}

void VQActionSoundData::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        VQActionData::Serialize(ar);
        ar.WriteS32(m_balance);
        ar.WriteU32(m_effectDuration);
        ar.WriteS32(m_loops);
        ar.WriteU8(m_loopForever);
        ar << m_soundName;
        ar.WriteS32(m_volume);
        return;
    }
    // The version is checked before any field is changed. The reads below must keep the order of
    // the writes above, because the stream carries no field names.
    if (ar.ReadU32() != kVersion)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"sound data: unknown version"));
    VQActionData::Serialize(ar);
    m_balance = ar.ReadS32();
    m_effectDuration = ar.ReadU32();
    m_loops = ar.ReadS32();
    m_loopForever = ar.ReadU8();
    ar >> m_soundName;
    // Loaded without limiting, like the balance.
    m_volume = ar.ReadS32();
}
