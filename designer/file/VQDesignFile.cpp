/*
 * Turns a design's contents into named streams of one storage and back. Write and WriteEmbedded
 * share WriteModel for the version, theme, library and presentation; a full save adds the theme
 * info, previews and splash images. An auto-save stops after the model and uses its own stream
 * names, so both sets can lie in one file. Read takes the model in the order it was written, with
 * the theme as context for the presentation. Contents that are refused throw archive exceptions,
 * which the caller must catch.
 */
#include "designer/file/VQDesignFile.h"

#include <cstdint>
#include <vector>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStreamFile.h"
#include "foundation/undo/VQUndoManager.h"
#include "studio/document/file/VQDocumentFile.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/file/VQStorageStreams.h"

namespace DF = VQDesignStreams;

namespace {

// HasAutoSaveStreams and the removal of the streams both walk this table, so a stream that
// WriteModel adds to an auto-save belongs here too.
constexpr const char16_t* kAutoSaveNames[VQDesignFile::kAutoSaveStreamCount] = {
    DF::kAutoSaveVersion, DF::kAutoSaveThemeAsset, DF::kAutoSavePresentationAsset, DF::kAutoSavePresentation};

void DesignFileWriteSplash(VQArchive& archive, const char16_t* name, const VQCAssetSourceBlob* splash) {
    VQOpenWriteStream(archive, name);
    // The stream is made even without splash data: its emptiness is what clears the image on
    // reading, where a missing stream would keep the theme asset's.
    if (splash && splash->GetDataSize() > 0) archive.Write(splash->GetData().data(), splash->GetDataSize());
    archive.CloseStream();
}

// A splash stream replaces what the theme asset brought (an empty one clears it); a
// missing one leaves it.
void DesignFileReadSplash(VQArchive& archive, const char16_t* name, VQCAssetSourceBlob* splash) {
    VQStreamFile* stream = archive.OpenStream(VQString(name), VQStorage::kStreamRead);
    if (!stream) return;
    const int64_t length = stream->GetLength();
    // The length is 64-bit but ReadBytes and SetData are given 32 bits, so a larger one is refused
    // rather than cut short: 4294967296 would become 0 and clear the splash.
    if (length < 0 || length > int64_t(UINT32_MAX))
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"a splash stream is too long"));
    const std::vector<uint8_t> bytes = archive.ReadBytes(uint32_t(length));
    archive.CloseStream();
    if (splash) splash->SetData(bytes.data(), uint32_t(bytes.size()));
}

}  // namespace

const char16_t* const* VQDesignFile::AutoSaveStreamNames() { return kAutoSaveNames; }

bool VQDesignFile::HasAutoSaveStreams(const VQStorage& storage) {
    // One missing stream makes the set unusable, as Read requires all four.
    for (const char16_t* name : kAutoSaveNames)
        if (!storage.StreamExists(VQString(name))) return false;
    return true;
}

void VQDesignFile::Write(VQArchive& archive, const VQDocumentContents& contents, bool autoSave,
                         const VQCompressedImage* image) {
    WriteModel(archive, contents, autoSave);
    if (autoSave) return;
    WriteThemeInfo(archive, contents);

    VQOpenWriteStream(archive, DF::kPreviewSnapshot);
    VQDocumentFile::WritePreviewSnapshot(archive, *contents.presentation);
    archive.CloseStream();

    // The start page does without the preview: a stream that cannot be made is skipped.
    if (archive.OpenStream(VQString(DF::kPreviewPresentation), VQStorage::kStreamWrite)) {
        VQDocumentFile::WritePublishedImage(archive, image);
        archive.CloseStream();
    }

    DesignFileWriteSplash(archive, DF::kDesignerSplash, contents.theme->GetDesignerSplash());
    DesignFileWriteSplash(archive, DF::kPresentationSplash, contents.theme->GetPresentationSplash());
}

