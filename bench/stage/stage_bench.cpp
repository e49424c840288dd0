// A frame of the stage's window at 1920 x 1080 while an actor is dragged: the pointer
// moves, the window works out what changed, and the rectangles it asks to be put on
// screen are copied out as a paint would. Against it, a whole frame: the stage drawn
// again and the whole pane copied. Counters: the pixels copied per frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/headless/VQEngineSession.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/shell/stage/VQStageWindow.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;

// Paints what the window asks for at once, as the toolkit's paint would.
class PaintingHost : public VQStudioStagePaneHost {
public:
    VQStageWindow* window = nullptr;
    std::vector<uint8_t> screen = std::vector<uint8_t>(size_t(kWidth) * kHeight * 3);
    uint64_t pixels = 0;
    void RepaintPane(const VQRect& r) override {
        if (!window || r.right <= r.left || r.bottom <= r.top) return;
        window->CopyPixels(r, &screen[(size_t(r.top) * kWidth + size_t(r.left)) * 3], size_t(kWidth) * 3);
        pixels += uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top);
    }
    void StartPaneTimer(uint32_t) override {}
    void StopPaneTimer() override {}
    void SetPaneCursor(int32_t) override {}
    void PostCommand(uint32_t) override {}
};

struct Stage {
    VQEngineSession engine{VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType,
                           1};
    VQDocumentHost documentHost;
    PaintingHost host;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageWindow> window;
    std::string folder;

    Stage() {
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        folder = std::filesystem::temp_directory_path() / ("bench_stage_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "/sample.vqct",
                                   std::filesystem::copy_options::overwrite_existing);
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        doc->LoadThemeFile(VQString::FromUtf8(folder + "/sample.vqct"), true, true);
        doc->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation);
        window = std::make_unique<VQStageWindow>(host, *doc);
        host.window = window.get();
        window->OnSize(kWidth, kHeight);
    }
    ~Stage() {
        host.window = nullptr;
        window.reset();
        doc.reset();
        std::filesystem::remove_all(folder);
    }
    // The middle of the scene's actor, in pane pixels.
    VQPoint ActorMiddle() {
        for (auto* e = doc->GetRenderer()->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next) {
            VQString path;
            e->instance->GetPath(path);
            if (path.Find(u".VQA") < 0) continue;
            e->instance->EnsureBounds();
            const VQRect r = e->instance->GetGlobalRect();
            const VQPoint view =
                doc->GetRenderer()->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            return VQPoint(view.x + window->GetStageRect().left, view.y + window->GetStageRect().top);
        }
        return VQPoint(kWidth / 2, kHeight / 2);
    }
};

// The pointer drags the selected actor to and fro; each step is one frame.
void BM_StageFrameWhileDragging(benchmark::State& state) {
    Stage stage;
    const VQPoint middle = stage.ActorMiddle();
    stage.window->OnMouse(middle.x, middle.y, 4, true, 0);
    stage.window->OnMouse(middle.x, middle.y, 5, false, 0);
    stage.window->OnMouse(middle.x, middle.y, 4, true, 0);
    int step = 0;
    stage.host.pixels = 0;
    for (auto _ : state) {
        const int offset = 10 + (step++ % 40) * 3;
        stage.window->OnMouse(middle.x + offset, middle.y + offset / 2, 3, true, 0);
    }
    state.counters["pixels/frame"] = double(stage.host.pixels) / double(std::max(step, 1));
    stage.window->OnMouse(middle.x, middle.y, 5, false, 0);
}
BENCHMARK(BM_StageFrameWhileDragging)->Unit(benchmark::kMillisecond);

// The whole stage drawn again and the whole pane copied.
void BM_StageWholeFrame(benchmark::State& state) {
    Stage stage;
    stage.host.pixels = 0;
    int frames = 0;
    for (auto _ : state) {
        stage.doc->GetRenderer()->RenderAll();
        stage.host.RepaintPane(VQRect(0, 0, kWidth, kHeight));
        ++frames;
    }
    state.counters["pixels/frame"] = double(stage.host.pixels) / double(std::max(frames, 1));
}
BENCHMARK(BM_StageWholeFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
