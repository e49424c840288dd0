#include "foundation/geometry/VQRectArray.h"

#include "foundation/archive/VQArchive.h"

void VQRectArray::Serialize(VQArchive& archive) {
    if (archive.IsStoring()) {
        archive.WriteCount(uint32_t(m_rects.GetSize()));
        for (const VQRect& r : m_rects) {
            archive.WriteS32(r.left);
            archive.WriteS32(r.top);
            archive.WriteS32(r.right);
            archive.WriteS32(r.bottom);
        }
        return;
    }
    const uint32_t count = archive.ReadCount();
    // Read one by one: a count beyond the bytes there are fails at their end, before
    // anything of its size is allocated.
    VQArray<VQRect> rects;
    for (uint32_t i = 0; i < count; ++i) {
        VQRect r;
        r.left = archive.ReadS32();
        r.top = archive.ReadS32();
        r.right = archive.ReadS32();
        r.bottom = archive.ReadS32();
        rects.Add(r);
    }
    m_rects = rects;
}
