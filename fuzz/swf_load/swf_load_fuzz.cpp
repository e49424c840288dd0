// Loads a movie from memory, locks and draws every definition it holds, writes it back
// and loads the written movie again. Every input must end in a loaded movie or a clear
// refusal, never in a crash, a hang, a leak or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "fuzz/render_definitions/RenderFuzzSupport.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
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

// A player for the buttons' hit areas, which draw only for an object with one.
class FuzzPlayer : public VQRenderPlayerServices {
public:
    void SetMovieBounds(const VQRect&) override {}
    void SetViewRect(const VQRect&, bool) override {}
    void SetBackgroundColor(uint32_t, bool) override {}
    bool IsInitActionDone(const VQRenderSpriteDef*) const override { return true; }
    void MarkInitActionDone(const VQRenderSpriteDef*) override {}
    VQRenderSoundChannelServices* CreateSoundChannel() override { return nullptr; }
    bool StartSoundChannel(VQRenderSoundChannelServices*) override { return false; }
    bool IsStartSoundSuppressed() const override { return true; }
    bool IsSecondRasterizerActive() const override { return false; }
    int32_t IncrementDepthCounter() override { return ++m_depth; }
    void SetDepthCounter(int32_t value) override { m_depth = value; }

private:
    int32_t m_depth = 0;
};

class PlayerDrawTarget : public FuzzDrawTarget {
public:
    VQRenderPlayerServices* GetPlayer() override { return &player; }
    FuzzPlayer player;
};

// Every definition, locked (which decodes it), drawn plainly and with a colour transform,
// and unlocked.
void DrawEveryDefinition(VQRenderDictionary* dictionary) {
    InitRasterWorkers(2);
    std::vector<VQRenderDefinition*> definitions;
    dictionary->ForEachDefinition([&](int32_t, VQRenderDefinition* d) {
        if (d) definitions.push_back(d);
    });
    for (VQRenderDefinition* d : definitions) {
        d->Lock();
        PlayerDrawTarget target;
        VQRenderColorTransform transform;
        transform.alphaMult = 200;
        transform.UpdateIdentityFlag();
        d->Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr);
        d->Render(&target, VQRenderMatrix(1 << 15, 0, 0, 1 << 15, 40, 40), &transform, false, nullptr, nullptr);
        target.rasterizer.Render();
        d->Unlock();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Movie movie;
    if (!movie.Load(data, size)) return 0;
    DrawEveryDefinition(movie.dictionary);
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
