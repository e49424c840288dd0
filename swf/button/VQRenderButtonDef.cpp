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
            if (conditions & (1u << bit)) m_conditions[size_t(bit)].ChainActions(actions);
        return;
    }
    uint8_t key = uint8_t(conditions >> 9);
    if (key == 0) return;
    std::unique_ptr<VQRenderDoAction>& block = m_keyActions[key];
    if (!block) block = std::make_unique<VQRenderDoAction>();
    block->ChainActions(actions);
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
    actions.SetSWFVersion(uint8_t(archive.GetSWFVersion()));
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
        actions.SetSWFVersion(uint8_t(archive.GetSWFVersion()));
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
    auto writeRecord = [&](uint16_t conditions, const VQRenderDoAction& block) {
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
    // One record for every block of the chain, in the order they run.
    auto writeChain = [&](uint16_t conditions, const VQRenderDoAction* first) {
        for (const VQRenderDoAction* block = first; block; block = block->GetNextBlock())
            if (!block->IsEmpty()) writeRecord(conditions, *block);
    };
    for (int bit = 0; bit < kConditionCount; ++bit) writeChain(uint16_t(1u << bit), &m_conditions[size_t(bit)]);
    for (const auto& [key, block] : m_keyActions) writeChain(uint16_t(key << 9), block.get());
}

// ---- use ----

namespace {
// How many buttons deep the current Lock, and the current drawing, have gone; and how
// many records the current top-level drawing may still draw.
thread_local int t_lockDepth = 0;
thread_local int t_drawDepth = 0;
thread_local int t_drawBudget = 0;

// Counts one level of nesting for the life of a scope.
class NestingLevel {
public:
    explicit NestingLevel(int& depth) : m_depth(depth) { ++m_depth; }
    ~NestingLevel() { --m_depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& m_depth;
};

// Sets a flag for the life of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};
}  // namespace

std::vector<VQRenderDefinition*> VQRenderButtonDef::CharactersToLock() const {
    std::vector<VQRenderDefinition*> characters;
    for (const VQRenderButtonRecord& record : m_records) {
        int32_t id = record.placement.GetCharacterId();
        if (id <= 0) continue;
        VQRenderDefinition* d = FindCharacter(id);
        if (!d) continue;
        // A sprite used only as the hit area is never shown.
        if (VQDynamicCast<VQRenderSpriteDef>(d) && (record.flags & ~VQRenderButtonRecord::stateHitTest & 0x0F) == 0)
            continue;
        // A button whose characters are being locked further up (this one, or one that
        // shows this one) is locked there already.
        auto* button = VQDynamicCast<VQRenderButtonDef>(d);
        if (button && button->m_locking) continue;
        characters.push_back(d);
    }
    return characters;
}

int VQRenderButtonDef::Lock() {
    // The characters are locked on the first use only and released on the last, so that
    // buttons showing one another are each locked once.
    if (m_useCount == 0 && !m_locking && t_lockDepth < kMaxNesting) {
        NestingLevel level(t_lockDepth);
        FlagScope locking(m_locking);
        for (VQRenderDefinition* d : CharactersToLock()) {
            d->Lock();
            m_lockedCharacters.push_back(d);
        }
    }
    return VQRenderDefinition::Lock();
}

int VQRenderButtonDef::Unlock() {
    if (m_useCount == 1) {
        std::vector<VQRenderDefinition*> locked;
        locked.swap(m_lockedCharacters);
        for (VQRenderDefinition* d : locked) d->Unlock();
    }
    return VQRenderDefinition::Unlock();
}

bool VQRenderButtonDef::Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                               const VQRenderColorTransform*, bool clip, VQRasterFillStyle* clipChain,
                               VQRasterFillStyle* maskStyle) {
    VQRenderPlayerServices* player = displayObject ? displayObject->GetPlayer() : nullptr;
    if (!player) return true;
    if (player->IsSecondRasterizerActive() && !maskStyle) return true;
    // A button met again inside its own hit area (a cycle), or nested too deep, is not drawn.
    if (m_drawing || t_drawDepth >= kMaxNesting) return true;
    if (t_drawDepth == 0) t_drawBudget = kMaxDrawnRecords;
    NestingLevel level(t_drawDepth);
    FlagScope drawing(m_drawing);
    DrawHitArea(displayObject, *player, matrix, clip, clipChain, maskStyle);
    return true;
}

void VQRenderButtonDef::DrawHitArea(VQRenderDisplayServices* displayObject, VQRenderPlayerServices& player,
                                    const VQRenderMatrix& matrix, bool clip, VQRasterFillStyle* clipChain,
                                    VQRasterFillStyle* maskStyle) {
    int32_t base = player.IncrementDepthCounter();
    VQRenderDrawingHooks* hooks = VQRenderDrawingHooks::Get();
    for (const VQRenderButtonRecord& record : m_records) {
        if (!(record.flags & VQRenderButtonRecord::stateHitTest)) continue;
        VQRenderDefinition* d = FindCharacter(record.placement.GetCharacterId());
        if (!d) continue;
        if (t_drawBudget <= 0) return;
        --t_drawBudget;
        VQRenderMatrix combined;
        record.placement.GetMatrix().Concat(combined, matrix);
        player.SetDepthCounter(record.placement.GetDepth() + base - 1);
        d->Render(displayObject, combined, nullptr, clip, clipChain, maskStyle);
        if (maskStyle && hooks) maskStyle = hooks->NextMaskStyle(maskStyle);
    }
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
