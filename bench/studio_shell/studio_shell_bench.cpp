// The Studio's start-up work without a display.
//   bench_studio_shell [benchmark options]
//   bench_studio_shell --make-themes FOLDER [COUNT]   writes COUNT (100) theme files there
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>

#include "foundation/archive/VQArchive.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "foundation/storage/VQStorage.h"
#include "player/core/VQRenderer.h"
#include "player/headless/VQEngineSession.h"
#include "swf/text/VQRenderFontDef.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/fonts/VQFontDisplayWindow.h"
#include "studio/shell/frame/VQStudioFrameView.h"
#include "studio/shell/looks/VQLookPictureResource.h"
#include "studio/shell/splash/VQSplashPicture.h"
#include "studio/shell/themes/VQThemeIndex.h"

namespace {

// Theme files with a version 2 "THIN" record each, in nested folders of ten.
bool MakeThemes(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        // Ten files share a directory: theme 37 goes to group3/theme37.vqct. create_directories
        // also makes the missing parents and accepts a directory that already exists, so the call
        // can be repeated for each file.
        const std::string dir = folder + "/group" + std::to_string(i / 10);
        std::filesystem::create_directories(dir);
        VQStorage storage;
        if (!storage.Open(VQString::FromUtf8(dir + "/theme" + std::to_string(i) + ".vqct"), VQStorage::kOpenCreate))
            return false;
        VQArchive archive(&storage, VQArchive::store);
        // The writes below go into this stream, so it has to be open first. It is closed before
        // the storage that holds it.
        if (!archive.OpenStream(VQString(u"THIN"), VQStorage::kStreamWrite)) return false;
        archive.WriteU32(2);
        VQUniqueID id;
        id.Serialize(archive);
        archive.WriteU32(1);
        // The value repeats in each group: themes 7, 17 and 27 all write 7.
        archive.WriteU32(uint32_t(i % 10));
        archive.WriteU32(0);
        // The id written near the start of the record goes in a second time, so both places hold
        // the same value.
        id.Serialize(archive);
        for (const char16_t* text : {u"Theme", u"Designer", u"Company", u"Contact", u"Notes"}) archive << VQString(text);
        archive.CloseStream();
        storage.Close();
    }
    return true;
}

std::string ThemesFolder() {
    // The library may call a benchmark function several times while it settles the iteration
    // count. The static initializer runs once per process, so the later calls reuse the files
    // already written.
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vq-bench-themes-XXXXXX").string();
        // mkdtemp replaces the six X characters inside the string itself, so pattern holds the
        // real path afterwards. On failure the folder name is empty.
        if (!mkdtemp(pattern.data())) return std::string();
        MakeThemes(pattern, 100);
        return pattern;
    }();
    return folder;
}

void BM_ThemeIndexOf100Themes(benchmark::State& state) {
    const std::string folder = ThemesFolder();
    for (auto _ : state) {
        // A fresh index for each pass, so no pass starts with the records of the one before.
        VQThemeIndex index;
        index.Load(folder);
        if (index.GetRecords().size() != 100) state.SkipWithError("not every theme was indexed");
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_ThemeIndexOf100Themes)->Unit(benchmark::kMillisecond);

void BM_FrameViewDraw(benchmark::State& state) {
    VQStudioResources::Register();
    VQLookState lookState;
    lookState.picture = std::make_shared<VQLookPicture>(
        VQLookPictureFromResource(VQStudioResources::kStainlessPicture, VQStudioResources::kPictureType));
    // The view receives a bare pointer to the look. The look is declared first and therefore
    // destroyed after the view.
    auto look = VQVisualManager::Create(int32_t(state.range(0)), lookState);
    VQStudioFrameView view;
    view.SetLook(look.get());
    view.SetActiveFrame(VQWorkspaceFrame::startPage);
    view.Resize(1280, 800);
    for (auto _ : state) {
        view.Draw();
        benchmark::DoNotOptimize(view.GetSurface().Pixels().data());
    }
}
// DenseRange includes both ends, so 9109 to 9114 gives six runs and 9100 a seventh. Each number
// reaches the function as state.range(0).
BENCHMARK(BM_FrameViewDraw)->DenseRange(9109, 9114)->Arg(9100)->Unit(benchmark::kMillisecond);

void BM_SplashPicture(benchmark::State& state) {
    VQBuiltinMovies::Register();
    VQStudioResources::Register();
    // Built outside the loop, so starting the engine is not in the time per picture.
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType);
    for (auto _ : state) {
        VQSplashPicture picture;
        VQRenderSplashPicture(VQStudioResources::kSplashMovie, VQStudioResources::kMovieType, 1920,
                              VQStudioVersion{"2011.00.272", "2011.00.272"}, picture);
        benchmark::DoNotOptimize(picture.rgb.data());
    }
}
BENCHMARK(BM_SplashPicture)->Unit(benchmark::kMillisecond);

