#include "swf/core/VQRenderDefinition.h"

#include <cstring>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQLitePtrList.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderDrawingHooks.h"

VQ_IMPLEMENT_ABSTRACT_CLASS(VQRenderDefinition, VQUndoObject)

VQRenderDefinition::VQRenderDefinition() = default;

VQRenderDefinition::VQRenderDefinition(int32_t id, VQRenderDictionary* dictionary) : m_id(id), m_dictionary(dictionary) {}

VQRenderDefinition::~VQRenderDefinition() = default;

int32_t VQRenderDefinition::GetClassID() const { return int32_t(uint16_t(m_tagCode)); }

uint32_t VQRenderDefinition::AddRef() {
    if (IsRefCounted()) ++m_refCount;
    return m_refCount;
}

uint32_t VQRenderDefinition::Release() {
    if (!IsRefCounted()) return m_refCount;
    if (m_refCount > 0) --m_refCount;
    uint32_t left = m_refCount;
    DeleteIfUnused();
    return left;
}

void VQRenderDefinition::ApplyUndo(VQUndoData*) {}

void VQRenderDefinition::DeleteIfUnused() {
    if (IsRefCounted() && m_refCount == 0 && m_useCount == 0) delete this;
}

int VQRenderDefinition::Lock() {
    if ((m_flags & flagSingleUseLock) && m_useCount != 0) return 1;
    ++m_useCount;
    if (m_dictionary) m_dictionary->AddRef();
    return 1;
}

int VQRenderDefinition::Unlock() {
    if (m_useCount != 0) {
        if (m_dictionary) m_dictionary->Release();
        --m_useCount;
    }
    int remaining = m_useCount;
    DeleteIfUnused();
    return remaining;
}

VQRect VQRenderDefinition::GetBounds(VQRect& out) {
    out = m_bounds;
    return out;
}

VQRect VQRenderDefinition::GetEdgeBounds(VQRect& out) {
    out = m_bounds;
    return out;
}

VQRasterFillStyle* VQRenderDefinition::CreateRasterFillStyles(VQRenderDisplayServices* owner) {
    VQRenderDrawingHooks* hooks = VQRenderDrawingHooks::Get();
    return hooks ? hooks->CreateFillStyle(owner) : nullptr;
}

VQRasterFillStyle* VQRenderDefinition::TerminateRasterFillStyles(VQRasterFillStyle* record) {
    VQRenderDrawingHooks* hooks = VQRenderDrawingHooks::Get();
    if (record && hooks) hooks->TerminateChain(record);
    return record;
}

void VQRenderDefinition::AppendRasterFillStyle(VQRasterFillStyle* head, VQRasterFillStyle* record) {
    VQRenderDrawingHooks* hooks = VQRenderDrawingHooks::Get();
    if (head && record && hooks) hooks->AppendToChain(head, record);
}

void VQRenderDefinition::ResetMarks() {
    SetMarked(false);
    ClearFlags(flagWritten | flagVisited);
}

bool VQRenderDefinition::Render(VQRenderDisplayServices*, const VQRenderMatrix&, const VQRenderColorTransform*, bool,
                                VQRasterFillStyle*, VQRasterFillStyle*) {
    return false;
}

void VQRenderDefinition::SetTagBody(const uint8_t* bytes, uint32_t size) {
    m_tagBody.clear();
    m_tagBody.shrink_to_fit();
    if (bytes && size) m_tagBody.assign(bytes, bytes + size);
}

VQRenderSpriteDef* VQRenderDefinition::CreateWrapperSprite(VQRenderDictionary*, int32_t, const VQString&,
                                                           const VQString&, const VQRect&, const VQRect&, bool) {
    return nullptr;
}

bool VQRenderDefinition::EncodeTagBody() { return true; }

void VQRenderDefinition::ApplyIdRemap(const VQMapDWordToDWord&) {
    if (!(m_flags & flagRemapPending)) return;
    if (m_remappedId != -1) m_id = m_remappedId;
    ClearFlags(flagRemapPending);
    m_remappedId = -1;
}

void VQRenderDefinition::DetachAsset(int32_t) {}

void VQRenderDefinition::ReplaceClassPrefix(const char*, const VQString& widePrefix) {
    for (VQString* name : {&m_linkageName, &m_exportName})
        if (name->Find(u"__VQ") >= 0) name->Replace(u"__VQ", widePrefix.c_str());
}

