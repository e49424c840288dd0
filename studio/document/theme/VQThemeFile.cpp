/*
 * Reads and writes theme files as a storage with named archive streams, and builds a theme from a
 * movie's dictionary. Read and Write must agree on the order of objects inside each stream, so a
 * change to one needs the same change in the other. Read opens its streams in dependency order:
 * the theme first, then the library, whose entries go into the theme's dictionary, then the
 * presentation, which needs the theme as context. VQWriteSampleThemeFile chains the steps: load a
 * movie, turn it into a theme, and write it with a sample.
 */
#include "studio/document/theme/VQThemeFile.h"

#include <cstring>
#include <vector>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQFileAccess.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/core/VQMovieDictionary.h"
#include "player/core/VQRenderer.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/file/VQStorageStreams.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/movie/VQRenderSWFFilter.h"

namespace DS = VQDocumentStreams;

void VQThemeFile::Read(const VQString& path, bool readSample, VQDocumentContents& out) {
    out.Reset();
    VQStorage storage;
    VQFileException failure;
    if (!storage.Open(path, VQStorage::kOpenRead, &failure)) throw failure;
    VQArchive archive(&storage, DS::kLoadMode, false, DS::kArchiveBuffer);
    // Everything is read into this local first. A throw on the way discards it and leaves out as
    // Reset made it.
    VQDocumentContents read;
    // Keeps the building of the objects from being recorded as undo steps until the function ends.
    VQUndoRecordingSuspender quiet;

    VQOpenRequiredStream(archive, DS::kThemeAsset);
    read.theme = VQHoldRead(archive.ReadObjectOf<VQCAssetTheme>());
    if (!read.theme) VQThrowArchiveException(VQArchiveException::badClass, VQString(u"no theme in the theme file"));
    archive.ReadString();
    archive.CloseStream();

    if (readSample) {
        VQOpenRequiredStream(archive, DS::kSampleLibrary);
        read.library = VQHoldRead(archive.ReadObjectOf<VQCAssetPresentation>());
        if (!read.library)
            VQThrowArchiveException(VQArchiveException::badClass, VQString(u"no media library in the theme file"));
        // The entries follow the library in the same stream and are read into the theme's
        // dictionary, so the theme must already be loaded.
        VQThemeEntries::Read(archive, *read.theme->GetDictionary());
        archive.CloseStream();
        read.AttachLibrary();

        VQOpenRequiredStream(archive, DS::kSamplePresentation);
        {
            // The inner block ends the context as soon as the presentation is read, before the
            // stream is closed.
            VQArchiveContextScope context(archive, static_cast<VQObject*>(read.theme));
            read.presentation = VQHoldRead(archive.ReadObjectOf<VQCPresentation>());
        }
        if (!read.presentation)
            VQThrowArchiveException(VQArchiveException::badClass, VQString(u"no presentation in the theme file"));
        archive.CloseStream();
        VQUniqueID fresh;
        fresh.Generate();
        read.presentation->SetUniqueID(fresh);
        read.presentation->GoToFirstPoint();
    }
    // The archive works on the storage, so it is closed first.
    archive.Close();
    storage.Close();
    // Reached only when every requested part was read, so the caller gets the whole result at
    // once.
    out.Swap(read);
}

bool VQThemeFile::Write(const VQString& path, VQCAssetTheme& theme, VQCAssetPresentation* library,
                        VQCPresentation* sample, VQFileException* error) {
    VQStorage storage;
    VQFileException failure;
    if (!storage.Open(path, VQStorage::kOpenCreate, &failure)) {
        if (error) *error = failure;
        return false;
    }
    // Declared outside the try block so that the replacements live until the function returns,
    // after the archive has finished with them.
    VQDocumentContents blanks;  // stand-ins for a missing library or sample
    if (!library) library = blanks.library = VQNewHeld<VQCAssetPresentation>();
    if (!sample) sample = blanks.presentation = VQNewHeld<VQCPresentation>();
    try {
        // Being local to the try block, the archive is destroyed before a handler runs, so Abort
        // is called on a storage that no archive is using any more.
        VQArchive archive(&storage, DS::kStoreMode, false, DS::kArchiveBuffer);
        VQOpenWriteStream(archive, DS::kThemeInfo);
        theme.SerializeThemeInfo(archive);
        archive.CloseStream();

        VQOpenWriteStream(archive, DS::kThemeAsset);
        archive.WriteObject(&theme);
        archive.WriteString(theme.GetName());
        archive.CloseStream();

        VQOpenWriteStream(archive, DS::kSampleLibrary);
        archive.WriteObject(library);
        // Must come after the library, in the order Read expects.
        VQThemeEntries::Write(archive, *theme.GetDictionary());
        archive.CloseStream();

        VQOpenWriteStream(archive, DS::kSamplePresentation);
        archive.WriteObject(sample);
        archive.CloseStream();
        archive.Close();
        // Closing is still inside the try block, so a failure at this last step also ends in Abort
        // and a false result.
        storage.Close();
    } catch (const VQFileException& e) {
        storage.Abort();
        if (error) *error = e;
        return false;
    } catch (const VQException&) {
        storage.Abort();
        // Other exceptions carry no file error to pass on, so the caller gets a generic one that
        // names the path.
        if (error) *error = VQFileException(VQFileException::genericException, -1, path);
        return false;
    }
    return true;
}