// The add-font dialog's sample page of a font: the page built (its font holds only the
// sample's glyphs) and drawn once. Counters: the font's glyphs and the peak resident
// memory the process reached (kB) while building.
class NoWindowHost : public VQRendererWindowHost {
public:
    void Repaint(const VQRect&) override {}
    // The timer requests do nothing here; the benchmark calls Tick itself.
    void StartTimer(uint32_t) override {}
    void StopTimer() override {}
    void SetCursorShape(VQCursorShape) override {}
    void GetClientSize(int32_t& width, int32_t& height) const override {
        width = 400;
        height = 300;
    }
};

long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    // rfind with position 0 tests only the start of the line. substr(6) drops "VmHWM:", and stol
    // skips the blanks and stops at the unit, so "VmHWM:   5120 kB" gives 5120. Without such a
    // line the result is 0.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void BM_FontSample(benchmark::State& state, const char16_t* familyName) {
    VQBuiltinMovies::Register();
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType);
    VQEnumerateFontFamilies();
    const VQFontFamily* family = VQFindFontFamily(familyName);
    if (!family || !family->GetRegular()) {
        state.SkipWithError("the font is not installed");
        return;
    }
    // The window takes the host and the clock, so both are declared before it and outlive it.
    NoWindowHost host;
    VQManualTimerClock clock;
    VQFontDisplayWindow window(host, clock, "WIN 0.1.001");
    window.Create();
    window.GetRendererWindow().FitViewToClient();
    // Writing 5 resets the process's peak resident size to its present size, so earlier benchmarks
    // don't count in peakKb. The unnamed stream is destroyed at the end of the statement, which
    // flushes the write before the loop starts.
    std::ofstream("/proc/self/clear_refs") << "5";
    for (auto _ : state) {
        window.ShowFont(*family->GetRegular());
        VQRenderer* player = window.GetRendererWindow().GetPlayer();
        // Passing the player its own current time draws the page without waiting for a clock to
        // advance.
        benchmark::DoNotOptimize(player->Tick(player->GetTime(), true));
    }
    state.counters["glyphs"] = double(window.GetSampleFont() ? window.GetSampleFont()->GetGlyphCount() : 0);
    state.counters["peakKb"] = double(PeakResidentKb());
}
// The second argument becomes part of the run's name, the third is passed as familyName.
BENCHMARK_CAPTURE(BM_FontSample, DejaVuSans, u"DejaVu Sans")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontSample, WenQuanYiMicroHei, u"WenQuanYi Micro Hei")->Unit(benchmark::kMillisecond);

// For comparison: the same CJK font with every glyph it has, as a font built for a
// movie's whole character range is.
void BM_WholeFontBuild(benchmark::State& state) {
    VQEnumerateFontFamilies();
    const VQFontFamily* family = VQFindFontFamily(u"WenQuanYi Micro Hei");
    if (!family || !family->GetRegular()) {
        state.SkipWithError("the font is not installed");
        return;
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    int32_t glyphs = 0;
    for (auto _ : state) {
        auto* font = new VQRenderFontDef(1, nullptr, VQRenderFontDef::kTagFont2);
        // The reference taken here is given back by Release at the end of the pass, so the glyph
        // count has to be read before that.
        font->SetRefCounted();
        font->AddRef();
        font->BuildFromSystemFont(*family->GetRegular(), false, false);
        glyphs = font->GetGlyphCount();
        font->Release();
    }
    state.counters["glyphs"] = double(glyphs);
    state.counters["peakKb"] = double(PeakResidentKb());
}
// A single pass, so peakKb is the peak of one build.
BENCHMARK(BM_WholeFontBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Handled before the library parses the arguments. A COUNT that isn't a number becomes 0
    // through atoi: no file is written and the exit status is still 0.
    if (argc >= 3 && std::strcmp(argv[1], "--make-themes") == 0)
        return MakeThemes(argv[2], argc >= 4 ? atoi(argv[3]) : 100) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