void VQRenderDefinition::CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord*) {
    if (m_flags & (flagWritten | flagVisited)) return;
    walk.AddHead(this);
    AddFlags(flagVisited);
}

namespace {
constexpr int kMaxCollectDepth = 128;
struct DeferredCollect {
    VQRenderDefinition* definition;
    VQLitePtrList* walk;
    const VQMapStringToDWord* exclusions;
};
thread_local int t_collectDepth = 0;
thread_local std::vector<DeferredCollect> t_deferredCollects;

void CollectAtDepth(VQRenderDefinition* child, VQLitePtrList& walk, const VQMapStringToDWord* exclusions) {
    ++t_collectDepth;
    try {
        child->CollectDependencies(walk, exclusions);
    } catch (...) {
        --t_collectDepth;
        throw;
    }
    --t_collectDepth;
}
}  // namespace

void VQRenderDefinition::CollectChild(VQRenderDefinition* child, VQLitePtrList& walk,
                                      const VQMapStringToDWord* exclusions) {
    if (!child) return;
    if (t_collectDepth >= kMaxCollectDepth) {
        t_deferredCollects.push_back({child, &walk, exclusions});
        return;
    }
    CollectAtDepth(child, walk, exclusions);
    if (t_collectDepth != 0) return;
    while (!t_deferredCollects.empty()) {
        DeferredCollect next = t_deferredCollects.back();
        t_deferredCollects.pop_back();
        CollectAtDepth(next.definition, *next.walk, next.exclusions);
    }
}

void VQRenderDefinition::CopyBase(const VQRenderDefinition& other) {
    m_tagCode = other.m_tagCode;
    m_id = other.m_id;
    m_bounds = other.m_bounds;
    m_exportName = other.m_exportName;
    m_assetKey = other.m_assetKey;
    m_linkageName = other.m_linkageName;
    m_flags = other.m_flags;
    m_remappedId = other.m_remappedId;
    m_tagBody = other.m_tagBody;
}

VQRenderDefinition* VQRenderDefinition::FindCharacter(int32_t id) const {
    return m_dictionary ? m_dictionary->GetDefinition(id) : nullptr;
}

void VQRenderDefinition::SetDictionary(VQRenderDictionary* dictionary) {
    if (m_dictionary && m_dictionary != dictionary && m_dictionary->GetDefinition(m_id) == this) {
        // The old map's reference may be the last one: keep the object alive meanwhile.
        bool counted = IsRefCounted();
        if (counted) ++m_refCount;
        m_dictionary->RemoveDefinition(m_id);
        if (counted) --m_refCount;
    }
    m_dictionary = dictionary;
}

bool VQRenderDefinition::HasAssetKey(int32_t key) const {
    return m_assetKey != -1 && (m_assetKey & kDerivedAssetBit) && (m_assetKey & 0x0FFFFFFF) == (key & 0x0FFFFFFF);
}

void VQRenderDefinition::PatchTagBodyU16(uint16_t value, uint32_t offset) {
    if (m_tagBody.empty() || uint64_t(offset) + 2 > m_tagBody.size()) return;
    m_tagBody[offset] = uint8_t(value);
    m_tagBody[offset + 1] = uint8_t(value >> 8);
}

void VQRenderDefinition::SerializeHeader(VQArchive& archive) {
    if (archive.IsLoading()) {
        m_tagCode = archive.GetTagId();
        if (archive.IsSWFTagMode()) {
            m_id = archive.ReadU16();
        } else {
            m_id = archive.ReadS32();
            m_assetKey = archive.ReadS32();
            m_linkageName = archive.ReadString();
            if (!m_linkageName.IsEmpty()) AddFlags(flagNamed);
        }
    } else if (archive.IsSWFTagMode()) {
        archive.WriteU16(uint16_t(m_id));
    } else {
        archive.WriteS32(m_id);
        archive.WriteS32(m_assetKey);
        archive.WriteString(m_linkageName);
    }
}

void VQRenderDefinition::WriteTagBody(VQArchive& archive) {
    if (m_tagBody.empty()) EncodeTagBody();
    if (!m_tagBody.empty()) archive.Write(m_tagBody.data(), uint32_t(m_tagBody.size()));
}

void VQRenderDefinition::ReadTagBody(VQArchive& archive) { m_tagBody = archive.ReadTagRemainder(); }
