// Text fields with 100 KB of real prose (the opening books of the King James Bible, a
// public-domain text that Debian's bible-kjv package prints) in a 400-pixel-wide field
// with word wrap, in the installed serif face: setting the text (records and layout),
// one layout pass, and typing at the end of the text (a key through the player's key
// entry, which lays the text out again) at the end and in the middle, a script's scroll,
// Page Down and Page Up in the focused field, and setTextFormat on a range of the prose.
//
// Beside the prose: setTextFormat on a 4,000-character field whose formats carry 10,000
// tab stops (the layout must not copy the stops of every run), the heap that 4,000 runs
// of different colours keep when each is given a thousand tab stops by a setTextFormat of
// its own (the runs share the stops), and the heap that 1 MB of htmlText takes (plain
// prose, markup that repeats a few formats, and tags of different colours nested without
// end), measured with the C library's allocation statistics and reported as bytes of heap
// per byte of htmlText.
//
// The prose comes from "bible -f gen1:1-50:26 ex1:1-40:38" when the program is installed
// (apt-get install bible-kjv), else from the file VQ_BENCH_PROSE names.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/text/VQRenderActionTextField.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/value/VQActionHeap.h"
#include "swf/timeline/VQRenderPlaceObject.h"

// Every allocation of the program goes through these, which keep the bytes in use and the
// most that were in use since the last reset.
namespace {
std::atomic<size_t> g_heapInUse{0};
std::atomic<size_t> g_heapPeak{0};

void* CountedAllocation(size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    const size_t now = g_heapInUse.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
    size_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void CountedRelease(void* block) {
    if (!block) return;
    g_heapInUse.fetch_sub(malloc_usable_size(block));
    std::free(block);
}
}  // namespace

void* operator new(size_t size) { return CountedAllocation(size); }
void* operator new[](size_t size) { return CountedAllocation(size); }
void operator delete(void* block) noexcept { CountedRelease(block); }
void operator delete[](void* block) noexcept { CountedRelease(block); }
void operator delete(void* block, size_t) noexcept { CountedRelease(block); }
void operator delete[](void* block, size_t) noexcept { CountedRelease(block); }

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

// One key a pass into the focused field: a letter, then a Backspace that takes it back.
void TypeAndTakeBack(benchmark::State& state, Stage& stage) {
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
    TypeAndTakeBack(state, stage);
}

// Typing in the middle of the prose: the caret a third of the way in, one key a pass.
void BM_TypeInTheMiddle(benchmark::State& state) {
    if (!CheckProse(state)) return;
    Stage stage;
    stage.field->SetText(Prose());
    stage.player.GetSelectionObject()->SetFocus(stage.field);
    const int32_t at = int32_t(Prose().GetLength() / 3);
    stage.field->SetSelection(at, at);
    TypeAndTakeBack(state, stage);
}

// A script's scroll of the prose field to a line, and back to the top; then the layout
// values a script reads (bottomScroll after the change).
void BM_ScrollProse(benchmark::State& state) {
    if (!CheckProse(state)) return;
    Stage stage;
    stage.field->SetText(Prose());
    stage.field->LayoutPass(false);
    const double lines = double(stage.field->GetLines().size());
    double line = 1;
    for (auto _ : state) {
        line = line + 97 > lines ? 1 : line + 97;
        stage.field->SetScroll(line);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Page Down and Page Up keys in the focused prose field (the caret follows the page).
void BM_PageThroughProse(benchmark::State& state) {
    if (!CheckProse(state)) return;
    Stage stage;
    stage.field->SetText(Prose());
    stage.player.GetSelectionObject()->SetFocus(stage.field);
    int pages = 0;
    for (auto _ : state) {
        const bool down = (pages / 50) % 2 == 0;
        stage.player.OnKey(down ? 0x22 : 0x21, 0, 6, nullptr);
        ++pages;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// A format with the property given, counted and held by the value.
VQRenderActionObject FormatWith(VQRenderer& player, VQRenderActionTextFormat::Property p,
                                const VQRenderActionObject& value) {
    VQRenderActionObject held(VQRenderActionTextFormat::Create(&player));
    VQRenderActionTextFormat::From(&held)->SetProperty(p, value);
    return held;
}

void BM_SetTextFormatWithManyTabStops(benchmark::State& state) {
    // What an earlier run of the benchmark left for the safe point goes first.
    VQGetActionHeap().ProcessZeroList();
    Stage stage;
    stage.field->SetText(VQString(std::u16string(4000, u'a')));
    VQRenderActionObject stops(VQRenderActionArray::Create(&stage.player));
    for (int i = 0; i < 10000; ++i) VQRenderActionArray::From(&stops)->AppendValue(VQRenderActionObject(i * 10));
    const VQRenderActionObject tabs = FormatWith(stage.player, VQRenderActionTextFormat::kTabStops, stops);
    stage.field->ApplyTextFormat(VQRenderActionTextFormat::From(&tabs), 0, -1);
    // Every other character a run of its own.
    const VQRenderActionObject bold = FormatWith(stage.player, VQRenderActionTextFormat::kBold, VQRenderActionObject(true));
    for (int32_t i = 0; i < 4000; i += 2) {
        stage.field->ApplyTextFormat(VQRenderActionTextFormat::From(&bold), i, i + 1);
        VQGetActionHeap().ProcessZeroList();
    }
    const VQRenderActionObject size = FormatWith(stage.player, VQRenderActionTextFormat::kSize, VQRenderActionObject(14));
    int32_t at = 1;
    for (auto _ : state) {
        stage.field->ApplyTextFormat(VQRenderActionTextFormat::From(&size), at, at + 1);
        at = (at + 2) % 4000;
        // The formats the call replaced go at the next safe point, as between frames
        // (else they pile up in the heap: gigabytes in a minute).
        state.PauseTiming();
        VQGetActionHeap().ProcessZeroList();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// A setTextFormat a character over 4,000 characters, each of its own colour and all with
// the same thousand tab stops: the heap the runs keep, per run.
void BM_TabStopRunsHeap(benchmark::State& state) {
    constexpr int32_t kRuns = 4000, kStops = 1000;
    double keptPerRun = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VQGetActionHeap().ProcessZeroList();
        Stage stage;
        stage.field->SetText(VQString(std::u16string(size_t(kRuns), u'a')));
        VQRenderActionObject stops(VQRenderActionArray::Create(&stage.player));
        for (int i = 1; i <= kStops; ++i) VQRenderActionArray::From(&stops)->AppendValue(VQRenderActionObject(i * 5));
        VQRenderActionObject format = FormatWith(stage.player, VQRenderActionTextFormat::kTabStops, stops);
        VQGetActionHeap().ProcessZeroList();
        const size_t before = g_heapInUse.load();
        state.ResumeTiming();
        for (int32_t i = 0; i < kRuns; ++i) {
            VQRenderActionTextFormat::From(&format)->SetProperty(VQRenderActionTextFormat::kColor, VQRenderActionObject(i));
            stage.field->ApplyTextFormat(VQRenderActionTextFormat::From(&format), i, i + 1);
            if (i % 100 == 0) VQGetActionHeap().ProcessZeroList();
        }
        state.PauseTiming();
        VQGetActionHeap().ProcessZeroList();
        keptPerRun = double(g_heapInUse.load() - before) / kRuns;
        state.ResumeTiming();
    }
    state.counters["kept_per_run"] = keptPerRun;
    state.counters["stops"] = kStops;
}

// setTextFormat of a 200-character range in the middle of the prose (bold on, then
// off), which lays the text out again.
void BM_SetTextFormatOnProseRange(benchmark::State& state) {
    if (!CheckProse(state)) return;
    Stage stage;
    stage.field->SetText(Prose());
    stage.field->LayoutPass(false);
    const VQRenderActionObject bold = FormatWith(stage.player, VQRenderActionTextFormat::kBold, VQRenderActionObject(true));
    const VQRenderActionObject plain = FormatWith(stage.player, VQRenderActionTextFormat::kBold, VQRenderActionObject(false));
    const int32_t at = int32_t(Prose().GetLength() / 2);
    bool on = true;
    for (auto _ : state) {
        stage.field->ApplyTextFormat(VQRenderActionTextFormat::From(on ? &bold : &plain), at, at + 200);
        stage.field->LayoutPass(false);
        on = !on;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// 1 MB of htmlText of the kind asked for; the most heap that setting it took, and what it
// keeps once set, per character of htmlText.
void HtmlTextHeap(benchmark::State& state, const std::function<std::u16string(int)>& piece) {
    std::u16string html;
    for (int i = 0; html.size() < 1024 * 1024; ++i) html += piece(i);
    const VQString text(html);
    double peakPerChar = 0, keptPerChar = 0, keptPerTextChar = 0, characters = 0, lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Stage stage;
        const size_t before = g_heapInUse.load();
        g_heapPeak.store(before);
        state.ResumeTiming();
        stage.field->SetMember(u"htmlText", VQRenderActionObject(text));
        stage.field->LayoutPass(false);
        state.PauseTiming();
        peakPerChar = double(g_heapPeak.load() - before) / double(html.size());
        keptPerChar = double(g_heapInUse.load() - before) / double(html.size());
        characters = double(stage.field->GetCharacters().GetCount());
        lines = double(stage.field->GetLines().size());
        keptPerTextChar = double(g_heapInUse.load() - before) / characters;
        state.ResumeTiming();
    }
    state.counters["peak_per_html_char"] = peakPerChar;
    state.counters["kept_per_html_char"] = keptPerChar;
    state.counters["kept_per_text_char"] = keptPerTextChar;
    state.counters["text_chars"] = characters;
    state.counters["lines"] = lines;
    state.counters["html_chars"] = double(html.size());
}

void HtmlTextHeap(benchmark::State& state, const std::u16string& piece) {
    HtmlTextHeap(state, [&piece](int) { return piece; });
}

void BM_HtmlTextMarkupHeap(benchmark::State& state) {
    HtmlTextHeap(state, u"<b>a</b><font size='20' color='#00ff00'>b<i>c</i></font>d<br>");
}

// Tags of different colours, each around one character, never closed.
void BM_HtmlTextNestedHeap(benchmark::State& state) {
    HtmlTextHeap(state, [](int i) { return std::u16string(VQString::Formatted(u"<font color='#%06x'>x", i & 0xFFFFFF).c_str()); });
}

void BM_HtmlTextProseHeap(benchmark::State& state) {
    if (!CheckProse(state)) return;
    HtmlTextHeap(state, std::u16string(Prose().View()));
}

BENCHMARK(BM_SetProse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutProse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAtTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeInTheMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollProse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageThroughProse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetTextFormatWithManyTabStops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetTextFormatOnProseRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabStopRunsHeap)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HtmlTextMarkupHeap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HtmlTextNestedHeap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HtmlTextProseHeap)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
