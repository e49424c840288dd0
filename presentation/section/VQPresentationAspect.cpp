/*
 * Holds a size in twips under undo control and derives pixel sizes, fitted boxes and preview sizes
 * from it. SetSizePixels and ApplyUndo both go through SetSizeTwips, which records, stores and
 * notifies. Copy and Serialize write the fields directly instead, with no size record or
 * notification from here.
 */
#include "presentation/section/VQPresentationAspect.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"

VQ_IMPLEMENT_CLASS(VQPresentationAspect, VQNamedUndoObject, VQPresentationAspect::kClassId, VQSchemaDefault)

VQPresentationAspect::VQPresentationAspect() = default;

VQPresentationAspect::VQPresentationAspect(const VQPresentationAspect& other)
    : VQNamedUndoObject(other), m_width(other.m_width), m_height(other.m_height), m_uniqueID(other.m_uniqueID) {}

void VQPresentationAspect::Copy(const VQPresentationAspect& other) {
    if (&other == this) return;
    VQNamedUndoObject::CopyFrom(other);
    m_width = other.m_width;
    m_height = other.m_height;
    m_uniqueID = other.m_uniqueID;
}

void VQPresentationAspect::GetSizeInPixels(int32_t& width, int32_t& height) const {
    width = m_width / 20;
    height = m_height / 20;
}

// With the default 16000 x 12000 the ratio is 1.333: a 400 x 200 box is wider (2.0) and becomes
// 266 x 200, while a 200 x 400 box is narrower (0.5) and becomes 200 x 150.
void VQPresentationAspect::FitSize(int32_t& width, int32_t& height) const {
    // A degenerate aspect or box has no proportions to keep.
    if (m_width <= 0 || m_height <= 0 || width <= 0 || height <= 0) return;
    double r = double(m_width) / double(m_height);
    if (double(width) / double(height) > r) width = int32_t(double(height) * r);
    else height = int32_t(double(width) / r);
}

void VQPresentationAspect::GetPreviewBaseSize(int32_t& width, int32_t& height) const {
    width = height = kPreviewBase;
    if (m_width <= 0 || m_height <= 0) return;
    double r = double(m_width) / double(m_height);
    if (r < 1.0) width = int32_t(r * kPreviewBase);
    else height = int32_t(kPreviewBase / r);
    // A very thin aspect still gets a picture one pixel wide.
    if (width < 1) width = 1;
    // The same floor for the other side: 16000 x 10 has a ratio of 1600, and 256 / 1600 truncates
    // to 0.
    if (height < 1) height = 1;
}

void VQPresentationAspect::SetSizeTwips(int32_t width, int32_t height) {
    if (width == m_width && height == m_height) return;
    const int32_t old[2] = {m_width, m_height};
    // The old size has to be recorded before the fields are overwritten.
    RecordSizeChange(old, kChangeSize, nullptr, true);
    m_width = width;
    m_height = height;
    NotifyChange(kChangeSize, nullptr);
}

void VQPresentationAspect::SetSizePixels(int32_t width, int32_t height) {
    SetSizeTwips(int32_t(int64_t(width) * 20), int32_t(int64_t(height) * 20));
}

void VQPresentationAspect::ApplyUndo(VQUndoData* entry) {
    if (entry && entry->GetPropertyId() == kChangeSize && entry->GetKind() == VQUndoKindSize) {
        // Undo restores through the setter, so the size being replaced is recorded in its turn and
        // listeners hear of it.
        SetSizeTwips(entry->GetIntAt(0), entry->GetIntAt(1));
        return;
    }
    VQNamedUndoObject::ApplyUndo(entry);
}

void VQPresentationAspect::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(1);
        VQNamedUndoObject::Serialize(ar);
        ar.WriteS32(m_width);
        ar.WriteS32(m_height);
        m_uniqueID.Serialize(ar);
        return;
    }
    if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
    VQNamedUndoObject::Serialize(ar);
    m_width = ar.ReadS32();
    m_height = ar.ReadS32();
    m_uniqueID.Serialize(ar);
}
