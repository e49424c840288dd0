#pragma once
// VQPresentationAspect: the output size of a presentation or a theme, in twips, with a
// display name and an identity. Resizing is undoable (property and change 6500).

#include <cstdint>

#include "foundation/uniqueid/VQUniqueID.h"
#include "foundation/undo/VQNamedUndoObject.h"

class VQPresentationAspect : public VQNamedUndoObject {
    VQ_DECLARE_CLASS(VQPresentationAspect)
public:
    static constexpr int32_t kClassId = 1104;
    static constexpr int32_t kChangeSize = 6500;
    static constexpr int32_t kDefaultWidth = 16000;
    static constexpr int32_t kDefaultHeight = 12000;
    // The longer side of a preview base image, in pixels.
    static constexpr int32_t kPreviewBase = 256;

    VQPresentationAspect();
    // Copies name, value, size and id; the copy has its own counts and listeners.
    VQPresentationAspect(const VQPresentationAspect& other);
    VQPresentationAspect& operator=(const VQPresentationAspect&) = delete;

    // Name and user value, width, height and unique id; nothing when other is this one.
    void Copy(const VQPresentationAspect& other);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const VQUniqueID& GetUniqueID() const { return m_uniqueID; }
    // (width / 20, height / 20), truncated.
    void GetSizeInPixels(int32_t& width, int32_t& height) const;
    // The largest size of the aspect's proportions inside (width, height). An aspect
    // or a box with a side of 0 or less leaves the box as it is.
    void FitSize(int32_t& width, int32_t& height) const;
    // The preview base size: the aspect fitted into 256 x 256 (256 on the longer
    // side). An aspect with a side of 0 or less gives 256 x 256.
    void GetPreviewBaseSize(int32_t& width, int32_t& height) const;

    // Record the old size (merging), store and send 6500 when the size differs.
    void SetSizeTwips(int32_t width, int32_t height);
    void SetSizePixels(int32_t width, int32_t height);

    // 6500 restores the size, 100 the name.
    void ApplyUndo(VQUndoData* entry) override;
    // u32 1, the named part, width, height, the unique id body.
    void Serialize(VQArchive& archive) override;

private:
    int32_t m_width = kDefaultWidth;
    int32_t m_height = kDefaultHeight;
    VQUniqueID m_uniqueID;
};
