// Writes the seed corpus of fuzz_document_file into a folder: presentation documents
// (form byte 0) and theme files (form byte 1), each of an empty theme and of the sample
// theme movie with a show of three acts.
//
//   document_file_seeds THEME.swf FOLDER
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "player/core/VQMovieDictionary.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/theme/VQThemeFile.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"

namespace {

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
    std::remove(file.c_str());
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

bool SeedPair(VQCAssetTheme* theme, const std::string& folder, const std::string& name) {
    VQCPresentation* show = SeedShow();
    const std::string themePath = folder + "/" + name + ".vqct.tmp";
    bool ok = VQThemeFile::Write(VQString::FromUtf8(themePath), *theme, nullptr, show);
    if (ok) {
        VQDocumentHost host;
        VQAppThemeDoc doc(host);
        VQDocumentContents contents;
        VQThemeFile::Read(VQString::FromUtf8(themePath), true, contents);
        doc.TakeContents(contents);
        const std::string docPath = folder + "/" + name + ".vqcs.tmp";
        ok = doc.OnSaveDocument(VQString::FromUtf8(docPath)) && SeedSave(docPath, folder + "/" + name + "_document", 0);
    }
    ok = SeedSave(themePath, folder + "/" + name + "_theme", 1) && ok;
    show->Release();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: document_file_seeds THEME.swf FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2];
    auto* empty = VQNewHeld<VQCAssetTheme>();
    empty->Initialize();
    empty->SetName(u"Empty");
    bool ok = SeedPair(empty, folder, "empty");
    empty->Release();

    const std::vector<uint8_t> movie = SeedRead(argv[1]);
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    if (movie.empty() || !reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, dictionary,
                                            dictionary->GetRootSprite(), false)) {
        std::fprintf(stderr, "document_file_seeds: %s is not a theme movie\n", argv[1]);
        return 1;
    }
    VQCAssetTheme* sample = VQThemeFile::NewThemeFromMovie(*dictionary, VQString(u"Plain"));
    ok = SeedPair(sample, folder, "sample") && ok;
    sample->Release();
    dictionary->Release();
    if (!ok) std::fprintf(stderr, "document_file_seeds: a seed could not be written\n");
    return ok ? 0 : 1;
}
