// Writes the seed corpus of fuzz_document_file into a folder: each seed is the byte that
// picks its form (see document_file_fuzz.cpp) and a saved file.
//
//   empty_document, empty_theme      an empty theme with three acts of empty scenes
//   sample_theme                     the sample theme as vqsample writes it: the theme
//                                    movie with its pictures and chime, and the sample
//                                    show (acts, scenes, a branch and the actions of the
//                                    theme's actors, with texts, media and sound data)
//                                    as its sample
//   sample_document                  a presentation started from that sample, saved;
//                                    opened on the substitute theme
//   sample_document_installed        the same opened on the installed sample theme
//   sample_autosaved                 the same with the auto-saved streams in the file
//                                    itself (as another program writes them), recovered
//   sample_legacy                    the same as an older release wrote it: version 1
//                                    without the tag, the theme named in "VQThemeAsset"
//
//   document_file_seeds THEME.swf FOLDER
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VQSamplePresentation.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStreamFile.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/file/VQDocumentFile.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/theme/VQThemeFile.h"

namespace DS = VQDocumentStreams;

namespace {

// Forms of the fuzz target's first byte.
constexpr uint8_t kFormDocument = 0;
constexpr uint8_t kFormTheme = 1;
constexpr uint8_t kFormInstalled = 2;
constexpr uint8_t kFormRecover = 4;

std::vector<uint8_t> SeedRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The seed: the form byte, then the file's bytes.
bool SeedSave(const std::string& file, const std::string& seed, uint8_t form) {
    const std::vector<uint8_t> bytes = SeedRead(file);
    if (bytes.empty()) return false;
    std::ofstream out(seed, std::ios::binary);
    out.put(char(form));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// A Studio presentation of three acts of one, two and three scenes, one after another.
VQCPresentation* SeedShow() {
    VQUndoRecordingSuspender quiet;
    auto* show = VQNewHeld<VQCPresentation>();  // "Default Act" of one scene
    VQPresentationLayout* last = show->GetRootLayout();
    for (int act = 1; act < 3; ++act) {
        VQPresentationSection* section = show->AddNewSection();
        for (int scene = 0; scene <= act; ++scene) {
            VQPresentationPoint* point = show->CreatePoint();
            section->AddPoint(point);
            point->Release();
        }
        last = last->AppendChildForSection(section);
    }
    show->RebuildPlaybackChain();
    return show;
}

bool SeedEmptyPair(const std::string& folder) {
    auto* theme = VQNewHeld<VQCAssetTheme>();
    theme->Initialize();
    theme->SetName(u"Empty");
    VQCPresentation* show = SeedShow();
    const std::string themePath = folder + "/empty.vqct.tmp";
    const std::string docPath = folder + "/empty.vqcs.tmp";
    bool ok = VQThemeFile::Write(VQString::FromUtf8(themePath), *theme, nullptr, show);
    if (ok) {
        VQDocumentHost host;
        VQAppThemeDoc doc(host);
        VQDocumentContents contents;
        VQThemeFile::Read(VQString::FromUtf8(themePath), true, contents);
        doc.TakeContents(contents);
        ok = doc.OnSaveDocument(VQString::FromUtf8(docPath)) &&
             SeedSave(docPath, folder + "/empty_document", kFormDocument);
    }
    ok = SeedSave(themePath, folder + "/empty_theme", kFormTheme) && ok;
    std::remove(themePath.c_str());
    std::remove(docPath.c_str());
    show->Release();
    theme->Release();
    return ok;
}

// Writes the document's own model again under the auto-save names, into its file.
bool SeedAddAutoSaved(const VQAppThemeDoc& doc, const std::string& path) {
    VQStorage storage;
    if (!storage.Open(VQString::FromUtf8(path), VQStorage::kOpenUpdate)) return false;
    VQDocumentContents view;
    view.theme = doc.GetTheme();
    view.library = doc.GetPresentationAsset();
    view.presentation = doc.GetPresentation();
    bool ok = true;
    try {
        VQArchive archive(&storage, DS::kStoreMode, false, DS::kArchiveBuffer);
        VQDocumentFile::Write(archive, view, true, nullptr);
        archive.Close();
        storage.Close();
    } catch (const VQException&) {
        storage.Abort();
        ok = false;
    }
    // The view holds no references of its own.
    view.theme = nullptr;
    view.library = nullptr;
    view.presentation = nullptr;
    return ok;
}

// Rewrites the document as an older release wrote it: version 1 without the tag, and the
// theme named by its id in "VQThemeAsset" in place of "VQPresentationTheme".
bool SeedMakeLegacy(const std::string& path) {
    VQStorage storage;
    if (!storage.Open(VQString::FromUtf8(path), VQStorage::kOpenUpdate)) return false;
    try {
        VQUniqueID themeId;
        {
            VQArchive reader(&storage, DS::kLoadMode, false, DS::kArchiveBuffer);
            if (!reader.OpenStream(VQString(DS::kTheme), VQStorage::kStreamRead)) return false;
            reader.ReadU32();  // the record's version
            themeId.Serialize(reader);
            reader.CloseStream();
        }
        if (!storage.RemoveStream(VQString(DS::kTheme))) return false;
        VQArchive writer(&storage, DS::kStoreMode, false, DS::kArchiveBuffer);
        if (!writer.OpenStream(VQString(DS::kVersion), VQStorage::kStreamWrite)) return false;
        writer.WriteU32(1);
        writer.CloseStream();
        if (!writer.OpenStream(VQString(DS::kLegacyThemeAsset), VQStorage::kStreamWrite)) return false;
        themeId.Serialize(writer);
        writer.CloseStream();
        writer.Close();
        storage.Close();
    } catch (const VQException&) {
        storage.Abort();
        return false;
    }
    return true;
}

// The sample theme file and documents started from its sample.
bool SeedSample(const std::string& themeMovie, const std::string& folder) {
    const std::string themePath = folder + "/sample.vqct.tmp";
    const std::string docPath = folder + "/sample.vqcs.tmp";
    std::string error;
    VQPresentation* sample = VQSample::BuildPresentation();
    bool ok = VQWriteSampleThemeFile(themeMovie, themePath, VQSample::AddMedia, sample, error);
    sample->Release();
    if (!ok) {
        std::fprintf(stderr, "document_file_seeds: %s\n", error.c_str());
        return false;
    }
    ok = SeedSave(themePath, folder + "/sample_theme", kFormTheme);
    VQDocumentHost host;
    VQAppThemeDoc doc(host);
    ok = ok && doc.LoadThemeFile(VQString::FromUtf8(themePath), true, true);
    ok = ok && doc.OnSaveDocument(VQString::FromUtf8(docPath));
    ok = ok && SeedSave(docPath, folder + "/sample_document", kFormDocument);
    ok = ok && SeedSave(docPath, folder + "/sample_document_installed", kFormDocument | kFormInstalled);
    ok = ok && SeedAddAutoSaved(doc, docPath) &&
         SeedSave(docPath, folder + "/sample_autosaved", kFormDocument | kFormInstalled | kFormRecover);
    ok = ok && doc.OnSaveDocument(VQString::FromUtf8(docPath)) && SeedMakeLegacy(docPath) &&
         SeedSave(docPath, folder + "/sample_legacy", kFormDocument | kFormInstalled);
    std::remove(themePath.c_str());
    std::remove(docPath.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: document_file_seeds THEME.swf FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2];
    bool ok = SeedEmptyPair(folder);
    ok = SeedSample(argv[1], folder) && ok;
    if (!ok) std::fprintf(stderr, "document_file_seeds: a seed could not be written\n");
    return ok ? 0 : 1;
}
