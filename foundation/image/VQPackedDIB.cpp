#include "foundation/image/VQPackedDIB.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/image/VQMemoryDIB.h"

VQPackedDIB::VQPackedDIB() = default;
VQPackedDIB::~VQPackedDIB() = default;

void VQPackedDIB::Pack(const VQMemoryDIB& picture) {
    Clear();
    if (!picture.IsValid()) return;
    if (!picture.EncodeStored(m_stored)) {
        m_stored.clear();
        m_whole = std::make_unique<VQMemoryDIB>();
        if (!m_whole->CopyFrom(picture)) {
            m_whole.reset();
            return;
        }
    }
    SetSize(picture.GetWidth(), picture.GetHeight(), picture.GetBitsPerPixel());
}

bool VQPackedDIB::Unpack(VQMemoryDIB& out) {
    if (!IsValid()) return false;
    if (m_whole) return out.CopyFrom(*m_whole);
    if (out.DecodeStored(m_stored)) return true;
    Clear();
    return false;
}

void VQPackedDIB::Clear() {
    m_stored = std::vector<uint8_t>();
    m_whole.reset();
    SetSize(0, 0, 0);
}

size_t VQPackedDIB::GetHeldBytes() const {
    return m_stored.capacity() + (m_whole ? m_whole->GetBitmapInfoSize() + m_whole->GetImageSize() : 0);
}

void VQPackedDIB::SetSize(int32_t width, int32_t height, int32_t bitsPerPixel) {
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
}

void VQPackedDIB::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        if (m_whole) {
            m_whole->Serialize(ar);
            return;
        }
        ar.WriteU32(1);
        ar.WriteU32(uint32_t(m_stored.size()));
        if (!m_stored.empty()) ar.Write(m_stored.data(), uint32_t(m_stored.size()));
        return;
    }
    VQMemoryDIB::ReadStoredVersion(ar);
    const uint32_t length = ar.ReadU32();
    if (length == 0) return;
    std::vector<uint8_t> bytes = ar.ReadBytes(length);
    VQBitmapInfoHeader header;
    switch (VQMemoryDIB::PeekStored(bytes, header)) {
    case VQMemoryDIB::storedNoPicture: return;
    case VQMemoryDIB::storedDamaged: Clear(); return;
    case VQMemoryDIB::storedPicture: break;
    }
    Clear();
    m_stored = std::move(bytes);
    SetSize(header.width, header.height, header.bitCount);
}
