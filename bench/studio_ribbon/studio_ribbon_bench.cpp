// The Studio's ribbon without a display.
//   bench_studio_ribbon [benchmark options]
#include <benchmark/benchmark.h>

#include "player/headless/VQEngineSession.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/looks/VQLookPictureResource.h"
#include "studio/shell/ribbon/VQRibbonActionCategories.h"
#include "studio/shell/ribbon/VQRibbonCaptionMovie.h"
#include "studio/shell/ribbon/VQRibbonView.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"
#include "studio/shell/tests/ribbon_script_objects.h"

namespace {

// The whole ribbon as the frame builds it at creation, with both categories of first use.
void BM_BuildStudioRibbon(benchmark::State& state) {
    for (auto _ : state) {
        // A new ribbon on each pass, so that no pass starts from a model already filled; its
        // destruction is timed too.
        VQStudioRibbon ribbon;
        ribbon.BuildRibbon();
        ribbon.BuildTextToolsCategory();
        ribbon.BuildPrintOptionsCategory();
        benchmark::DoNotOptimize(ribbon.GetModel().GetCategoryCount());
    }
}
BENCHMARK(BM_BuildStudioRibbon);

// Wraps a value in the object that describes one control, together with its title and variable
// name. It takes over the value, so a caller passes a temporary or moves its own.
std::unique_ptr<TestScriptValue> Control(const char* title, std::unique_ptr<TestScriptValue> value,
                                         const char* variable) {
    auto control = TestScriptValue::Object();
    control->Set("VQTitle", TestScriptValue::Text(title));
    control->Set("VQValue", std::move(value));
    control->Set("VQVariableName", TestScriptValue::Text(variable));
    return control;
}

// A theme asset's category of two panels: numbers, a slider, text, a colour, a date, a
// choice, a gallery of four pictures and the font and paragraph tools.
void BM_RebuildThemeCategory(benchmark::State& state) {
    TestDictionary dictionary;
    for (int i = 0; i < 4; ++i) {
        // The names look0 to look3 tie these bitmaps to the gallery below, whose entries are the
        // same strings. The colours run from 0xFF204080 to 0xFF204083, so no two pictures are
        // alike.
        dictionary.bitmaps["look" + std::to_string(i)] =
            std::make_unique<TestBitmapDefinition>(static_cast<uint64_t>(i + 1), 128, 0xFF204080u + i);
    }
    TestAsset asset;
    asset.name = "VQFancyEffect";
    // The asset only points at the dictionary, which is declared first and so outlives it.
    asset.dictionary = &dictionary;
    asset.properties = TestScriptValue::Object();
    asset.properties->Set("VQCategoryName", TestScriptValue::Text("Effects"));
    auto panels = TestScriptValue::Array();
    // A panel is an array that also carries a name: the controls are its elements, and VQPanelName
    // is a named property beside them.
    auto motion = TestScriptValue::Array();
    motion->Set("VQPanelName", TestScriptValue::Text("Motion"));
    motion->Push(Control("Speed", TestScriptValue::Number(5), "speed"));
    // Push returns a reference to the control now inside the panel, so the slider's range can
    // still be added after the control was moved in.
    auto& slider = motion->Push(Control("Size", TestScriptValue::Number(40), "size"));
    slider.Set("VQUseSlider", TestScriptValue::Boolean(true));
    slider.Set("VQMinimumValue", TestScriptValue::Number(0));
    slider.Set("VQMaximumValue", TestScriptValue::Number(100));
    motion->Push(Control("Caption", TestScriptValue::Text("Hello"), "caption"));
    auto tint = TestScriptValue::Make(VQRibbonScriptType::Color);
    tint->m_number = 0x336699;
    motion->Push(Control("Tint", std::move(tint), "tint"));
    motion->Push(Control("When", TestScriptValue::Make(VQRibbonScriptType::Date), "when"));
    // Like looks further down, this is an array of texts; the difference is that none of these
    // words names a bitmap in the dictionary.
    auto choices = TestScriptValue::Array();
    for (const char* choice : {"Slow", "Medium", "Fast"}) choices->Push(TestScriptValue::Text(choice));
    motion->Push(Control("Pace", std::move(choices), "pace"));
    auto looks = TestScriptValue::Array();
    for (int i = 0; i < 4; ++i) looks->Push(TestScriptValue::Text("look" + std::to_string(i)));
    motion->Push(Control("Look", std::move(looks), "look"));
    // The move leaves motion empty, so the panel's controls have to be pushed before this.
    panels->Push(std::move(motion));
    auto text = TestScriptValue::Array();
    text->Set("VQPanelName", TestScriptValue::Text("Text"));
    auto format = TestScriptValue::Make(VQRibbonScriptType::TextFormat);
    for (const char* property : {"font", "size", "bold", "italic", "underline", "color", "bullet", "blockIndent",
                                 "leading", "align"}) {
        // An empty object is enough to make the property present; no font, size or colour is given
        // a value here.
        format->Set(property, TestScriptValue::Object());
    }
    auto& formatControl = text->Push(Control("Body", std::move(format), "body"));
    formatControl.Set("VQTextFormatMode", TestScriptValue::Text("VQFTMBoth"));
    panels->Push(std::move(text));
    asset.properties->Set("VQPanels", std::move(panels));

    // These live across the passes: the first rebuild starts from an empty model, and later ones
    // from what the pass before left in the model and the id pools.
    VQRibbonModel model;
    VQRibbonIdPools pools;
    VQRibbonActionCategories categories(model, pools);
    for (auto _ : state) benchmark::DoNotOptimize(categories.BuildCustomActionCategory(asset));
    // A total over the whole run, not a figure per pass: if each rebuild decoded the picture
    // again, it would grow with the iteration count.
    state.counters["decodes"] = dictionary.bitmaps["look0"]->decodes;
}
BENCHMARK(BM_RebuildThemeCategory);

// The whole bar 1280 pixels wide in the Blue Stainless look: the Presentation and
// Settings categories shown, one active, the caption movie laid over it. Layout (the
// window's part after a change of the model) and the paint alone.
struct RegisteredResources {
    // This sits in a base class because bases are constructed before members: the movies are
    // registered by the time the engine member of PaintedRibbon, which is given their ids, is
    // constructed.
    RegisteredResources() {
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
    }
};
struct PaintedRibbon : RegisteredResources {
    // Members are initialised in the order of their declaration, whatever the order written here.
    // The ribbon must therefore stay declared before the view, which takes its model.
    PaintedRibbon()
        : engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType, 1),
          movie([](int32_t) {}), view(ribbon.GetModel(), {}) {
        movie.Load(VQStudioResources::kCaptionMovie, VQStudioResources::kMovieType, 1000);
        ribbon.BuildRibbon();
        ribbon.SelectMainCategory(1);
        // The picture goes in before Create is handed the state.
        lookState.picture = std::make_shared<VQLookPicture>(
            VQLookPictureFromResource(VQStudioResources::kStainlessPicture, VQStudioResources::kPictureType));
        look = VQVisualManager::Create(9110, lookState);
        // The view is given plain pointers; the look and the movie remain owned by this struct.
        view.SetLook(look.get());
        view.SetCaptionMovie(&movie);
        view.Resize(1280);
    }
    VQEngineSession engine;
    VQRibbonCaptionMovie movie;
    VQStudioRibbon ribbon;
    VQRibbonView view;
    VQLookState lookState;
    std::unique_ptr<VQVisualManager> look;
};

void BM_LayOutAndPaintRibbon(benchmark::State& state) {
    PaintedRibbon painted;
    for (auto _ : state) {
        // Construction lies outside the loop, so only the update is timed. The model does not
        // change between passes, and reading a pixel keeps the result in use.
        painted.view.Update();
        benchmark::DoNotOptimize(painted.view.GetSurface().Pixel(0, 0));
    }
}
BENCHMARK(BM_LayOutAndPaintRibbon)->Unit(benchmark::kMicrosecond);

void BM_PaintRibbonAfterCaptionTick(benchmark::State& state) {
    PaintedRibbon painted;
    for (auto _ : state) {
        // Update is not called here, so set against the benchmark above this shows what a caption
        // redraw costs by itself.
        painted.view.RedrawCaption();
        benchmark::DoNotOptimize(painted.view.GetSurface().Pixel(0, 0));
    }
}
BENCHMARK(BM_PaintRibbonAfterCaptionTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
