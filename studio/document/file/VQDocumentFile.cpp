/*
 * Writes and reads the streams of a presentation document, one stream open at a time. Write stores
 * the version, presentation, library and theme entries, and for a full save also the theme
 * reference with the used actors, the preview and the published image. Reading is split into
 * steps: the caller checks the version, reads the theme reference, puts a theme into the contents,
 * and then calls ReadModel. ReadModel takes the library and theme entries before the presentation,
 * the reverse of the order in which they were written. Failures leave as exceptions, and objects
 * already read stay owned by the contents.
 */
#include "studio/document/file/VQDocumentFile.h"

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/image/VQMemoryDIB.h"
#include "player/core/VQMovieDictionary.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/file/VQStorageStreams.h"
#include "studio/document/publish/VQPublishImage.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace DS = VQDocumentStreams;

namespace {

// The preview of the root act: its first scene's when it has scenes, else its own.
const VQMemoryDIB* DocumentFilePreview(const VQPresentation& presentation) {
    const VQPresentationLayout* root = presentation.GetRootLayout();
    if (!root) return nullptr;
    return root->GetPointCount() > 1 ? root->GetPointPreviewAt(1) : root->GetPointPreviewAt(0);
}

}  // namespace

void VQDocumentFile::Write(VQArchive& archive, const VQDocumentContents& contents, bool autoSave,
                           const VQCompressedImage* image) {
    // Checked before the first stream is opened, so incomplete contents write nothing.
    if (!contents.theme || !contents.library || !contents.presentation)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"the document is empty"));
    VQOpenWriteStream(archive, autoSave ? DS::kAutoSaveVersion : DS::kVersion);
    archive.WriteU32(DS::kDocumentVersion);
    archive.WriteString(VQString(DS::kDocumentTag));
    archive.CloseStream();

    VQOpenWriteStream(archive, autoSave ? DS::kAutoSavePresentation : DS::kPresentation);
    archive.WriteObject(contents.presentation);
    archive.CloseStream();

    VQOpenWriteStream(archive, autoSave ? DS::kAutoSavePresentationAsset : DS::kPresentationAsset);
    archive.WriteObject(contents.library);
    VQThemeEntries::Write(archive, *contents.theme->GetDictionary());
    archive.CloseStream();
    if (autoSave) return;

    VQOpenWriteStream(archive, DS::kTheme);
    // ReadThemeReference and ReadSubstituteTheme both start at this record, so it has to stay
    // first in the stream.
    contents.theme->SerializeThemeInfo(archive);
    WriteUsedActors(archive, contents);
    archive.CloseStream();

    VQOpenWriteStream(archive, DS::kPreviewSnapshot);
    WritePreviewSnapshot(archive, *contents.presentation);
    archive.CloseStream();

    VQOpenWriteStream(archive, DS::kPreviewPresentation);
    WritePublishedImage(archive, image);
    archive.CloseStream();
}

void VQDocumentFile::WritePreviewSnapshot(VQArchive& archive, const VQCPresentation& presentation) {
    if (const VQMemoryDIB* preview = DocumentFilePreview(presentation)) {
        const_cast<VQMemoryDIB*>(preview)->Serialize(archive);
    } else {
        // An empty bitmap takes the place of a missing preview, so the colour still follows a
        // bitmap record.
        VQMemoryDIB empty;
        empty.Serialize(archive);
    }
    archive.WriteU32(presentation.GetBackgroundColor());
}

void VQDocumentFile::WritePublishedImage(VQArchive& archive, const VQCompressedImage* image) {
    archive.WriteU32(1);
    if (!image) {
        archive.WriteU32(0);
        archive.WriteU32(0);
        return;
    }
    // A 1000-byte image stored in 400 bytes gives 1, 1000, 400 and then the 400 bytes.
    archive.WriteU32(image->rawSize);
    archive.WriteU32(image->storedSize);
    archive.Write(image->stored.data(), image->storedSize);
}

// Marks what the presentation uses in the theme's own dictionary, copies the marked definitions
// into a temporary dictionary and serializes that. The marks are shared state of the theme, so
// they are cleared before use, after the copy and when anything throws.
void VQDocumentFile::WriteUsedActors(VQArchive& archive, const VQDocumentContents& contents) {
    VQRenderDictionary* theme = contents.theme->GetDictionary();
    VQRenderDictionary* used = VQNewMovieDictionary();
    used->SetFlags(used->GetFlags() | VQRenderDictionary::kFlagPublishing);
    VQRenderSpriteDef* root = used->GetRootSprite();
    root->SetFrameCount(1);
    root->AddFlags(kUsedActorsRootFlags);
    try {
        // Marks left by an earlier pass would pull unrelated definitions into the copy.
        theme->ClearMarks(false);
        contents.presentation->MarkAllReferencedDefinitions(theme);
        // A theme without this actor, or without the picker below, is still written; the missing
        // one is skipped.
        if (VQRenderDefinition* sound = theme->FindByName(VQString(kSoundActorName))) {
            sound->AddFlags(VQRenderDefinition::flagExportedEarly);
            theme->MarkReachable(sound->GetId(), true, nullptr);
        }
        if (VQRenderDefinition* picker = theme->FindByName(VQString(kPointPickerName)))
            theme->MarkReachable(picker->GetId(), true, nullptr);
        // The copy reads the theme's marks, so they can be cleared only after it.
        used->CopyMarked(theme);
        theme->ClearMarks(false);
        used->ClearMarks(false);
        // Which asset source a definition came from is the theme's own business (a carried
        // theme is keyed afresh on every open): the copies name none.
        used->SetAssetKey(-1);
        used->Serialize(archive);
    } catch (...) {
        // Leaves the theme unmarked and frees the temporary dictionary before the exception goes
        // on to the caller.
        theme->ClearMarks(false);
        used->Release();
        throw;
    }
    used->Release();
    archive.WriteU32(contents.theme->GetBackgroundColor());
    archive.WriteU32(contents.theme->GetFrameRate());
}

