// Writes the seed corpus of fuzz_design_file into a folder: each seed is the byte that
// picks the recovery answer (see design_file_fuzz.cpp) and a saved design.
//
//   new_design          a new design (empty theme, empty sample)
//   sample_design       the sample theme movie's definitions as a design, mode 1
//   sample_autosaved    the same, auto-saved after a change, recovery accepted
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/document/VQDesignerDoc.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/core/VQMovieDictionary.h"
#include "studio/document/theme/VQThemeFile.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteSeed(const std::string& folder, const std::string& name, uint8_t form, const std::string& design) {
    std::vector<uint8_t> bytes = ReadFile(design);
    if (bytes.empty()) return false;
    bytes.insert(bytes.begin(), form);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: design_file_seeds THEME.swf FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2];
    const std::string scratch = folder + "/scratch.vqcd";
    VQDocumentHost host;
    bool ok = true;
    {
        VQDesignerDoc doc(host);
        ok &= doc.OnNewDocument() && doc.OnSaveDocument(VQString::FromUtf8(scratch));
        ok &= WriteSeed(folder, "new_design", 0, scratch);
    }
    {
        const std::vector<uint8_t> movie = ReadFile(argv[1]);
        VQRenderDictionary* dictionary = VQNewMovieDictionary();
        VQRenderSWFFilter reader;
        ok &= !movie.empty() && reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, dictionary,
                                                  dictionary->GetRootSprite(), false);
        VQDocumentContents contents;
        contents.theme = VQThemeFile::NewThemeFromMovie(*dictionary, VQString(u"Plain"));
        dictionary->Release();
        contents.library = VQNewHeld<VQCAssetPresentation>();
        contents.presentation = VQNewHeld<VQCPresentation>();
        VQDesignerDoc doc(host);
        doc.TakeContents(contents);
        {
            VQUndoRecordingSuspender quiet;
            doc.GetTheme()->SetOperatingMode(VQDesignerDoc::kModeSamplePresentation);
            doc.GetTheme()->SetDesignerName(VQString(u"Seed"));
        }
        const VQString path = VQString::FromUtf8(scratch);
        ok &= doc.DoSave(&path, true);
        ok &= WriteSeed(folder, "sample_design", 0, scratch);
        {
            VQUndoTransaction step(u"Designer");
            doc.GetTheme()->SetDesignerCompany(VQString(u"Seeds Ltd"));
        }
        ok &= doc.AutoSave();
        ok &= WriteSeed(folder, "sample_autosaved", 1, scratch);
    }
    std::remove(scratch.c_str());
    if (!ok) std::fprintf(stderr, "design_file_seeds: a seed could not be written\n");
    return ok ? 0 : 1;
}
