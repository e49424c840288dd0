#pragma once
// VQRenderActionTextFormatBlock: one format run of a text leaving or entering a text
// field: the characters [begin, end) and the TextFormat they carry. Blocks live in a
// VQRenderActionTextFormatBlockList, which stores them untagged, one after another.

#include <cstdint>

#include "foundation/object/VQObject.h"
#include "script/builtins/VQRenderActionTextFormat.h"

class VQRenderDictionary;

class VQRenderActionTextFormatBlock : public VQObject {
    VQ_DECLARE_CLASS(VQRenderActionTextFormatBlock)
public:
    static constexpr int32_t kClassId = 1120;

    VQRenderActionTextFormatBlock() = default;
    VQRenderActionTextFormatBlock(const VQRenderActionTextFormatBlock& other);
    VQRenderActionTextFormatBlock& operator=(const VQRenderActionTextFormatBlock& other);

    // Copies a TextFormat into the block (nothing when it is the block's own).
    void SetFormat(const VQRenderActionTextFormat& format);

    // u32 version 1, begin, end, then the format's own stored form. Another version
    // raises the archive exception with cause 8.
    void Serialize(VQArchive& archive) override;

    // Publishing: the font of the format (its definition, else the one its name
    // exports in the dictionary) is marked as used when the dictionary holds it under its
    // id; with newId it also gets a pending new id. The font is exported before the first
    // frame either way.
    void MarkFontForExport(VQRenderDictionary* dictionary, bool newId);

    int32_t begin = -1;
    int32_t end = -1;
    VQRenderActionTextFormat format;
};
