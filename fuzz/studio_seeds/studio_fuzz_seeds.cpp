// Writes the seed corpora of the Studio's and the plug-in's newer readers into the corpus
// folder (fuzz/corpus), each from what the programs themselves write:
//
//   recent_file/talk             a presentation the theme document saved from the sample
//                                theme (snapshot, theme record, preview presentation)
//   recent_file/sample_theme     the sample theme file itself (no document streams)
//   drag_payloads/*              the drag tokens of the three formats, with the flag byte
//                                that puts this process's id in front (own_*) or without
//                                (foreign_*, another process's bytes)
//   fuzz_stage_clipboard/title_* the sample scene's title copied on the stage (the
//                                formatted text and the plain text)
//   actor_paste/actor_*          the scene's first actor copied on the stage: after the
//                                flag byte, the record without its theme id (own) or whole
//   actor_design/sample_design*  the plain theme movie's definitions as an actor's design:
//                                after the flag byte, the blob, or its inflated image
//
//   studio_fuzz_seeds SAMPLE.vqct THEME.swf CORPUS
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "fuzz/stage_clipboard/StageFuzzSupport.h"
#include "player/core/VQMovieDictionary.h"
#include "plugin/blob/VQActorBlob.h"
#include "plugin/document/VQPluginThemeDoc.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/document/theme/VQThemeFile.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"

namespace {

const char* g_sampleTheme = "";

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes, int flag = -1) {
    std::ofstream out(path, std::ios::binary);
    if (flag >= 0) out.put(char(flag));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return !bytes.empty() && bool(out);
}

bool RecentFileSeeds(const std::string& corpus) {
    const std::string talk = corpus + "/recent_file/talk";
    VQDocumentHost host;
    VQAppThemeDoc document(host);
    const VQString target = VQString::FromUtf8(talk);
    return document.LoadThemeFile(VQString::FromUtf8(g_sampleTheme), true, true) && document.DoSave(&target, true) &&
           WriteSeed(corpus + "/recent_file/sample_theme", ReadFile(g_sampleTheme));
}

bool DragSeeds(const std::string& corpus) {
    int objects[3];
    const std::pair<const char*, std::string_view> formats[] = {{"asset", VQDragPayloads::kThemeAssetFormat},
                                                                {"section", VQDragPayloads::kSectionFormat},
                                                                {"layout", VQDragPayloads::kLayoutFormat}};
    bool ok = true;
    for (size_t i = 0; i < 3; ++i) {
        const VQDragTokenEntry entry(formats[i].second, &objects[i]);
        const VQDragToken::Bytes token = entry.Bytes();
        const std::vector<uint8_t> bytes(token.begin(), token.end());
        ok &= WriteSeed(corpus + "/drag_payloads/own_" + formats[i].first, bytes, 1);
        ok &= WriteSeed(corpus + "/drag_payloads/foreign_" + formats[i].first, bytes, 0);
    }
    return ok;
}

// The title copied from the stage, and the first actor.
bool StageSeeds(const std::string& corpus) {
    stage_fuzz::Stage& stage = stage_fuzz::Stage::Get(g_sampleTheme);
    bool ok = stage.EditFirstField() != nullptr;
    stage.commands->OnCopy();
    ok &= WriteSeed(corpus + "/fuzz_stage_clipboard/title_block",
                    stage.clipboard.formats[VQStageClipboard::kTextBlockFormat]);
    ok &= WriteSeed(corpus + "/fuzz_stage_clipboard/title_plain",
                    stage.clipboard.formats[VQStageClipboard::kPlainTextFormat]);
    stage.text->FinishTextEditing(false, VQPoint(0, 0));

    VQPlayerDisplayObject* actor = nullptr;
    for (auto* e = stage.doc->GetRenderer()->GetPresentationClip()->GetChildren().GetHead(); e && !actor; e = e->next) {
        VQString path;
        e->instance->GetPath(path);
        if (path.Find(u".VQA") >= 0) actor = e->instance;
    }
    if (!actor) return false;
    stage.stage->SelectDisplayObject(actor, true, false, true);
    stage.commands->OnCopy();
    const std::vector<uint8_t>& lifetime = stage.clipboard.formats[VQStageClipboard::kLifetimeFormat];
    // The theme id is the record's first 28 bytes.
    ok &= lifetime.size() > 28 &&
          WriteSeed(corpus + "/actor_paste/actor_own", {lifetime.begin() + 28, lifetime.end()}, 1);
    ok &= WriteSeed(corpus + "/actor_paste/actor_whole", lifetime, 0);
    return ok;
}

bool DesignSeeds(const std::string& corpus, const std::string& themeMovie) {
    const std::vector<uint8_t> movie = ReadFile(themeMovie);
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    const bool read = !movie.empty() && reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, dictionary,
                                                          dictionary->GetRootSprite(), false);
    VQDocumentContents contents;
    contents.theme = VQThemeFile::NewThemeFromMovie(*dictionary, VQString(u"Plain"));
    dictionary->Release();
    contents.library = VQNewHeld<VQCAssetPresentation>();
    contents.presentation = VQNewHeld<VQCPresentation>();
    VQDocumentHost host;
    VQPluginThemeDoc doc(host);
    doc.TakeContents(contents);
    doc.GetTheme()->Refresh(doc.GetTheme(), -1);
    const std::vector<uint8_t> blob = doc.SaveToMemory();
    std::vector<uint8_t> image;
    return read && WriteSeed(corpus + "/actor_design/sample_design", blob, 0) &&
           VQActorBlob::ToImage(blob.data(), blob.size(), image) &&
           WriteSeed(corpus + "/actor_design/sample_design_image", image, 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: studio_fuzz_seeds SAMPLE.vqct THEME.swf CORPUS\n");
        return 2;
    }
    g_sampleTheme = argv[1];
    const std::string corpus = argv[3];
    for (const char* folder : {"recent_file", "drag_payloads", "fuzz_stage_clipboard", "actor_paste", "actor_design"})
        std::filesystem::create_directories(corpus + "/" + folder);
    const bool ok = RecentFileSeeds(corpus) && DragSeeds(corpus) && StageSeeds(corpus) && DesignSeeds(corpus, argv[2]);
    if (!ok) std::fprintf(stderr, "studio_fuzz_seeds: a seed could not be written\n");
    return ok ? 0 : 1;
}
