// Text fields with 100 KB of real prose (the opening books of the King James Bible, a
// public-domain text that Debian's bible-kjv package prints) in a 400-pixel-wide field
// with word wrap, in the installed serif face: setting the text (records and layout),
// one layout pass, and typing at the end of the text (a key through the player's key
// entry, which lays the text out again).
//
// The prose comes from "bible -f gen1:1-50:26 ex1:1-40:38" when the program is installed
// (apt-get install bible-kjv), else from the file VQ_BENCH_PROSE names.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/text/VQRenderActionTextField.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "swf/timeline/VQRenderPlaceObject.h"

namespace {
constexpr size_t kProseBytes = 100 * 1024;

std::string ReadProse() {
    std::string text;
    if (const char* path = std::getenv("VQ_BENCH_PROSE")) {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (FILE* pipe = popen("bible -f gen1:1-50:26 ex1:1-40:38 2>/dev/null", "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    if (text.size() > kProseBytes) text.resize(kProseBytes);
    return text;
}

const VQString& Prose() {
    static const VQString prose = VQString::FromUtf8(ReadProse());
    return prose;
}

// A player with an empty level and one input field 400 pixels wide.
struct Stage {
    Stage() {
        InitRasterWorkers(1);
        player.SetMovieBounds(VQRect(0, 0, 11000, 8000));
        player.SetViewRect(VQRect(0, 0, 550, 400), false);
        VQRenderDictionary* dictionary = nullptr;
        VQRenderSpriteDef* sprite = nullptr;
        VQPlayerMovieClip* root = nullptr;
        player.CreateEmptyLevel(0, 12 << 8, &dictionary, &sprite, &root);
        VQRenderPlaceObject placement(-4, 1, VQRenderMatrix());
        placement.SetInstanceName(u"field");
        placement.SetPlaceFlags(VQRenderPlaceObject::flagHasCharacter | VQRenderPlaceObject::flagHasName);
        const VQRect rect(0, 0, 400 * 20, 300 * 20);
        field = dynamic_cast<VQRenderActionTextField*>(root->PlaceChild(placement, true, true, &rect));
        field->SetMember(u"wordWrap", VQRenderActionObject(true));
        field->SetMember(u"type", VQRenderActionObject(u"input"));
    }
    VQRenderer player;
    VQRenderActionTextField* field = nullptr;
};

bool CheckProse(benchmark::State& state) {
    if (Prose().GetLength() >= 1000) return true;
    state.SkipWithError("no prose: install bible-kjv or set VQ_BENCH_PROSE");
    return false;
}

void BM_SetProse(benchmark::State& state) {
    if (!CheckProse(state)) return;
    Stage stage;
    for (auto _ : state) {
        stage.field->SetText(u"");
        stage.field->SetText(Prose());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Prose().GetLength() * 2);
    state.counters["lines"] = double(stage.field->GetLines().size());
}

void BM_LayoutProse(benchmark::State& state) {
    if (!CheckProse(state)) return;
    Stage stage;
    stage.field->SetText(Prose());
    for (auto _ : state) stage.field->LayoutPass(false);
    state.SetBytesProcessed(int64_t(state.iterations()) * Prose().GetLength() * 2);
}

void BM_TypeAtTheEnd(benchmark::State& state) {
    if (!CheckProse(state)) return;
    Stage stage;
    stage.field->SetText(Prose());
    stage.player.GetSelectionObject()->SetFocus(stage.field);
    stage.player.m_host.keyState = [](uint16_t key, bool& down, bool& toggled) {
        down = key == 17;  // control: End goes to the end of the text
        toggled = false;
    };
    stage.player.OnKey(0x23, 0, 6, nullptr);
    stage.player.m_host.keyState = nullptr;
    // One key a pass: a letter, then a Backspace that takes it back.
    bool type = true;
    for (auto _ : state) {
        if (type)
            stage.player.OnKey('A', 'a', 6, nullptr);
        else
            stage.player.OnKey(8, 8, 6, nullptr);
        type = !type;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_SetProse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutProse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAtTheEnd)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
