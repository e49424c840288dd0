#pragma once
// VQRenderActionTextFormatBlockList: a text with its formatting as it leaves or enters a
// text field: the plain text, the field's background and border settings, and the format
// runs over the text. Presentations store field contents in this form, and the
// authoring stage copies and pastes text with it.

#include <cstdint>
#include <list>

#include "foundation/object/VQObject.h"
#include "foundation/text/VQString.h"
#include "player/text/VQRenderActionTextFormatBlock.h"

class VQArchive;

class VQRenderActionTextFormatBlockList : public VQObject {
    VQ_DECLARE_CLASS(VQRenderActionTextFormatBlockList)
public:
    static constexpr int32_t kClassId = 1121;

    VQRenderActionTextFormatBlockList() = default;
    VQRenderActionTextFormatBlockList(const VQRenderActionTextFormatBlockList& other);
    VQRenderActionTextFormatBlockList& operator=(const VQRenderActionTextFormatBlockList& other);

    // A new empty block at the tail.
    VQRenderActionTextFormatBlock* AddBlock();

    // u32 version 1, the text, the background flag (u8) and colour (u32 0xRRGGBBAA), the
    // border flag and colour, the block count (archive count) and the blocks untagged.
    // Another version (of the list, a block or a format) raises cause 8.
    void Serialize(VQArchive& archive) override;

    // The next object of the archive, which must be a block list (cause 10 otherwise);
    // null for the null object.
    static VQRenderActionTextFormatBlockList* ReadTextFormatBlockList(VQArchive& archive);

    VQString text;
    bool background = false;
    uint32_t backgroundColor = 0x000000FF;
    bool border = false;
    uint32_t borderColor = 0x000000FF;
    // Held by value; a list keeps every block where it is while others are added.
    std::list<VQRenderActionTextFormatBlock> blocks;
};
