#include "assets/core/VQAssetRenderers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "foundation/image/VQMemoryDIB.h"
#include "render/raster/VQRasterizer.h"
#include "script/exec/VQActionEngine.h"

namespace {
constexpr int32_t kLibraryFrameRate = 0x1E00;  // 30.0 in 8.8

// Holds the engine's time limit of one top-level run at the library budget while a
// library renderer runs scripts; a tighter limit already in force stays.
std::atomic<int64_t> g_stoppedRuns{0};

// Passes the engine's reports on and counts the runs a limit stopped (every report but
// an uncaught script exception).
class StoppedRunCounter : public VQActionTraceSink {
public:
    explicit StoppedRunCounter(VQActionTraceSink* next) : m_next(next) {}
    void Trace(const VQString& text) override {
        if (m_next) m_next->Trace(text);
    }
    void Report(const VQString& text) override {
        if (text.Find(u"Uncaught exception: ") != 0) ++g_stoppedRuns;
        if (m_next) m_next->Report(text);
    }

private:
    VQActionTraceSink* m_next;
};

class ScriptBudgetScope {
public:
    ScriptBudgetScope()
        : m_saved(VQActionEngine::Get().GetTimeLimit()), m_savedActions(VQActionEngine::Get().GetActionLimitPerRun()),
          m_savedSink(VQActionEngine::Get().GetTraceSink()), m_counter(m_savedSink) {
        VQActionEngine::Get().SetTraceSink(&m_counter);
        const std::chrono::milliseconds budget(VQAssetRenderer::kScriptBudgetMs);
        VQActionEngine::Get().SetTimeLimit(std::min(m_saved, budget));
        VQActionEngine::Get().SetActionLimitPerRun(std::min(m_savedActions, VQAssetRenderer::kScriptActionBudget));
    }
    ~ScriptBudgetScope() {
        VQActionEngine::Get().SetTraceSink(m_savedSink);
        VQActionEngine::Get().SetTimeLimit(m_saved);
        VQActionEngine::Get().SetActionLimitPerRun(m_savedActions);
    }
    ScriptBudgetScope(const ScriptBudgetScope&) = delete;
    ScriptBudgetScope& operator=(const ScriptBudgetScope&) = delete;

private:
    std::chrono::milliseconds m_saved;
    int64_t m_savedActions;
    VQActionTraceSink* m_savedSink;
    StoppedRunCounter m_counter;
};
}  // namespace

VQAssetRenderer::VQAssetRenderer() = default;

bool VQAssetRenderer::LoadMovieIntoClip(const VQString&, VQPlayerMovieClip*) {
    ++m_refusedLoads;
    return false;
}

void VQAssetRenderer::QueueLoadMovie(const VQString&, VQRenderActionMovieClip*, uint8_t) { ++m_refusedLoads; }

void VQAssetRenderer::QueueLoadMovieNum(const VQString&, int) { ++m_refusedLoads; }

VQRect VQAssetRenderer::Tick(int64_t time, bool render) {
    ScriptBudgetScope budget;
    return VQPresentationRenderer::Tick(time, render);
}

void VQAssetRenderer::UpdateNow() { Tick(GetStoredTime() + GetTimeBase(), false); }

void VQAssetRenderer::AdvanceOnce() {
    // Longer than the period of the slowest frame clock a movie can ask for.
    constexpr int64_t kStep = 1000;
    Tick(GetStoredTime() + GetTimeBase() + kStep, false);
}

void VQAssetRenderer::ReloadLibraryMovie() {
    ScriptBudgetScope budget;
    Reload();
}

int64_t VQAssetRenderer::GetStoppedRuns() { return g_stoppedRuns.load(); }

void VQAssetRenderer::ResetDirtyRegion() {
    if (!GetDirtyUnion().IsEmpty()) RenderInvalidRect();
}

void VQAssetRenderer::SetMovieBounds(const VQRect& twips) {
    m_movieBounds = twips;
    VQPresentationRenderer::SetMovieBounds(twips);
}

void VQAssetRenderer::OpenLibraryMovie(VQRenderDictionary* dictionary, bool privateCopy) {
    if (!dictionary) return;
    ScriptBudgetScope budget;
    OpenMovie(nullptr, dictionary, kLibraryFrameRate, privateCopy);
}

std::unique_ptr<VQAssetRenderer> VQCreateAssetRenderer(VQRenderDictionary* dictionary, const VQRect& boundsTwips,
                                                       const VQRect& viewPixels) {
    auto renderer = std::make_unique<VQAssetRenderer>();
    renderer->SetMovieBounds(boundsTwips);
    renderer->SetViewRect(viewPixels, false);
    renderer->OpenLibraryMovie(dictionary);
    return renderer;
}

bool VQCaptureRendererView(VQPresentationRenderer& renderer, VQMemoryDIB& out) {
    renderer.RenderAll();
    const VQRect view = renderer.GetViewRect();
    const VQMemoryDIB& target = renderer.GetMainRasterizer().GetTargetDIB();
    if (view.IsEmpty() || !target.IsValid()) return false;
    const int32_t width = std::min(view.right - view.left, target.GetWidth());
    const int32_t height = std::min(view.bottom - view.top, target.GetHeight());
    if (width <= 0 || height <= 0 || !out.Create(width, height, 32)) return false;
    for (int32_t y = 0; y < height; ++y) std::memcpy(out.GetRow(y), target.GetRow(y), size_t(width) * 4);
    return true;
}
