/*
 * Plays a library dictionary as a movie, refusing and counting requests to load other movies, and
 * opens a script budget around opening, reloading and ticking. VQCreateAssetRenderer sets the
 * bounds and view before it opens the movie; Tick then advances it, directly or through UpdateNow
 * and AdvanceOnce, and VQCaptureRendererView draws a renderer's view and copies the pixels out.
 */
#include "assets/core/VQAssetRenderers.h"

#include "assets/core/VQAssetScriptBudget.h"

#include <algorithm>
#include <cstring>

#include "foundation/image/VQMemoryDIB.h"
#include "render/raster/VQRasterizer.h"

namespace {
constexpr int32_t kLibraryFrameRate = 0x1E00;  // 30.0 in 8.8
}  // namespace

VQAssetRenderer::VQAssetRenderer() = default;

bool VQAssetRenderer::LoadMovieIntoClip(const VQString&, VQPlayerMovieClip*) {
    ++m_refusedLoads;
    return false;
}

void VQAssetRenderer::QueueLoadMovie(const VQString&, VQRenderActionMovieClip*, uint8_t) { ++m_refusedLoads; }

void VQAssetRenderer::QueueLoadMovieNum(const VQString&, int) { ++m_refusedLoads; }

VQRect VQAssetRenderer::Tick(int64_t time, bool render) {
    // A job a runaway script spent runs no more scripts: it ends with an error.
    if (VQAssetScriptBudget::IsSpent()) return VQRect();
    // A named local, so that it lasts until the base Tick has returned; an unnamed temporary would
    // end at once.
    VQAssetScriptBudget::Run budget;
    return VQPresentationRenderer::Tick(time, render);
}

void VQAssetRenderer::UpdateNow() { Tick(GetStoredTime() + GetTimeBase(), false); }

void VQAssetRenderer::AdvanceOnce() {
    // Longer than the period of the slowest frame clock a movie can ask for.
    constexpr int64_t kStep = 1000;
    Tick(GetStoredTime() + GetTimeBase() + kStep, false);
}

void VQAssetRenderer::ReloadLibraryMovie() {
    VQAssetScriptBudget::Run budget;
    Reload();
}

int64_t VQAssetRenderer::GetStoppedRuns() { return VQAssetScriptBudget::GetStoppedRuns(); }

void VQAssetRenderer::ResetDirtyRegion() {
    // Pending changes are drawn rather than discarded; with nothing dirty there is no render.
    if (!GetDirtyUnion().IsEmpty()) RenderInvalidRect();
}

void VQAssetRenderer::SetMovieBounds(const VQRect& twips) {
    m_movieBounds = twips;
    VQPresentationRenderer::SetMovieBounds(twips);
}

void VQAssetRenderer::OpenLibraryMovie(VQRenderDictionary* dictionary, bool privateCopy) {
    if (!dictionary) return;
    VQAssetScriptBudget::Run budget;
    OpenMovie(nullptr, dictionary, kLibraryFrameRate, privateCopy);
}

std::unique_ptr<VQAssetRenderer> VQCreateAssetRenderer(VQRenderDictionary* dictionary, const VQRect& boundsTwips,
                                                       const VQRect& viewPixels) {
    auto renderer = std::make_unique<VQAssetRenderer>();
    renderer->SetMovieBounds(boundsTwips);
    renderer->SetViewRect(viewPixels, false);
    // A null dictionary is ignored there, so the caller still gets a renderer, but with no movie
    // opened.
    renderer->OpenLibraryMovie(dictionary);
    return renderer;
}

bool VQCaptureRendererView(VQPresentationRenderer& renderer, VQMemoryDIB& out) {
    renderer.RenderAll();
    const VQRect view = renderer.GetViewRect();
    const VQMemoryDIB& target = renderer.GetMainRasterizer().GetTargetDIB();
    if (view.IsEmpty() || !target.IsValid()) return false;
    // The smaller extent wins: a view 200 wide on a target 180 wide copies 180 columns, so no row
    // is read past its end.
    const int32_t width = std::min(view.right - view.left, target.GetWidth());
    const int32_t height = std::min(view.bottom - view.top, target.GetHeight());
    if (width <= 0 || height <= 0 || !out.Create(width, height, 32)) return false;
    // Going row by row through GetRow lets the two bitmaps differ in row layout; each pixel takes
    // four bytes.
    for (int32_t y = 0; y < height; ++y) std::memcpy(out.GetRow(y), target.GetRow(y), size_t(width) * 4);
    return true;
}