void VQDocumentFile::ReadVersion(VQArchive& archive, bool autoSave) {
    if (!VQOpenOptionalStream(archive, autoSave ? DS::kAutoSaveVersion : DS::kVersion))
        VQThrowArchiveException(VQArchiveException::endOfFile, VQString(u"the version stream is missing"));
    const uint32_t version = archive.ReadU32();
    // With kDocumentVersion at 2, versions 1 and 2 pass, while 0 and 3 are refused with the number
    // in the message.
    if (version == 0 || version > DS::kDocumentVersion) {
        VQString detail;
        detail.Format(u"document version %u", version);
        VQThrowArchiveException(VQArchiveException::badSchema, detail);
    }
    // Version 1 has no tag, so the version test must come first to keep ReadString from running on
    // it.
    if (version > 1 && archive.ReadString() != VQString(DS::kDocumentTag))
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"not a presentation document"));
    archive.CloseStream();
}

VQThemeReference VQDocumentFile::ReadThemeReference(VQArchive& archive) {
    VQThemeReference reference;
    if (VQOpenOptionalStream(archive, DS::kTheme)) {
        reference.hasThemeStream = true;
        const uint32_t version = archive.ReadU32();
        // Version 1 gives the id alone and version 2 adds the three numbers. Any other version
        // leaves the id and numbers at their defaults without throwing, and hasThemeStream stays
        // true.
        if (version == 1 || version == 2) reference.themeId.Serialize(archive);
        if (version == 2) {
            reference.major = archive.ReadU32();
            reference.minor = archive.ReadU32();
            reference.build = archive.ReadU32();
        }
    } else {
        VQOpenRequiredStream(archive, DS::kLegacyThemeAsset);
        reference.themeId.Serialize(archive);
    }
    archive.CloseStream();
    return reference;
}

bool VQDocumentFile::ReadSubstituteTheme(VQArchive& archive, VQCAssetTheme& theme) {
    if (!VQOpenOptionalStream(archive, DS::kTheme)) return false;
    // The reads follow the order of Write: the information record, then what WriteUsedActors
    // stored.
    theme.SerializeThemeInfo(archive);
    theme.ReadAssetFile(archive);
    archive.CloseStream();
    return true;
}

// contents.theme must be set on entry, since it is dereferenced without a check. A library or
// presentation already held is replaced.
void VQDocumentFile::ReadModel(VQArchive& archive, VQDocumentContents& contents, bool autoSave) {
    if (contents.library) {
        contents.library->Release();
        // Nulled at once because opening the stream may throw, and the contents would otherwise
        // release the library a second time.
        contents.library = nullptr;
    }
    VQOpenRequiredStream(archive, autoSave ? DS::kAutoSavePresentationAsset : DS::kPresentationAsset);
    // The reference is taken as soon as the object is read, so a later throw leaves it to the
    // contents to release.
    contents.library = VQHoldRead(archive.ReadObjectOf<VQCAssetPresentation>());
    if (!contents.library)
        VQThrowArchiveException(VQArchiveException::badClass, VQString(u"no media library in the document"));
    VQThemeEntries::Read(archive, *contents.theme->GetDictionary());
    archive.CloseStream();
    // By the time the presentation is read, the theme has both its stored entries and its library.
    contents.AttachLibrary();

    if (contents.presentation) {
        contents.presentation->Release();
        contents.presentation = nullptr;
    }
    VQOpenRequiredStream(archive, autoSave ? DS::kAutoSavePresentation : DS::kPresentation);
    {
        // The theme is the archive's context only inside this block, while the presentation's
        // objects are read.
        VQArchiveContextScope context(archive, static_cast<VQObject*>(contents.theme));
        contents.presentation = VQHoldRead(archive.ReadObjectOf<VQCPresentation>());
    }
    if (!contents.presentation)
        VQThrowArchiveException(VQArchiveException::badClass, VQString(u"no presentation in the document"));
    archive.CloseStream();
}