void VQDesignFile::WriteModel(VQArchive& archive, const VQDocumentContents& contents, bool autoSave) {
    // Checked before the first stream is opened, so an incomplete design throws with nothing
    // written; Write relies on it when it uses the presentation and theme unchecked.
    if (!contents.theme || !contents.library || !contents.presentation)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"the design is empty"));
    VQOpenWriteStream(archive, autoSave ? DF::kAutoSaveVersion : DF::kVersion);
    archive.WriteU32(DF::kVersionNumber);
    archive.WriteString(VQString(DF::kTag));
    archive.CloseStream();

    VQOpenWriteStream(archive, autoSave ? DF::kAutoSaveThemeAsset : DF::kThemeAsset);
    archive.WriteObject(contents.theme);
    archive.CloseStream();

    VQOpenWriteStream(archive, autoSave ? DF::kAutoSavePresentationAsset : DF::kPresentationAsset);
    archive.WriteObject(contents.library);
    // The dictionary's entries follow the library in the same stream, and Read takes them in this
    // order.
    VQThemeEntries::Write(archive, *contents.theme->GetDictionary());
    archive.CloseStream();

    VQOpenWriteStream(archive, autoSave ? DF::kAutoSavePresentation : DF::kPresentation);
    archive.WriteObject(contents.presentation);
    archive.CloseStream();
}

void VQDesignFile::WriteThemeInfo(VQArchive& archive, const VQDocumentContents& contents) {
    VQOpenWriteStream(archive, DF::kThemeInfo);
    contents.theme->SerializeThemeInfo(archive);
    archive.CloseStream();
}

void VQDesignFile::WriteEmbedded(VQArchive& archive, const VQDocumentContents& contents) {
    WriteModel(archive, contents, false);
    WriteThemeInfo(archive, contents);
}

void VQDesignFile::Read(VQArchive& archive, VQDocumentContents& out, bool autoSave) {
    out.Reset();
    VQUndoRecordingSuspender quiet;
    VQOpenRequiredStream(archive, autoSave ? DF::kAutoSaveVersion : DF::kVersion);
    const uint32_t version = archive.ReadU32();
    // Version 0 and any above kVersionNumber are refused. Version 1 is accepted without a tag;
    // from 2 on the tag must match.
    if (version == 0 || version > DF::kVersionNumber) {
        VQString detail;
        detail.Format(u"design version %u", version);
        VQThrowArchiveException(VQArchiveException::badSchema, detail);
    }
    if (version > 1 && archive.ReadString() != VQString(DF::kTag))
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"not a theme design"));
    archive.CloseStream();

    // Filled apart from out, so a throw on the way leaves out empty, as Reset made it, and not
    // half read.
    VQDocumentContents read;
    VQOpenRequiredStream(archive, autoSave ? DF::kAutoSaveThemeAsset : DF::kThemeAsset);
    read.theme = VQHoldRead(archive.ReadObjectOf<VQCAssetTheme>());
    if (!read.theme) VQThrowArchiveException(VQArchiveException::badClass, VQString(u"no theme in the design"));
    archive.CloseStream();

    VQOpenRequiredStream(archive, autoSave ? DF::kAutoSavePresentationAsset : DF::kPresentationAsset);
    read.library = VQHoldRead(archive.ReadObjectOf<VQCAssetPresentation>());
    if (!read.library)
        VQThrowArchiveException(VQArchiveException::badClass, VQString(u"no media library in the design"));
    VQThemeEntries::Read(archive, *read.theme->GetDictionary());
    archive.CloseStream();
    read.AttachLibrary();
    read.theme->ImportSupportElements();

    VQOpenRequiredStream(archive, autoSave ? DF::kAutoSavePresentation : DF::kPresentation);
    {
        // The presentation is read with the theme as the archive's context, which ends with this
        // block; the library is attached and the support elements are imported before it, so the
        // theme is ready by then.
        VQArchiveContextScope context(archive, static_cast<VQObject*>(read.theme));
        read.presentation = VQHoldRead(archive.ReadObjectOf<VQCPresentation>());
    }
    if (!read.presentation)
        VQThrowArchiveException(VQArchiveException::badClass, VQString(u"no sample presentation in the design"));
    archive.CloseStream();

    // An auto-save writes no splash streams, so a recovery too takes those of the last full save.
    DesignFileReadSplash(archive, DF::kDesignerSplash, read.theme->GetDesignerSplash());
    DesignFileReadSplash(archive, DF::kPresentationSplash, read.theme->GetPresentationSplash());
    out.Swap(read);
}