// Copies definitions under their old ids, so the ids that come with the export names still fit the
// new dictionary.
VQCAssetTheme* VQThemeFile::NewThemeFromMovie(VQRenderDictionary& movie, const VQString& name) {
    VQUndoRecordingSuspender quiet;
    auto* theme = VQNewHeld<VQCAssetTheme>();
    theme->Initialize();
    theme->SetName(name.c_str());
    VQRenderDictionary* target = theme->GetDictionary();
    movie.ForEachDefinition([&](int32_t id, VQRenderDefinition* definition) {
        if (!definition) return;
        VQRenderDefinition* clone = definition->Clone();
        // The clone is tied to the theme's dictionary before it is entered there, so it does not
        // go on pointing to the movie's.
        clone->SetDictionary(target);
        target->SetDefinition(id, clone);
    });
    movie.ForEachName([&](const VQString& exportName, int32_t id) {
        // Names come in a second pass, when the definitions are in place; a name whose id has no
        // definition is dropped.
        if (target->GetDefinition(id)) target->SetExportName(exportName, id);
    });
    target->SetSourceName(movie.GetSourceName());
    return theme;
}

namespace {

// The sample theme's id: fixed, so that a document made on it finds it anywhere.
constexpr uint8_t kSampleThemeId[24] = {'C', 'o', 'r', 'v', 'a', 'n', 't', 'i', 'd', 'e', '-', 's',
                                        'a', 'm', 'p', 'l', 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// A failed read clears the buffer, so a partly filled one is not taken for a movie. The caller
// treats an empty result as unreadable, which covers an empty file too.
std::vector<uint8_t> ThemeFileReadMovie(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!VQReadRegularFile(path, uint64_t(VQRenderer::kMaxMovieFileSize), bytes)) bytes.clear();
    return bytes;
}

}  // namespace

bool VQWriteSampleThemeFile(const std::string& moviePath, const std::string& outPath,
                            bool (*addMedia)(VQRenderDictionary*, std::string&), VQPresentation* sample,
                            std::string& error) {
    const std::vector<uint8_t> bytes = ThemeFileReadMovie(moviePath);
    if (bytes.empty()) {
        error = moviePath + ": the theme movie cannot be read";
        return false;
    }
    // From here on there is no early return: failures set ok to false, and the single Release at
    // the end frees the movie on each path.
    VQRenderDictionary* movie = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    bool ok = reader.LoadMemory(bytes.data(), uint32_t(bytes.size()), -1, nullptr, movie, movie->GetRootSprite(),
                                false);
    if (!ok) error = moviePath + ": not a theme movie";
    // Runs only after a successful load, and a null addMedia is skipped. Its message gets the
    // movie's path put in front.
    if (ok && addMedia && !addMedia(movie, error)) {
        error = moviePath + ": " + error;
        ok = false;
    }
    if (ok) {
        VQCAssetTheme* theme = VQThemeFile::NewThemeFromMovie(*movie, VQString(u"Plain"));
        {
            VQUndoRecordingSuspender quiet;
            // Set after NewThemeFromMovie, which has already run Initialize on the theme.
            theme->SetThemeId(kSampleThemeId, int(sizeof kSampleThemeId));
            theme->SetFrameRate(uint32_t(reader.GetFrameRate()));
            theme->SetDesignerName(VQString(u"Corvantide"));
        }
        // The theme's sample is a Studio presentation holding the show.
        VQCPresentation* studioSample = nullptr;
        if (sample) {
            VQUndoRecordingSuspender quiet;
            studioSample = VQNewHeld<VQCPresentation>();
            studioSample->AdoptContentOf(*sample);
        }
        VQFileException failure;
        // The null library, and a null studioSample when no sample was given, make Write put empty
        // objects in their place.
        const bool written = VQThemeFile::Write(VQString::FromUtf8(outPath), *theme, nullptr, studioSample, &failure);
        // Released after Write whatever its result, because the objects are needed until the
        // streams are written.
        if (studioSample) studioSample->Release();
        if (!written) {
            error = outPath + ": the theme file cannot be written";
            ok = false;
        }
        theme->Release();
    }
    movie->Release();
    return ok;
}
