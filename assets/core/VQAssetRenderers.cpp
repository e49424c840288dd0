#include "assets/core/VQAssetRenderers.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "foundation/image/VQMemoryDIB.h"
#include "render/raster/VQRasterizer.h"
#include "script/exec/VQActionEngine.h"

namespace {
constexpr int32_t kLibraryFrameRate = 0x1E00;  // 30.0 in 8.8

// Holds the engine's time limit of one top-level run at the library budget while a
// library renderer runs scripts; a tighter limit already in force stays.
class ScriptBudgetScope {
public:
    ScriptBudgetScope()
        : m_saved(VQActionEngine::Get().GetTimeLimit()), m_savedActions(VQActionEngine::Get().GetActionLimitPerRun()) {
        const std::chrono::milliseconds budget(VQAssetRenderer::kScriptBudgetMs);
        VQActionEngine::Get().SetTimeLimit(std::min(m_saved, budget));
        VQActionEngine::Get().SetActionLimitPerRun(std::min(m_savedActions, VQAssetRenderer::kScriptActionBudget));
    }
    ~ScriptBudgetScope() {
        VQActionEngine::Get().SetTimeLimit(m_saved);
        VQActionEngine::Get().SetActionLimitPerRun(m_savedActions);
    }
    ScriptBudgetScope(const ScriptBudgetScope&) = delete;
    ScriptBudgetScope& operator=(const ScriptBudgetScope&) = delete;

private:
    std::chrono::milliseconds m_saved;
    int64_t m_savedActions;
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

void VQAssetRenderer::SetMovieBounds(const VQRect& twips) {
    m_movieBounds = twips;
    VQPresentationRenderer::SetMovieBounds(twips);
}

void VQAssetRenderer::OpenLibraryMovie(VQRenderDictionary* dictionary) {
    if (!dictionary) return;
    ScriptBudgetScope budget;
    OpenMovie(nullptr, dictionary, kLibraryFrameRate, false);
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
