#pragma once
// VQRectArray: a growable array of rectangles (the player's dirty list, a font's glyph
// bounds). It grows as VQArray does: SetSize (n, growBy) with the automatic step size / 8
// limited to 4 .. 1024, new entries zeroed.
//
// Stored form: the count as the archive's count writer writes it (u16, or 0xFFFF and a
// u32), then each rectangle as four little-endian int32: left, top, right, bottom.

#include <cstdint>

#include "foundation/collections/VQArray.h"
#include "foundation/geometry/VQRect.h"
#include "foundation/object/VQObject.h"

class VQRectArray : public VQObject {
public:
    explicit VQRectArray(int growBy = 0) : m_rects(growBy) {}

    int GetSize() const { return m_rects.GetSize(); }
    bool IsEmpty() const { return m_rects.IsEmpty(); }
    int GetCapacity() const { return m_rects.GetCapacity(); }
    // n = 0 frees the buffer; growBy other than -1 becomes the growth step first; new
    // entries are all zero.
    void SetSize(int newSize, int growBy = -1) {
        const int old = m_rects.GetSize();
        m_rects.SetSize(newSize, growBy);
        for (int i = old; i < newSize; ++i) m_rects[i] = VQRect(0, 0, 0, 0);
    }
    void RemoveAll() { m_rects.RemoveAll(); }
    // Appends and returns the index.
    int Add(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return m_rects.Add(VQRect(left, top, right, bottom));
    }
    int Add(const VQRect& rect) { return m_rects.Add(rect); }
    VQRect& operator[](int i) { return m_rects[i]; }
    const VQRect& operator[](int i) const { return m_rects[i]; }
    VQRect& GetLast() { return m_rects[m_rects.GetSize() - 1]; }

    const VQRect* begin() const { return m_rects.begin(); }
    const VQRect* end() const { return m_rects.end(); }
    VQRect* begin() { return m_rects.begin(); }
    VQRect* end() { return m_rects.end(); }

    void Serialize(VQArchive& archive) override;

private:
    VQArray<VQRect> m_rects;
};
