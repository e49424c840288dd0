/*
 * Saves and loads one actor's theme design through VQActorImage, which supplies the storage while
 * this class supplies the archive work on it. Loading reads into separate contents and swaps them
 * in after success; the title, the movie source and the presentation are then brought up to date.
 * Importing a test movie and deriving its export path are independent of that sequence.
 */
#include "plugin/document/VQPluginThemeDoc.h"

#include <algorithm>

#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/file/VQDesignFile.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/undo/VQUndoManager.h"
#include "plugin/blob/VQActorImage.h"
#include "studio/document/file/VQDocumentStreams.h"

namespace DS = VQDocumentStreams;

namespace {

// The asset kind of an imported movie.
constexpr int32_t kMovieImportKind = 1;

}  // namespace

VQPluginThemeDoc::VQPluginThemeDoc(VQDocumentHost& host) : VQDesignerDoc(host) {}

std::vector<uint8_t> VQPluginThemeDoc::SaveToMemory() {
    return VQActorImage::SaveToMemory([this](VQStorage& storage) {
        VQArchive archive(&storage, DS::kStoreMode, false, DS::kArchiveBuffer);
        VQDesignFile::WriteEmbedded(archive, Contents());
        // Closed inside the callback, so the archive is done with the storage before SaveToMemory
        // finishes the image.
        archive.Close();
    });
}

bool VQPluginThemeDoc::LoadFromMemory(const VQString& testFile, const std::vector<uint8_t>& blob,
                                      const VQString& actorName) {
    const VQString name(kMemoryStorageName);
    // The streams are read into this local, not into the document, so a read that stops halfway
    // leaves no partial design behind.
    VQDocumentContents read;
    const VQActorImage::LoadResult result =
        VQActorImage::LoadFromMemory(blob.data(), blob.size(), [&read](VQStorage& storage) {
            VQArchive archive(&storage, DS::kLoadMode, false, DS::kArchiveBuffer);
            VQDesignFile::Read(archive, read, false);
            archive.Close();
        });
    switch (result) {
    case VQActorImage::LoadResult::kLoaded: break;
    case VQActorImage::LoadResult::kOpenFailed:
        // Nothing was read: the document stays as it was.
        ReportFileError(nullptr, name, false, kStringOpenFailed);
        return false;
    case VQActorImage::LoadResult::kCorrupt:
    case VQActorImage::LoadResult::kReadFailed: {
        // Built just to be reported: the original exception was caught inside LoadFromMemory, and
        // the result code is all that is left of it.
        const VQArchiveException corrupt(VQArchiveException::badSchema, name);
        ReportFileError(result == VQActorImage::LoadResult::kCorrupt ? &corrupt : nullptr, name, false,
                        kStringAccessFailed);
        // The current design is dropped as well, and the document starts again as a new one.
        Deactivate(true);
        DeleteContents();
        OnNewDocument();
        return false;
    }
    }

    // The view is deactivated before the contents go away, and activated again once the new ones
    // are complete.
    Deactivate(true);
    DeleteContents();
    Contents().Swap(read);
    InstallProgress();
    PurgeUnusedThemeEntries();
    SetTitle(actorName);
    PointActorSourceAt(testFile);
    // Comes after the purge, the title and the source path, so that those adjustments do not leave
    // a freshly loaded design marked as modified.
    SetModifiedFlag(false);
    Activate(true);
    ReloadPresentation();
    VQCAsset* actor = GetTheme()->FindBySymbolName(actorName);
    // An actor missing from the theme is no error here: -1 is passed in place of its source id.
    GetTheme()->Refresh(GetTheme(), actor ? actor->GetSourceId() : -1);
    return true;
}

void VQPluginThemeDoc::PointActorSourceAt(const VQString& testFile) {
    VQCAssetTheme* theme = GetTheme();
    VQCAsset* folder = theme ? theme->GetFolder(VQCAssetBase::kSourceFilesSlot) : nullptr;
    VQCAssetList* sources = folder ? folder->GetChildren() : nullptr;
    if (!sources || testFile.IsEmpty()) return;
    // Sources stored with the design name their files relative to it: the test movie's
    // folder stands in for the design's.
    theme->SetBasePath(testFile);
    // Keeps the path change below out of the undo history, as it belongs to loading and is no edit
    // by the user.
    VQUndoRecordingSuspender quiet;
    for (VQPosition at = sources->GetHeadPosition(); at;) {
        auto* source = static_cast<VQCAsset*>(sources->GetNext(at));
        // Other kinds of source are passed over, and the first movie source ends the search, so
        // later ones keep their paths.
        if (!source || !source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceSWF))) continue;
        static_cast<VQCAssetSourceSWF*>(source)->SetFilePath(testFile);
        return;
    }
}

VQString VQPluginThemeDoc::TestMoviePathOf(const VQString& testFile, const char16_t* extension) {
    // Adding 1 turns "not found" into 0, so both slashes missing leads to the colon test. For
    // "C:\work\Logo.v2.swf" the folder is "C:\work\", the name is cut at its first dot to Logo,
    // and the result is "C:\work\Logo-Flash Test.swf".
    int folderEnd = std::max(testFile.ReverseFind(u'/'), testFile.ReverseFind(u'\\')) + 1;
    if (folderEnd == 0) folderEnd = testFile.ReverseFind(u':') + 1;
    const VQString name = testFile.Mid(folderEnd);
    const int dot = name.Find(u'.');
    return testFile.Left(folderEnd) + (dot < 0 ? name : name.Left(dot)) + u"-Flash Test" + extension;
}

bool VQPluginThemeDoc::ImportTestMovie(const VQString& testFile, const VQString& actorName, bool refresh) {
    VQCAssetTheme* theme = GetTheme();
    if (!theme || testFile.IsEmpty()) return false;
    const bool imported = theme->ImportSourceFile(testFile, kMovieImportKind, nullptr, &actorName, refresh, false);
    // A failed import leaves the presentation as it is.
    if (imported) ReloadPresentation();
    return imported;
}
