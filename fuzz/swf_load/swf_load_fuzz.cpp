// Loads a movie from memory, decodes its fonts and texts, writes it back and loads the
// written movie again. Every input must end in a loaded movie or a clear refusal, never
// in a crash, a leak or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

struct Movie {
    Movie() {
        dictionary = new VQRenderDictionary;
        dictionary->SetRefCounted();
        dictionary->AddRef();
        root = new VQRenderSpriteDef(-1, 0, dictionary);
        root->SetRefCounted();
        dictionary->SetDefinition(-1, root);
    }
    ~Movie() { dictionary->Release(); }
    bool Load(const uint8_t* data, size_t size) {
        return filter.LoadMemory(data, uint32_t(size), -1, nullptr, dictionary, root, false);
    }
    VQRenderDictionary* dictionary;
    VQRenderSpriteDef* root;
    VQRenderSWFFilter filter;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Movie movie;
    if (!movie.Load(data, size)) return 0;
    // Fonts and static texts decode their bodies on first use.
    movie.dictionary->ForEachDefinition([](int32_t, VQRenderDefinition* d) {
        if (!VQDynamicCast<VQRenderFontDef>(d) && !VQDynamicCast<VQRenderTextDef>(d)) return;
        d->Lock();
        d->Unlock();
    });
    VQMemoryFile written(4096);
    try {
        VQArchive archive(&written, VQArchive::store | VQArchive::swfTagMode);
        VQRenderSWFFilter writer;
        writer.SaveToArchive(archive, movie.dictionary, movie.filter.GetBackgroundColor(), movie.filter.GetFrameRect(),
                             size > 0 && data[0] == 'C', false);
        archive.Close();
    } catch (const VQException&) {
        return 0;  // a model the writer refuses is reported, not crashed on
    }
    Movie again;
    again.Load(written.GetData(), uint32_t(written.GetLength()));
    return 0;
}
