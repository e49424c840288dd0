/*
 * Keeps a text, its background and border settings and its format runs together, so that they are
 * copied, stored and loaded as one unit. The settings come first in the archive, then the block
 * count, then the blocks, each written by its own Serialize. Loading reads in that same order and
 * replaces what the list held.
 */
#include "player/text/VQRenderActionTextFormatBlockList.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"

VQ_IMPLEMENT_CLASS(VQRenderActionTextFormatBlockList, VQObject, VQRenderActionTextFormatBlockList::kClassId,
                   VQSchemaDefault)

VQRenderActionTextFormatBlockList::VQRenderActionTextFormatBlockList(const VQRenderActionTextFormatBlockList& other)
    : VQObject(other) {
    *this = other;
}

VQRenderActionTextFormatBlockList& VQRenderActionTextFormatBlockList::operator=(
    const VQRenderActionTextFormatBlockList& other) {
    // Without this test, assigning a list to itself would clear the very blocks the loop below
    // copies from.
    if (this == &other) return *this;
    text = other.text;
    background = other.background;
    backgroundColor = other.backgroundColor;
    border = other.border;
    borderColor = other.borderColor;
    blocks.clear();
    for (const VQRenderActionTextFormatBlock& block : other.blocks) blocks.emplace_back(block);
    return *this;
}

// The list owns the new block; the pointer must not be used after blocks is cleared, which
// assignment and loading both do.
VQRenderActionTextFormatBlock* VQRenderActionTextFormatBlockList::AddBlock() { return &blocks.emplace_back(); }

void VQRenderActionTextFormatBlockList::Serialize(VQArchive& archive) {
    if (archive.IsStoring()) {
        archive.WriteU32(1);
        archive << text;
        archive.WriteU8(background ? 1 : 0);
        archive.WriteU32(backgroundColor);
        archive.WriteU8(border ? 1 : 0);
        archive.WriteU32(borderColor);
        archive.WriteCount(uint32_t(blocks.size()));
        for (VQRenderActionTextFormatBlock& block : blocks) block.Serialize(archive);
        return;
    }
    if (archive.ReadU32() != 1)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"text format block list: unknown version"));
    archive >> text;
    background = archive.ReadU8() != 0;
    backgroundColor = archive.ReadU32();
    border = archive.ReadU8() != 0;
    borderColor = archive.ReadU32();
    const uint32_t count = archive.ReadCount();
    // Blocks from earlier use must go first, since AddBlock appends: a list of 2 that loads a
    // count of 3 ends with 3, not 5.
    blocks.clear();
    // Each block is read whole before the next is made, so a bogus count ends with the
    // data (cause 3) rather than allocating ahead of it.
    for (uint32_t i = 0; i < count; ++i) AddBlock()->Serialize(archive);
}

VQRenderActionTextFormatBlockList* VQRenderActionTextFormatBlockList::ReadTextFormatBlockList(VQArchive& archive) {
    return archive.ReadObjectOf<VQRenderActionTextFormatBlockList>();
}
