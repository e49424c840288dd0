#include "swf/movie/VQRenderOpaqueTag.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQLitePtrList.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderIds.h"

VQ_IMPLEMENT_CLASS(VQRenderOpaqueTag, VQRenderControlTag, -1, VQSchemaDefault)
VQ_IMPLEMENT_CLASS(VQRenderOpaqueDef, VQRenderDefinition, -1, VQSchemaDefault)

// ---- control tags ----

VQRenderOpaqueTag::VQRenderOpaqueTag(int32_t tagCode, std::vector<uint8_t>&& body)
    : VQRenderControlTag(tagCode), m_body(std::move(body)) {}

VQRenderOpaqueTag* VQRenderOpaqueTag::Read(VQArchive& archive, int32_t tagCode) {
    return new VQRenderOpaqueTag(tagCode, archive.ReadTagRemainder());
}

bool VQRenderOpaqueTag::IsDefinitionCode(int32_t tagCode) {
    switch (tagCode) {
        case 2: case 22: case 32: case 83:            // shapes
        case 46: case 84:                             // morph shapes
        case 6: case 20: case 21: case 35: case 36: case 90:  // bitmaps
        case 8:                                       // JPEG tables
        case 10: case 48: case 75: case 91:           // fonts
        case 11: case 33:                             // static text
        case 37:                                      // text fields
        case 87:                                      // binary data
            return true;
        default:
            return false;
    }
}

bool VQRenderOpaqueTag::RefersToCharacter(int32_t tagCode) {
    switch (tagCode) {
        case 13: case 62:  // font information
        case 23:           // button colour transforms
        case 73:           // font alignment zones
        case 74:           // text rendering settings
        case 78:           // scaling grid
        case 88:           // font name
            return true;
        default:
            return false;
    }
}

int32_t VQRenderOpaqueTag::GetReferencedId() const {
    if (!RefersToCharacter(m_tagCode) || m_body.size() < 2) return -1;
    return int32_t(m_body[0] | m_body[1] << 8);
}

void VQRenderOpaqueTag::Serialize(VQArchive& archive) {
    if (archive.IsLoading()) {
        m_tagCode = archive.GetTagId();
        m_body = archive.ReadTagRemainder();
    } else if (!m_body.empty()) {
        archive.Write(m_body.data(), uint32_t(m_body.size()));
    }
}

VQRenderControlTag* VQRenderOpaqueTag::Clone() const {
    auto* copy = new VQRenderOpaqueTag(m_tagCode, std::vector<uint8_t>(m_body));
    copy->SetRefCounted();
    return copy;
}

bool VQRenderOpaqueTag::Execute(VQRenderDisplayServices*, int, int) { return true; }

void VQRenderOpaqueTag::ApplyIdRemap(const VQMapDWordToDWord& idMap) {
    int32_t id = GetReferencedId();
    if (id < 0) return;
    int32_t mapped = VQRemapId(idMap, id);
    m_body[0] = uint8_t(mapped);
    m_body[1] = uint8_t(mapped >> 8);
}

void VQRenderOpaqueTag::CollectDependencies(VQRenderDictionary*, VQLitePtrList& ids) {
    int32_t id = GetReferencedId();
    if (id >= 0) VQAddIdToList(ids, id);
}

// ---- definitions ----

VQRenderOpaqueDef::VQRenderOpaqueDef(int32_t tagCode, std::vector<uint8_t>&& body) {
    m_tagCode = tagCode;
    m_tagBody = std::move(body);
    if (HasId() && m_tagBody.size() >= 2) m_id = int32_t(m_tagBody[0] | m_tagBody[1] << 8);
}

VQRenderOpaqueDef* VQRenderOpaqueDef::ReadSWF(VQArchive& archive, int32_t tagCode) {
    return new VQRenderOpaqueDef(tagCode, archive.ReadTagRemainder());
}

VQRenderOpaqueDef* VQRenderOpaqueDef::ReadDocument(VQArchive& archive, int32_t tagCode) {
    auto* d = new VQRenderOpaqueDef;
    d->m_tagCode = tagCode;
    try {
        d->SerializeHeader(archive);
        d->m_tagCode = tagCode;
        std::vector<uint8_t> rest = archive.ReadTagRemainder();
        if (d->HasId()) {
            d->m_tagBody = {uint8_t(d->m_id), uint8_t(d->m_id >> 8)};
            d->m_tagBody.insert(d->m_tagBody.end(), rest.begin(), rest.end());
        } else {
            d->m_tagBody = std::move(rest);
        }
    } catch (...) {
        delete d;
        throw;
    }
    return d;
}

void VQRenderOpaqueDef::Serialize(VQArchive& archive) {
    if (archive.IsLoading()) {
        m_tagCode = archive.GetTagId();
        if (archive.IsSWFTagMode()) {
            m_tagBody = archive.ReadTagRemainder();
            if (HasId() && m_tagBody.size() >= 2) m_id = int32_t(m_tagBody[0] | m_tagBody[1] << 8);
        } else {
            VQRenderOpaqueDef* read = ReadDocument(archive, m_tagCode);
            CopyBase(*read);
            delete read;
        }
        return;
    }
    if (HasId()) PatchTagBodyU16(uint16_t(m_id), 0);
    if (archive.IsSWFTagMode()) {
        if (!m_tagBody.empty()) archive.Write(m_tagBody.data(), uint32_t(m_tagBody.size()));
        return;
    }
    SerializeHeader(archive);
    size_t skip = HasId() ? std::min<size_t>(2, m_tagBody.size()) : 0;
    if (m_tagBody.size() > skip) archive.Write(m_tagBody.data() + skip, uint32_t(m_tagBody.size() - skip));
}

VQRenderDefinition* VQRenderOpaqueDef::Clone() const {
    auto* copy = new VQRenderOpaqueDef;
    copy->CopyBase(*this);
    copy->m_readIndex = m_readIndex;
    copy->SetRefCounted();
    return copy;
}

void VQRenderOpaqueDef::ApplyIdRemap(const VQMapDWordToDWord& idMap) {
    VQRenderDefinition::ApplyIdRemap(idMap);
    if (HasId()) PatchTagBodyU16(uint16_t(m_id), 0);
}

void VQRenderOpaqueDef::CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) {
    if (m_flags & (flagWritten | flagVisited)) return;
    VQRenderDefinition::CollectDependencies(walk, exclusions);
    if (!m_dictionary) return;
    const std::vector<int32_t>& order = m_dictionary->GetReadOrder();
    for (int32_t k = std::min<int32_t>(m_readIndex, int32_t(order.size())) - 1; k >= 0; --k) {
        VQRenderDefinition* d = m_dictionary->GetDefinition(order[size_t(k)]);
        bool opaque = VQDynamicCast<VQRenderOpaqueDef>(d) != nullptr;
        if (!d || d->HasFlag(flagWritten) || d->HasFlag(flagVisited)) {
            // An earlier opaque definition already collected took everything before it.
            if (opaque && static_cast<VQRenderOpaqueDef*>(d)->m_readIndex == k) break;
            continue;
        }
        // Earlier opaque definitions are covered by this same loop: collect only themselves.
        if (opaque)
            d->VQRenderDefinition::CollectDependencies(walk, exclusions);
        else
            CollectChild(d, walk, exclusions);
    }
    if (m_tagCode == 6)
        if (VQRenderDefinition* tables = m_dictionary->GetJPEGTables()) tables->CollectDependencies(walk, exclusions);
}
