#include "swf/button/VQRenderButtonDef.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQLitePtrList.h"
#include "swf/button/VQRenderButtonSoundDef.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderDrawingHooks.h"
#include "swf/core/VQRenderServices.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQRenderButtonDef, VQRenderDefinition, VQRenderButtonDef::kTagCode, VQSchemaDefault)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderButtonDef, 7)

VQRenderButtonDef::VQRenderButtonDef() { m_tagCode = kTagCode; }

VQRenderButtonDef::~VQRenderButtonDef() { delete m_buttonSound; }

int VQRenderButtonDef::CountHitStateRecords() const {
    int count = 0;
    for (const VQRenderButtonRecord& r : m_records) count += (r.flags & VQRenderButtonRecord::stateHitTest) ? 1 : 0;
    return count;
}

void VQRenderButtonDef::SetButtonSound(VQRenderButtonSoundDef* sound) {
    if (sound == m_buttonSound) return;
    delete m_buttonSound;
    m_buttonSound = sound;
    if (sound) sound->SetDictionary(m_dictionary);
}

void VQRenderButtonDef::AddConditionActions(const VQRenderDoAction& actions, uint16_t conditions) {
    if (conditions & 0x01FF) {
        for (int bit = 0; bit < kConditionCount; ++bit)
            if (conditions & (1u << bit)) m_conditions[size_t(bit)].AppendActions(actions);
        return;
    }
    uint8_t key = uint8_t(conditions >> 9);
    if (key == 0) return;
    std::unique_ptr<VQRenderDoAction>& block = m_keyActions[key];
    if (!block) block = std::make_unique<VQRenderDoAction>();
    block->AppendActions(actions);
}

// ---- reading ----

namespace {
void ReadRecordHead(VQArchive& archive, VQRenderButtonRecord& record) {
    record.placement.SetCharacterId(archive.ReadU16());
    record.placement.SetDepth(archive.ReadU16());
    VQRenderMatrix matrix;
    ReadSWFMatrix(archive, matrix);
    record.placement.SetMatrix(matrix);
}
}  // namespace

void VQRenderButtonDef::Serialize(VQArchive& archive) {
    SerializeHeader(archive);
    if (archive.IsLoading()) {
        int32_t code = m_tagCode;
        m_tagCode = kTagCode;
        m_bounds.SetEmpty();
        if (code == 7)
            ReadButton1(archive);
        else
            ReadButton2(archive);
        return;
    }
    WriteButton2(archive);
}

void VQRenderButtonDef::ReadButton1(VQArchive& archive) {
    while (archive.GetTagBytesLeft() > 0) {
        uint8_t flags = archive.ReadU8();
        if (flags == 0) break;
        VQRenderButtonRecord record;
        record.flags = uint8_t(flags & 0x0F);
        ReadRecordHead(archive, record);
        m_records.push_back(record);
    }
    std::vector<uint8_t> bytes = archive.ReadTagRemainder();
    if (bytes.empty()) return;
    VQRenderDoAction actions;
    actions.SetActionBytes(bytes.data(), int32_t(bytes.size()));
    AddConditionActions(actions, kReleaseCondition);
}

void VQRenderButtonDef::ReadButton2(VQArchive& archive) {
    m_trackAsMenu = archive.ReadU8() != 0;
    int64_t offsetField = archive.GetPosition();
    uint16_t actionOffset = archive.ReadU16();
    int64_t tagEnd = archive.GetPosition() + archive.GetTagBytesLeft();
    while (archive.GetTagBytesLeft() > 0) {
        uint8_t flags = archive.ReadU8();
        if (flags == 0) break;
        VQRenderButtonRecord record;
        record.flags = flags;
        ReadRecordHead(archive, record);
        VQRenderColorTransform transform;
        ReadSWFColorTransform(archive, transform);
        transform.UpdateIdentityFlag();
        record.placement.SetColorTransform(transform);
        if (flags & VQRenderButtonRecord::hasFilterList) {
            VQRenderFilterList filters;
            if (!VQReadFilterList(archive, filters)) {
                record.placement.SetFilters(filters);
                m_records.push_back(record);
                return;  // the filter list runs past the tag: nothing after it can be trusted
            }
            record.placement.SetFilters(filters);
        }
        if (flags & VQRenderButtonRecord::hasBlendMode) record.placement.SetBlendMode(archive.ReadU8());
        m_records.push_back(record);
    }
    if (actionOffset == 0) return;
    // Condition records, each kept inside the tag whatever their offsets claim.
    int64_t recordStart = offsetField + actionOffset;
    while (recordStart + 4 <= tagEnd) {
        archive.SkipTo(recordStart);
        uint16_t size = archive.ReadU16();
        uint16_t conditions = archive.ReadU16();
        int64_t actionsEnd = size == 0 ? tagEnd : recordStart + size;
        if (size != 0 && (size < 4 || actionsEnd > tagEnd)) break;
        std::vector<uint8_t> bytes = archive.ReadBytes(uint32_t(actionsEnd - (recordStart + 4)));
        VQRenderDoAction actions;
        actions.SetActionBytes(bytes.data(), int32_t(bytes.size()));
        AddConditionActions(actions, conditions);
        if (size == 0) break;
        recordStart = actionsEnd;
    }
}

