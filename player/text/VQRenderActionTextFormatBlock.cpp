/*
 * Copies, stores and reloads one run of characters with its format, and flags that format's font
 * for publishing. Storing and loading share one Serialize, whose two branches must keep the same
 * field order because nothing in the data names the fields.
 */
#include "player/text/VQRenderActionTextFormatBlock.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

VQ_IMPLEMENT_CLASS(VQRenderActionTextFormatBlock, VQObject, VQRenderActionTextFormatBlock::kClassId, VQSchemaDefault)

VQRenderActionTextFormatBlock::VQRenderActionTextFormatBlock(const VQRenderActionTextFormatBlock& other)
    : VQObject(other), begin(other.begin), end(other.end), format(other.format) {}

VQRenderActionTextFormatBlock& VQRenderActionTextFormatBlock::operator=(const VQRenderActionTextFormatBlock& other) {
    if (this != &other) {
        begin = other.begin;
        end = other.end;
        format.CopyFrom(other.format);
    }
    return *this;
}

void VQRenderActionTextFormatBlock::SetFormat(const VQRenderActionTextFormat& source) {
    if (&source != &format) format.CopyFrom(source);
}

void VQRenderActionTextFormatBlock::Serialize(VQArchive& archive) {
    if (archive.IsStoring()) {
        archive.WriteU32(1);
        archive.WriteS32(begin);
        archive.WriteS32(end);
        format.Serialize(archive);
        return;
    }
    // The version is checked before any member is assigned, so a refused block keeps its old range
    // and format.
    if (archive.ReadU32() != 1)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"text format block: unknown version"));
    begin = archive.ReadS32();
    end = archive.ReadS32();
    format.Serialize(archive);
}

void VQRenderActionTextFormatBlock::MarkFontForExport(VQRenderDictionary* dictionary, bool newId) {
    if (!dictionary) return;
    VQRenderFontDef* font = format.GetFontDef();
    if (!font) {
        // The name is tried only when the format carries no font definition; a value that is not a
        // string leaves font null, and the next test returns.
        const VQRenderActionObject* name = format.GetProperty(VQRenderActionTextFormat::kFont).Dereference();
        if (name->IsString()) font = VQDynamicCast<VQRenderFontDef>(dictionary->FindByName(name->GetString()));
    }
    // An id may belong to a different definition in this dictionary, so the lookup must give back
    // this very object before its flags are touched.
    if (!font || dictionary->GetDefinition(font->GetId()) != font) return;
    font->SetMarked(true);
    if (newId) {
        font->SetRemappedId(dictionary->AllocateId());
        font->AddFlags(VQRenderDefinition::flagRemapPending);
    }
    font->AddFlags(VQRenderDefinition::flagExportedEarly);
}