void VQRenderButtonDef::WriteButton2(VQArchive& archive) const {
    archive.WriteU8(m_trackAsMenu ? 1 : 0);
    int64_t sizeField = archive.GetPosition();
    archive.WriteU16(0);
    for (const VQRenderButtonRecord& record : m_records) {
        archive.WriteU8(record.flags);
        archive.WriteU16(uint16_t(record.placement.GetCharacterId()));
        archive.WriteU16(uint16_t(record.placement.GetDepth()));
        WriteSWFMatrix(archive, record.placement.GetMatrix());
        WriteSWFColorTransform(archive, record.placement.GetColorTransform());
        if (record.flags & VQRenderButtonRecord::hasFilterList) VQWriteFilterList(archive, record.placement.GetFilters());
        if (record.flags & VQRenderButtonRecord::hasBlendMode) archive.WriteU8(record.placement.GetBlendMode());
    }
    archive.WriteU8(0);
    auto writeCondition = [&](uint16_t conditions, const VQRenderDoAction& block) {
        int64_t here = archive.GetPosition();
        // Patch the previous size field (the action offset first) with the distance to here.
        archive.Seek(sizeField, 0);
        archive.WriteU16(uint16_t(here - sizeField));
        archive.Seek(0, 2);
        sizeField = here;
        archive.WriteU16(0);
        archive.WriteU16(conditions);
        archive.Write(block.GetActionBytes(), uint32_t(block.GetLength()));
    };
    for (int bit = 0; bit < kConditionCount; ++bit)
        if (!m_conditions[size_t(bit)].IsEmpty()) writeCondition(uint16_t(1u << bit), m_conditions[size_t(bit)]);
    for (const auto& [key, block] : m_keyActions)
        if (block && !block->IsEmpty()) writeCondition(uint16_t(key << 9), *block);
}

// ---- use ----

std::vector<VQRenderDefinition*> VQRenderButtonDef::LockedCharacters() const {
    std::vector<VQRenderDefinition*> characters;
    for (const VQRenderButtonRecord& record : m_records) {
        int32_t id = record.placement.GetCharacterId();
        if (id <= 0) continue;
        VQRenderDefinition* d = FindCharacter(id);
        if (!d) continue;
        // A sprite used only as the hit area is never shown.
        if (VQDynamicCast<VQRenderSpriteDef>(d) && (record.flags & ~VQRenderButtonRecord::stateHitTest & 0x0F) == 0)
            continue;
        characters.push_back(d);
    }
    return characters;
}

int VQRenderButtonDef::Lock() {
    for (VQRenderDefinition* d : LockedCharacters()) d->Lock();
    return VQRenderDefinition::Lock();
}

int VQRenderButtonDef::Unlock() {
    for (VQRenderDefinition* d : LockedCharacters()) d->Unlock();
    return VQRenderDefinition::Unlock();
}

bool VQRenderButtonDef::Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                               const VQRenderColorTransform*, bool clip, VQRasterFillStyle* clipChain,
                               VQRasterFillStyle* maskStyle) {
    VQRenderPlayerServices* player = displayObject ? displayObject->GetPlayer() : nullptr;
    if (!player) return true;
    if (player->IsSecondRasterizerActive() && !maskStyle) return true;
    int32_t base = player->IncrementDepthCounter();
    VQRenderDrawingHooks* hooks = VQRenderDrawingHooks::Get();
    for (const VQRenderButtonRecord& record : m_records) {
        if (!(record.flags & VQRenderButtonRecord::stateHitTest)) continue;
        VQRenderDefinition* d = FindCharacter(record.placement.GetCharacterId());
        if (!d || d == this) continue;
        VQRenderMatrix combined;
        record.placement.GetMatrix().Concat(combined, matrix);
        player->SetDepthCounter(record.placement.GetDepth() + base - 1);
        d->Render(displayObject, combined, nullptr, clip, clipChain, maskStyle);
        if (maskStyle && hooks) maskStyle = hooks->NextMaskStyle(maskStyle);
    }
    return true;
}

void VQRenderButtonDef::ResetMarks() {
    VQRenderDefinition::ResetMarks();
    // The sound lives outside the id map: its marks reset with its button.
    if (m_buttonSound) m_buttonSound->ResetMarks();
}

VQRenderDefinition* VQRenderButtonDef::Clone() const {
    auto* copy = new VQRenderButtonDef;
    copy->CopyBase(*this);
    copy->m_trackAsMenu = m_trackAsMenu;
    copy->m_records = m_records;
    copy->m_conditions = m_conditions;
    for (const auto& [key, block] : m_keyActions)
        if (block) copy->m_keyActions[key] = std::make_unique<VQRenderDoAction>(*block);
    if (m_buttonSound) copy->m_buttonSound = static_cast<VQRenderButtonSoundDef*>(m_buttonSound->Clone());
    copy->SetRefCounted();
    return copy;
}

void VQRenderButtonDef::ApplyIdRemap(const VQMapDWordToDWord& idMap) {
    if (!(m_flags & flagRemapPending)) return;
    VQRenderDefinition::ApplyIdRemap(idMap);
    for (VQRenderButtonRecord& record : m_records)
        record.placement.SetCharacterId(VQRemapId(idMap, record.placement.GetCharacterId()));
    if (m_buttonSound) {
        m_buttonSound->AddFlags(flagRemapPending);
        m_buttonSound->SetRemappedId(m_id);
        m_buttonSound->ApplyIdRemap(idMap);
    }
}

void VQRenderButtonDef::CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) {
    if ((m_flags & (flagWritten | flagVisited)) || !m_dictionary) return;
    if (m_buttonSound) {
        m_buttonSound->SetDictionary(m_dictionary);
        m_buttonSound->SetId(m_id);
        m_buttonSound->CollectDependencies(walk, exclusions);
    }
    VQRenderDefinition::CollectDependencies(walk, exclusions);
    for (const VQRenderButtonRecord& record : m_records)
        if (VQRenderDefinition* d = m_dictionary->GetDefinition(record.placement.GetCharacterId()))
            if (d != this) CollectChild(d, walk, exclusions);
}
